#include "cli/KoCliCommand.h"
#include "cli/KoCliReport.h"

#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoSoundFile.h"
#include "analysis/KoWorkerPool.h"
#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "formats/KoSDIFFile.h"

#include <cstdio>

// korvo-cli analyze SOUND -o OUT.sdif [--min-pitch HZ] [--threads N]:
// analyses a sound as the Analyze command does and saves the partials as a
// native document with the sound's rate as "analysis-srate" and the hop as
// "analysis-hop". The analysis runs on N threads (every core by default);
// the file is the same for any N.

namespace {

// The analysis dialog's default minimum pitch, Hz.
constexpr double kDefaultMinimumPitch = 32;

int RunAnalyze(const std::vector<std::string>& arguments);

const KoCliCommand kAnalyze{"analyze", "SOUND -o OUT.sdif [--min-pitch HZ] [--threads N]",
                            "analyse a sound file into partials and save them as an SDIF document "
                            "(threads: every core by default)",
                            RunAnalyze};

int RunAnalyze(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    std::string sound, output;
    const int status = KoCliInputAndOutput(kAnalyze, args, {"--min-pitch", "--threads"}, "OUT.sdif", sound, &output);
    if (status != kCliSuccess)
        return status;
    bool bad = false;
    const double minimumPitch = args.Number("--min-pitch", &bad).value_or(kDefaultMinimumPitch);
    if (bad)
        return KoCliUsageError(kAnalyze, "--min-pitch needs a number of Hz");
    const auto threads = args.Count("--threads", 1, int(kMaxAnalysisThreads), &bad);
    if (bad)
        return KoCliUsageError(kAnalyze, "--threads needs a whole number from 1 to " + std::to_string(kMaxAnalysisThreads));

    int rate = 0;
    std::string format;
    if (!CheckSoundFile(sound, &rate, format)) {
        ShowErrorDialog("Error opening file \"" + FileNameFromPath(sound) + "\".", "This may not be a valid soundfile.");
        return kCliFailure;
    }
    KoAnalysisResult result;
    if (!KoAnalyzeSoundFile(sound, float(minimumPitch), result, threads ? unsigned(*threads) : KoDefaultAnalysisThreads())) {
        if (KoCliInterrupted()) {
            std::fprintf(stderr, "korvo-cli: cancelled\n");
            return kCliFailure;
        }
        ShowErrorDialog("Error analyzing \"" + FileNameFromPath(sound) + "\".", "The log above gives the reason.");
        return kCliFailure;
    }
    if (result.partials->PartialCount() == 0) {
        ShowErrorDialog("Error saving \"" + FileNameFromPath(output) + "\".",
                        "The analysis of \"" + FileNameFromPath(sound) + "\" found no partials.");
        return kCliFailure;
    }
    // The hop the analysis used sets the export's default frame rate.
    const KoNameValueTable table{{"analysis-srate", double(result.sampleRate)},
                                 {kKoAnalysisHopKey, double(result.hopSize)}};
    if (!Write1TRCFile(output.c_str(), *result.partials, table)) {
        ShowErrorDialog("Error saving \"" + FileNameFromPath(output) + "\".", " ");
        return kCliFailure;
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kAnalyze)
