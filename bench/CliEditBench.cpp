#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "formats/KoSDIFFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// korvo-cli edit on the large document: "select-all transpose 12" against
// reading and writing the same file alone (korvo-cli convert), each the
// CPU time of the korvo-cli process it runs.

namespace {

struct Files {
    std::filesystem::path dir;
    std::string document, edited, converted;
    bool ok = false;

    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-cli-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        document = (dir / "dense.sdif").string();
        edited = (dir / "edited.sdif").string();
        converted = (dir / "converted.sdif").string();
        ok = Write1TRCFile(document.c_str(), KoDenseSet::Get(), {{"analysis-srate", 44100.0}});
    }
    ~Files()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

// CPU seconds (user and system) of the programs this process ran and waited for.
double ChildSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Best child CPU seconds per run of each benchmark: the ratio compares
// these (the benchmark's own CPU column is this process's, which only waits).
double gEditSeconds = 0;
double gReadWriteSeconds = 0;

void RunCli(benchmark::State& state, const std::string& arguments, double& best)
{
    if (!TheFiles().ok) {
        state.SkipWithError("the document could not be written");
        return;
    }
    const std::string command = std::string(KORVO_CLI) + " -q " + arguments;
    for (auto _ : state) {
        const double start = ChildSeconds();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        const double seconds = ChildSeconds() - start;
        state.SetIterationTime(seconds);
        best = best > 0 ? std::min(best, seconds) : seconds;
    }
}

void BM_CliEditSelectAllTranspose(benchmark::State& state)
{
    RunCli(state, "edit " + TheFiles().document + " -o " + TheFiles().edited + " select-all transpose 12", gEditSeconds);
}
BENCHMARK(BM_CliEditSelectAllTranspose)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CliReadAndWrite(benchmark::State& state)
{
    RunCli(state, "convert " + TheFiles().document + " -o " + TheFiles().converted, gReadWriteSeconds);
    if (gEditSeconds > 0 && gReadWriteSeconds > 0)
        KoBenchSetRatio("korvo-cli edit select-all transpose 12 of 300k partials over reading and writing them, "
                        "CPU (goal <= 1.5)",
                        gEditSeconds / gReadWriteSeconds);
}
BENCHMARK(BM_CliReadAndWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);


}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
