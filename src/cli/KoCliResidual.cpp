#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "formats/KoSourceSound.h"
#include "synth/KoResidual.h"

#include <limits>

// korvo-cli residual SOUND PARTIALS -o OUT.aiff: the sound minus the
// phase-accurate synthesis of the partials (as Synthesize With Phase renders
// them) over the stretch the partials were analysed from, as File > Export
// Residual... writes it.

namespace {

int RunResidual(const std::vector<std::string>& arguments);

const KoCliCommand kResidual{"residual", "SOUND PARTIALS -o OUT.aiff",
                             "write what the partials miss of the sound: the sound minus their "
                             "phase-accurate synthesis, over the stretch the partials record as analysed "
                             "(else the whole sound); a mono file at the sound's rate, type from the extension",
                             RunResidual};

int RunResidual(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    const auto unknown = args.Unknown({"-o"});
    if (!unknown.empty())
        return KoCliUsageError(kResidual, "unknown option " + unknown.front());
    if (args.Positional().size() != 2)
        return KoCliUsageError(kResidual, "name the sound and the partial file");
    const auto output = args.Option("-o");
    if (!output || output->empty())
        return KoCliUsageError(kResidual, "name the output with -o OUT.aiff");
    const std::string& sound = args.Positional()[0];

    KoImportResult imported;
    const int status = KoCliImportFile(args.Positional()[1], imported);
    if (status != kCliSuccess)
        return status;
    // The stretch the analysis recorded; the whole sound for partials that
    // record none (read from another program's file, say).
    const KoSourceSound recorded = KoSourceSoundOf(imported.table);
    const double start = recorded.Known() ? recorded.startTime : 0.0;
    const double end = recorded.Known() ? recorded.endTime : std::numeric_limits<double>::infinity();
    if (!KoWriteResidual(*imported.set, sound, start, end, *output)) {
        ShowErrorDialog("Error writing the residual \"" + FileNameFromPath(*output) + "\".",
                        "The log above gives the reason.");
        return kCliFailure;
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kResidual)
