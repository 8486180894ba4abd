/*
 * Keeps the table of korvo-cli subcommands and the checks that most of them share. Add appends to
 * a function-local vector and sorts it again by name, so All lists the commands alphabetically
 * whatever order the static initialisers run in. Find scans by exact name. KoCliInputAndOutput
 * checks the options, the single input and the -o output, and prints the usage text through
 * KoCliUsageError on the first failure.
 */
#include "cli/KoCliCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool KoCliRegistry::Add(const KoCliCommand& command)
{
    // The list lives in All's function static, so it is built on first use, even from another
    // file's static initialiser. The cast only removes the const that the public accessor adds.
    auto& commands = const_cast<std::vector<KoCliCommand>&>(All());
    commands.push_back(command);
    std::sort(commands.begin(), commands.end(),
              [](const KoCliCommand& a, const KoCliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    // The result only serves to initialise the registration constant that KO_CLI_REGISTER defines.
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

int KoCliInputAndOutput(const KoCliCommand& command, const KoCliArgs& args,
                        std::initializer_list<const char*> knownOptions, const char* outputHint,
                        std::string& input, std::string* output)
{
    auto unknown = args.Unknown(knownOptions);
    // A command that writes a file accepts -o without naming it in knownOptions.
    if (output)
        unknown.erase(std::remove(unknown.begin(), unknown.end(), "-o"), unknown.end());
    if (!unknown.empty())
        return KoCliUsageError(command, "unknown option " + unknown.front());
    if (args.Positional().size() != 1)
        return KoCliUsageError(command, args.Positional().empty() ? "no input file" : "more than one input file");
    input = args.Positional().front();
    if (output) {
        const auto given = args.Option("-o");
        // "-o" followed by an empty word counts as no output at all.
        if (!given || given->empty())
            return KoCliUsageError(command, std::string("no output file (-o ") + outputHint + ")");
        *output = *given;
    }
    return kCliSuccess;
}
