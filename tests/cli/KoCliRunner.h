#pragma once

#include "KoTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

// korvo-cli run as a user runs it: the built binary (KORVO_CLI, from CMake)
// with its exit status, stdout and stderr.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class KoCliTest : public ::testing::Test {
protected:
    // Runs korvo-cli with stdout and stderr in files, killed if it hangs.
    // `environment` is prefixed to the command ("HOME=/x ", say).
    CliRun Run(const std::string& arguments, const std::string& environment = "")
    {
        const std::string out = dir.File("stdout"), err = dir.File("stderr");
        const std::string line = environment + "timeout -s KILL 120 " + KoShellQuote(KORVO_CLI) + " " + arguments
            + " >" + KoShellQuote(out) + " 2>" + KoShellQuote(err) + " </dev/null";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, KoReadFileText(out), KoReadFileText(err)};
    }

    std::string Q(const std::string& path) { return KoShellQuote(path); }

    KoTempDir dir;
};
