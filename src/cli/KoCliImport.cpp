/*
 * Holds the import steps the commands share. KoCliImportInput parses FILE and an optional -o OUT,
 * then calls KoCliImportFile. KoCliImportFile maps each import status to an exit status and prints
 * the reason through the error box.
 */
#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "base/KoPath.h"

#include <cstdio>

int KoCliImportInput(const KoCliCommand& command, const std::vector<std::string>& arguments, bool withOutput,
                     KoCliImportJob& job)
{
    const int status = KoCliInputAndOutput(command, KoCliArgs(arguments), {}, "OUT", job.input,
                                           withOutput ? &job.output : nullptr);
    if (status != kCliSuccess)
        return status;

    return KoCliImportFile(job.input, job.result);
}

int KoCliImportFile(const std::string& path, KoImportResult& result)
{
    const KoImportStatus status = KoImportPartialFile(path, result);
    if (status == KoImportStatus::kImported)
        return kCliSuccess;
    if (status == KoImportStatus::kCancelled) {
        std::fprintf(stderr, "korvo-cli: cancelled\n");
        return kCliFailure;
    }
    const auto [caption, message] = KoImportErrorText(status, path);
    ShowErrorDialog(caption, message);
    return kCliFailure;
}

int KoCliWriteFailure(const char* verb, const std::string& path)
{
    // The message is a single space, which the command line's error box sink treats as empty, so
    // only the caption is printed.
    ShowErrorDialog(std::string("Error ") + verb + " \"" + FileNameFromPath(path) + "\".", " ");
    return kCliFailure;
}
