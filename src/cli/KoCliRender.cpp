#include "cli/KoCliPlayback.h"
#include "cli/KoCliReport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"

#include <cstdio>

// korvo-cli render FILE -o OUT [--from S] [--speed X] [--semitones S]
// [--db D] [--max-partials N]: writes what playback would sound like, faster
// than real time, to a sound file whose type follows the extension.

namespace {

int RunRender(const std::vector<std::string>& arguments);

const KoCliCommand kRender{"render",
                           "FILE -o OUT [--from SECONDS] [--speed X] [--semitones S] [--db D] [--max-partials N]",
                           "render what playback would sound like into a sound file "
                           "(type from the extension: wav, aiff, flac, ogg, ...)",
                           RunRender};

int RunRender(const std::vector<std::string>& arguments)
{
    KoCliPlaybackJob job;
    const int status = KoCliPlaybackInput(kRender, arguments, true, job);
    if (status != kCliSuccess)
        return status;
    bool cancelled = false;
    if (!KoRenderPartials(*job.imported.set, job.output, job.settings, &cancelled)) {
        ShowErrorDialog("Error rendering \"" + FileNameFromPath(job.output) + "\".", "The log above gives the reason.");
        return kCliFailure;
    }
    if (cancelled)
        std::fprintf(stderr, "korvo-cli: cancelled; \"%s\" holds what was rendered so far\n", job.output.c_str());
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kRender)
