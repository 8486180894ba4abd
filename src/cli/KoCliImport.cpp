#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"

#include <cstdio>

int KoCliImportInput(const KoCliCommand& command, const std::vector<std::string>& arguments, bool withOutput,
                     KoCliImportJob& job)
{
    const KoCliArgs args(arguments);
    const auto unknown = withOutput ? args.Unknown({"-o"}) : args.Unknown({});
    if (!unknown.empty())
        return KoCliUsageError(command, "unknown option " + unknown.front());
    if (args.Positional().size() != 1)
        return KoCliUsageError(command, args.Positional().empty() ? "no input file" : "more than one input file");
    job.input = args.Positional().front();
    if (withOutput) {
        const auto output = args.Option("-o");
        if (!output || output->empty())
            return KoCliUsageError(command, "no output file (-o OUT)");
        job.output = *output;
    }

    const KoImportStatus status = KoImportPartialFile(job.input, job.result);
    if (status == KoImportStatus::kImported)
        return kCliSuccess;
    if (status == KoImportStatus::kCancelled) {
        std::fprintf(stderr, "korvo-cli: cancelled\n");
        return kCliFailure;
    }
    const auto [caption, message] = KoImportErrorText(status, job.input);
    ShowErrorDialog(caption, message);
    return kCliFailure;
}

int KoCliWriteFailure(const char* verb, const std::string& path)
{
    ShowErrorDialog(std::string("Error ") + verb + " \"" + FileNameFromPath(path) + "\".", " ");
    return kCliFailure;
}
