#include "cli/KoCliPlayback.h"
#include "cli/KoCliReport.h"

#include "base/KoErrorBox.h"

#include <cstdio>

// korvo-cli play FILE [--from S] [--speed X] [--semitones S] [--db D]
// [--max-partials N]: plays the partials through the default audio output
// with the real-time engine until playback ends by itself; Ctrl-C stops it.
// At most N partials sound at once (4096 by default), the quietest skipped.

namespace {

int RunPlay(const std::vector<std::string>& arguments);

const KoCliCommand kPlay{"play", "FILE [--from SECONDS] [--speed X] [--semitones S] [--db D] [--max-partials N]",
                         "play the partials through the default audio output (Ctrl-C stops)", RunPlay};

int RunPlay(const std::vector<std::string>& arguments)
{
    KoCliPlaybackJob job;
    const int status = KoCliPlaybackInput(kPlay, arguments, false, job);
    if (status != kCliSuccess)
        return status;
    const std::string failure = KoPlayPartials(*job.imported.set, job.settings);
    if (!failure.empty()) {
        ShowErrorDialog("Could not play the partials.", failure);
        return kCliFailure;
    }
    if (KoCliInterrupted())
        std::fprintf(stderr, "korvo-cli: stopped\n");
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kPlay)
