#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "synth/SynthFile.h"

// korvo-cli synth FILE -o OUT.aiff [--rate HZ]: renders every partial with its
// phases, as "Synthesize With Phase..." does, into a mono 16-bit sound file
// of the type the extension names (AIFF for an unknown one).

namespace {

int RunSynth(const std::vector<std::string>& arguments);

const KoCliCommand kSynth{"synth", "FILE -o OUT.aiff [--rate HZ]",
                          "render all partials with their phases into a mono 16-bit sound file "
                          "(type from the extension: aiff, wav, snd, ...; else AIFF; "
                          "rate: the file's analysis rate, else 44100)",
                          RunSynth};

int RunSynth(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    std::string input, output;
    const int usage = KoCliInputAndOutput(kSynth, args, {"--rate"}, "OUT.aiff", input, &output);
    if (usage != kCliSuccess)
        return usage;
    bool bad = false;
    const auto rate = args.Number("--rate", &bad);
    if (bad || (rate && !(*rate >= 1 && *rate <= 1e6)))
        return KoCliUsageError(kSynth, "--rate needs a sample rate in Hz from 1 to 1000000");

    KoImportResult imported;
    const int status = KoCliImportFile(input, imported);
    if (status != kCliSuccess)
        return status;
    if (!SynthWithPhase(imported.set.get(), output, rate.value_or(imported.analysisRate), true)) {
        ShowErrorDialog("Error synthesizing \"" + FileNameFromPath(output) + "\".", "The log above gives the reason.");
        return kCliFailure;
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kSynth)
