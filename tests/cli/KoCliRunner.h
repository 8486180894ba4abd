#pragma once

#include "KoTestFiles.h"
#include "formats/KoSDIFFile.h"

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

    // A document of three partials at 220, 440 and 660 Hz starting 0.2 s
    // apart, 80 points 10 ms apart each, saved with an analysis rate of
    // 48000 Hz.
    std::string Document(const std::string& name)
    {
        Ko_ParSet set(0, true);
        for (int p = 0; p < 3; ++p) {
            auto partial = std::make_unique<Ko_Par>(4, 0);
            for (int k = 0; k < 80; ++k) {
                const float point[4] = {0.2f * float(p) + 0.01f * float(k), 220.0f * float(p + 1), 0.1f, 0.0f};
                partial->AppendElem(point, 4);
            }
            partial->UpdateStats();
            set.AppendElem(partial.release());
        }
        set.UpdateTimeSet();
        const std::string path = dir.File(name);
        EXPECT_TRUE(Write1TRCFile(path.c_str(), set, {{"analysis-srate", 48000.0}}));
        return path;
    }

    KoTempDir dir;
};
