#pragma once

#include "cli/KoCliCommand.h"
#include "formats/KoImport.h"

#include <string>
#include <vector>

// What info, convert and export share: the arguments "FILE [-o OUT]" and the
// import of FILE through the application's import routine.
struct KoCliImportJob {
    std::string input;
    std::string output;  // empty unless the command takes -o
    KoImportResult result;
};

// Parses the arguments (with -o OUT when `withOutput`) and imports the input.
// Returns kCliSuccess with the imported set in job.result, or the exit status
// after the usage text or the reason (the application's error box words) was
// written to stderr.
int KoCliImportInput(const KoCliCommand& command, const std::vector<std::string>& arguments, bool withOutput,
                     KoCliImportJob& job);

// Imports `path` into `result`. Returns kCliSuccess, or kCliFailure after
// the reason (the application's error box words) was written to stderr.
int KoCliImportFile(const std::string& path, KoImportResult& result);

// Reports that writing `path` failed ("Error saving ...", "Error exporting
// ..." for the verb given) to stderr as an error box would; returns
// kCliFailure.
int KoCliWriteFailure(const char* verb, const std::string& path);
