#include "cli/KoCliImport.h"

#include "formats/KoTextFrameFormat.h"

// korvo-cli export FILE -o OUT.txt: imports FILE and writes the text frame
// format, as the application's Export does.

namespace {

int RunExport(const std::vector<std::string>& arguments);

const KoCliCommand kExport{"export", "FILE -o OUT.txt",
                           "import a partial file and export it in the text frame format", RunExport};

int RunExport(const std::vector<std::string>& arguments)
{
    KoCliImportJob job;
    const int status = KoCliImportInput(kExport, arguments, true, job);
    if (status != kCliSuccess)
        return status;
    if (!WriteTextFrameFormat(job.output.c_str(), *job.result.set))
        return KoCliWriteFailure("exporting", job.output);
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kExport)
