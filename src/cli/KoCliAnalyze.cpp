#include "cli/KoCliCommand.h"
#include "cli/KoCliReport.h"

#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoSoundFile.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoPath.h"
#include "formats/KoSDIFFile.h"

#include <cstdio>

// korvo-cli analyze SOUND -o OUT.sdif [--min-pitch HZ]: analyses a sound as
// the Analyze command does and saves the partials as a native document with
// the sound's rate as "analysis-srate" and the hop as "analysis-hop".

namespace {

// The analysis dialog's default minimum pitch, Hz.
constexpr double kDefaultMinimumPitch = 32;

int RunAnalyze(const std::vector<std::string>& arguments);

const KoCliCommand kAnalyze{"analyze", "SOUND -o OUT.sdif [--min-pitch HZ]",
                            "analyse a sound file into partials and save them as an SDIF document",
                            RunAnalyze};

int RunAnalyze(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    std::string sound, output;
    const int status = KoCliInputAndOutput(kAnalyze, args, {"--min-pitch"}, "OUT.sdif", sound, &output);
    if (status != kCliSuccess)
        return status;
    bool bad = false;
    const double minimumPitch = args.Number("--min-pitch", &bad).value_or(kDefaultMinimumPitch);
    if (bad)
        return KoCliUsageError(kAnalyze, "--min-pitch needs a number of Hz");

    int rate = 0;
    std::string format;
    if (!CheckSoundFile(sound, &rate, format)) {
        ShowErrorDialog("Error opening file \"" + FileNameFromPath(sound) + "\".", "This may not be a valid soundfile.");
        return kCliFailure;
    }
    KoAnalysisResult result;
    if (!KoAnalyzeSoundFile(sound, float(minimumPitch), result)) {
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
    KoNameValueTable table{{"analysis-srate", double(result.sampleRate)}};
    // The hop the analysis used, for the export's default frame rate; the
    // analysis has logged these settings already.
    KoAnalysisSettings settings;
    const KoLogSink log = KoSetLogSink({});
    const bool hopKnown = KoAnalysisSettingsFor(float(minimumPitch), unsigned(result.sampleRate), settings);
    KoSetLogSink(log);
    if (hopKnown)
        table[kKoAnalysisHopKey] = double(settings.hopSize);
    if (!Write1TRCFile(output.c_str(), *result.partials, table)) {
        ShowErrorDialog("Error saving \"" + FileNameFromPath(output) + "\".", " ");
        return kCliFailure;
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kAnalyze)
