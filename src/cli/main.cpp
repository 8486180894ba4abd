#include "cli/KoCliCommand.h"
#include "cli/KoCliReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool KoCliRegistry::Add(const KoCliCommand& command)
{
    auto& commands = const_cast<std::vector<KoCliCommand>&>(All());
    commands.push_back(command);
    std::sort(commands.begin(), commands.end(),
              [](const KoCliCommand& a, const KoCliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return true;
}

const std::vector<KoCliCommand>& KoCliRegistry::All()
{
    static std::vector<KoCliCommand> commands;
    return commands;
}

const KoCliCommand* KoCliRegistry::Find(const std::string& name)
{
    for (const auto& command : All()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

int KoCliUsageError(const KoCliCommand& command, const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "korvo-cli %s: %s\n", command.name, problem.c_str());
    std::fprintf(stderr, "usage: korvo-cli %s %s\n", command.name, command.usage);
    return kCliUsage;
}

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: korvo-cli COMMAND [-q] ARGUMENTS\n\n"
                      "Sinusoidal partials from the command line. -q silences the log.\n\n"
                      "commands:\n");
    for (const auto& command : KoCliRegistry::All())
        std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
}

}

int main(int argc, char** argv)
{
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
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    KoCliInstallReporting(std::find(arguments.begin(), arguments.end(), "-q") != arguments.end());
    const int status = command->run(arguments);
    KoCliEndProgress();
    return status;
}
