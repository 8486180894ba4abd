/*
 * Parses export's options and checks every one before the import, so a bad option costs no read of
 * FILE. It then imports FILE and hands the set, its name/value table and its analysis rate to
 * KoExportPartialFile. The format comes from --format when given, else from OUT's extension.
 * --frame-rate overrides the rate KoDefaultExportFrameRate derives from the imported file. A
 * failed write after Ctrl-C is reported as a cancel, not as a write failure.
 */
#include "cli/KoCliImport.h"
#include "cli/KoCliReport.h"

#include "base/KoLog.h"
#include "formats/KoExport.h"

#include <cstdio>

// korvo-cli export FILE -o OUT [--format F] [--frame-rate HZ]: imports FILE
// and writes it in an export format through the writers the application's
// Export uses; the format follows OUT's extension unless --format names it.

namespace {

int RunExport(const std::vector<std::string>& arguments);

const KoCliCommand kExport{"export", "FILE -o OUT.{txt,sdif,ats,om} [--format text|1trc|ats|om] [--frame-rate HZ]",
                           "import a partial file and export it: the text frame format (.txt), SDIF 1TRC (.sdif), "
                           "ATS (.ats) or OM text (.om); frame rate: the analysis hop if the file gives it, else 100",
                           RunExport};

int RunExport(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    std::string input, output;
    const int usage = KoCliInputAndOutput(kExport, args, {"--format", "--frame-rate"}, "OUT.txt", input, &output);
    if (usage != kCliSuccess)
        return usage;
    KoExportFormat format = KoExportFormat::kTextFrame;
    if (const auto name = args.Option("--format")) {
        if (!KoExportFormatNamed(*name, format))
            return KoCliUsageError(kExport, "unknown format \"" + *name + "\" (text, 1trc, ats or om)");
    } else if (!KoExportFormatForPath(output, format)) {
        return KoCliUsageError(kExport, "no format for \"" + output + "\": use .txt, .sdif, .ats or .om, or --format");
    }
    bool bad = false;
    const auto frameRate = args.Number("--frame-rate", &bad);
    // The negated comparison also refuses NaN, which fails both bounds; a missing option leaves
    // frameRate empty and passes.
    if (bad || (frameRate && !(*frameRate > 0 && *frameRate <= kKoMaxExportFrameRate)))
        return KoCliUsageError(kExport, "--frame-rate needs frames per second, more than 0 and at most 10000");
    // The text frame format has a fixed rate, so asking for one there is refused rather than
    // ignored.
    if (frameRate && format == KoExportFormat::kTextFrame)
        return KoCliUsageError(kExport, "--frame-rate does not apply to the text frame format (100 frames per second)");

    KoImportResult imported;
    const int status = KoCliImportFile(input, imported);
    if (status != kCliSuccess)
        return status;
    KoExportOptions options;
    options.analysisRate = imported.analysisRate;
    // An explicit --frame-rate wins; otherwise the rate depends on the file just imported, which
    // is why options are filled only after the import.
    options.frameRate = frameRate.value_or(KoDefaultExportFrameRate(imported.table, imported.analysisRate));
    options.table = imported.table;
    if (format != KoExportFormat::kTextFrame)
        KoLog("Exporting %s at %g frames per second", KoExportFormatLabel(format), options.frameRate);
    if (!KoExportPartialFile(output, *imported.set, format, options)) {
        // After Ctrl-C the writer stops early, so its false return then means a cancel rather than
        // a problem writing OUT.
        if (KoCliInterrupted()) {
            std::fprintf(stderr, "korvo-cli: cancelled\n");
            return kCliFailure;
        }
        return KoCliWriteFailure("exporting", output);
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kExport)
