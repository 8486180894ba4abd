#include "cli/KoCliCommand.h"
#include "cli/KoCliReport.h"

#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoSoundFile.h"
#include "analysis/KoWorkerPool.h"
#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoSourceSound.h"

#include <cstdio>
#include <optional>

// korvo-cli analyze SOUND -o OUT.sdif [--min-pitch HZ] [--max-pitch HZ]
// [--start S] [--end S] [--hop N] [--threads N]: analyses a sound as the
// Analyze command does with the same settings and refusals, and saves the
// partials as a native document with the sound's rate as "analysis-srate"
// and the hop as "analysis-hop", and the sound's path and the analysed
// stretch as its source. The analysis runs on N threads (every core
// by default); the file is the same for any N.

namespace {

int RunAnalyze(const std::vector<std::string>& arguments);

const KoCliCommand kAnalyze{"analyze",
                            "SOUND -o OUT.sdif [--start S] [--end S] [--min-pitch HZ] [--max-pitch HZ] [--hop N] "
                            "[--threads N]",
                            "analyse a sound file, or the part from --start to --end seconds, into partials and "
                            "save them as an SDIF document (hop: FFT size / 16 by default; threads: every core "
                            "by default)",
                            RunAnalyze};

int RunAnalyze(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    std::string sound, output;
    const int status = KoCliInputAndOutput(kAnalyze, args,
                                           {"--min-pitch", "--max-pitch", "--start", "--end", "--hop", "--threads"},
                                           "OUT.sdif", sound, &output);
    if (status != kCliSuccess)
        return status;
    bool bad = false;
    KoAnalysisRequest request;
    const struct {
        const char* option;
        const char* need;
    } numbers[] = {{"--min-pitch", "a number of Hz"}, {"--max-pitch", "a number of Hz"},
                   {"--start", "a number of seconds"}, {"--end", "a number of seconds"}};
    for (const auto& number : numbers) {
        const std::optional<double> value = args.Number(number.option, &bad);
        if (bad)
            return KoCliUsageError(kAnalyze, std::string(number.option) + " needs " + number.need);
        if (!value)
            continue;
        const std::string option = number.option;
        if (option == "--min-pitch")
            request.minimumPitch = float(*value);
        else if (option == "--max-pitch")
            request.maximumPitch = float(*value);
        else if (option == "--start")
            request.startTime = *value;
        else
            request.endTime = *value;
    }
    // The range only keeps the number an unsigned; the analysis says which
    // hops it takes.
    const auto hop = args.Count("--hop", 0, 1 << 30, &bad);
    if (bad)
        return KoCliUsageError(kAnalyze, "--hop needs a whole number of samples");
    if (hop)
        request.hopSize = unsigned(*hop);
    const auto threads = args.Count("--threads", 1, int(kMaxAnalysisThreads), &bad);
    if (bad)
        return KoCliUsageError(kAnalyze, "--threads needs a whole number from 1 to " + std::to_string(kMaxAnalysisThreads));

    int rate = 0;
    std::string format;
    if (!CheckSoundFile(sound, &rate, format)) {
        ShowErrorDialog("Error opening file \"" + FileNameFromPath(sound) + "\".", "This may not be a valid soundfile.");
        return kCliFailure;
    }
    SF_INFO info{};
    if (StSoundFile probe(sf_open(sound.c_str(), SFM_READ, &info)); probe && info.samplerate > 0 && info.frames > 0) {
        const std::string refusal = KoAnalysisRefusal(request, unsigned(info.samplerate), info.frames);
        if (!refusal.empty()) {
            ShowErrorDialog("Error analyzing \"" + FileNameFromPath(sound) + "\".", refusal);
            return kCliFailure;
        }
    }
    KoAnalysisResult result;
    if (!KoAnalyzeSoundFile(sound, request, result, threads ? unsigned(*threads) : KoDefaultAnalysisThreads())) {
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
    KoNameValueTable table{{"analysis-srate", double(result.sampleRate)},
                           {kKoAnalysisHopKey, double(result.hopSize)}};
    KoRecordSourceSound(table, {sound, result.startTime, result.endTime});
    if (!Write1TRCFile(output.c_str(), *result.partials, table)) {
        ShowErrorDialog("Error saving \"" + FileNameFromPath(output) + "\".", " ");
        return kCliFailure;
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kAnalyze)
