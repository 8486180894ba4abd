/*
 * Imports FILE without an output and prints the import's statistics lines, then its name/value
 * table lines, on stdout.
 */
#include "cli/KoCliImport.h"

#include <cstdio>

// korvo-cli info FILE: what the import of FILE finds, on stdout.

namespace {

int RunInfo(const std::vector<std::string>& arguments);

const KoCliCommand kInfo{"info", "FILE",
                         "import a partial file and print its statistics and name/value table", RunInfo};

int RunInfo(const std::vector<std::string>& arguments)
{
    KoCliImportJob job;
    const int status = KoCliImportInput(kInfo, arguments, false, job);
    if (status != kCliSuccess)
        return status;
    for (const std::string& line : KoImportStatistics(*job.result.set))
        std::printf("%s\n", line.c_str());
    for (const std::string& line : KoImportTableLines(job.result.table))
        std::printf("%s\n", line.c_str());
    // A failed flush, such as on a closed pipe, turns into a failure exit so scripts notice the
    // lost output.
    return std::fflush(stdout) == 0 ? kCliSuccess : kCliFailure;
}

}

KO_CLI_REGISTER(kInfo)
