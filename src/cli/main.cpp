/*
 * Runs the command-line tool. It strips an optional leading "-q", answers help requests, looks the
 * command up in the registry and passes it the remaining arguments. Before the command runs,
 * reporting is installed with the quiet flag and the default FFT wisdom file is chosen. After it
 * runs, progress output is ended, and the command's status becomes the exit status.
 */
#include "analysis/KoFFTWisdom.h"
#include "cli/KoCliCommand.h"
#include "cli/KoCliReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: korvo-cli [-q] COMMAND ARGUMENTS\n\n"
                      "Sinusoidal partials from the command line. -q silences the log.\n\n"
                      "commands:\n");
    for (const auto& command : KoCliRegistry::All())
        std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
}

}

int main(int argc, char** argv)
{
    // "-q" may also come before the command's name.
    const bool leadingQuiet = argc > 1 && std::strcmp(argv[1], "-q") == 0;
    // For example, "korvo-cli -q synth a.txt" becomes argc 3 with argv[1] "synth"; the program
    // name moves up one slot so argv[0] still holds it.
    if (leadingQuiet) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 2) {
        PrintUsage(stderr);
        return kCliUsage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(stdout);
        return kCliSuccess;
    }
    const KoCliCommand* command = KoCliRegistry::Find(name);
    if (!command) {
        std::fprintf(stderr, "korvo-cli: unknown command \"%s\"\n", name.c_str());
        PrintUsage(stderr);
        return kCliUsage;
    }
    std::vector<std::string> arguments(argv + 2, argv + argc);
    // The flag is appended so a command that scans its own arguments for "-q" sees it wherever it
    // was typed.
    if (leadingQuiet)
        arguments.push_back("-q");
    KoCliInstallReporting(std::find(arguments.begin(), arguments.end(), "-q") != arguments.end());
    KoUseFFTWisdomFile(KoDefaultFFTWisdomPath());
    const int status = command->run(arguments);
    KoCliEndProgress();
    return status;
}
