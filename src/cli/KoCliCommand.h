#pragma once

#include "cli/KoCliArgs.h"

#include <initializer_list>
#include <string>
#include <vector>

// One subcommand of korvo-cli. run gets the arguments after the subcommand's
// name (parsed with KoCliArgs and the command's own flags) and returns the
// exit status: 0 success, 1 failure (the reason already on stderr), 2 usage
// error.
struct KoCliCommand {
    const char* name;
    const char* usage;    // arguments after the name, e.g. "FILE -o OUT.sdif"
    const char* summary;  // one line
    int (*run)(const std::vector<std::string>& arguments);
};

constexpr int kCliSuccess = 0;
constexpr int kCliFailure = 1;
constexpr int kCliUsage = 2;

// Subcommands register themselves at static initialisation; the source files
// are compiled into the executable itself, so none is dropped by the linker.
class KoCliRegistry {
public:
    static bool Add(const KoCliCommand& command);
    static const std::vector<KoCliCommand>& All();
    static const KoCliCommand* Find(const std::string& name);
};

#define KO_CLI_REGISTER(command) \
    namespace { const bool kRegistered = KoCliRegistry::Add(command); }

// Prints "usage: korvo-cli NAME USAGE" and returns kCliUsage.
int KoCliUsageError(const KoCliCommand& command, const std::string& problem);

// The shape most commands share: one input file, options from knownOptions
// and, when output is not null, "-o OUT" too (outputHint names it in the
// usage error). kCliSuccess, or kCliUsage after the usage text.
int KoCliInputAndOutput(const KoCliCommand& command, const KoCliArgs& args,
                        std::initializer_list<const char*> knownOptions, const char* outputHint,
                        std::string& input, std::string* output);
