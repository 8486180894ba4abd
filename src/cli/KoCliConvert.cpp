/*
 * Implements "convert". The shared import step reads FILE and the -o path, and the imported
 * partials are then written as a native document whose table holds the import's analysis rate. An
 * empty set is refused before writing, so no document without partials is produced.
 */
#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "formats/KoSDIFFile.h"

// korvo-cli convert FILE -o OUT.sdif: imports FILE and saves it as the
// application saves a document (name/value table with "analysis-srate").

namespace {

int RunConvert(const std::vector<std::string>& arguments);

const KoCliCommand kConvert{"convert", "FILE -o OUT.sdif",
                            "import a partial file and save it in the native SDIF format", RunConvert};

int RunConvert(const std::vector<std::string>& arguments)
{
    KoCliImportJob job;
    const int status = KoCliImportInput(kConvert, arguments, true, job);
    if (status != kCliSuccess)
        return status;
    const Ko_ParSet& set = *job.result.set;
    if (set.PartialCount() == 0) {
        ShowErrorDialog("Error saving \"" + FileNameFromPath(job.output) + "\".",
                        "\"" + FileNameFromPath(job.input) + "\" holds no partials.");
        return kCliFailure;
    }
    // Only "analysis-srate" goes into the table; unlike analyze, no hop entry is written.
    const KoNameValueTable table{{"analysis-srate", job.result.analysisRate}};
    if (!Write1TRCFile(job.output.c_str(), set, table))
        return KoCliWriteFailure("saving", job.output);
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kConvert)
