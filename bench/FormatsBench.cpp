/*
 * Times writing and reading a set of a million breakpoints as SDIF 1TRC and as the text frame
 * format, and exporting it to three other formats, each against a baseline. One `Files` object,
 * built on first use, makes the set with a fixed seed, writes reference SDIF and text files into a
 * new temporary folder, and deletes that folder at exit. Write and export benchmarks write to
 * their own files in that folder, so the reference files are never replaced. The KO_BENCH_RATIO
 * lines pair benchmarks by their registered names.
 */
#include "KoBenchMain.h"

#include "formats/KoExport.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"
#include "model/Ko_ParSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A set of 1,000,000 breakpoints as an analysis makes them: 1000 partials of
// 1000 points every 10 ms, starting at random times in the first 20 s, with
// phase (4 values per point).
constexpr int kPartials = 1000;
constexpr int kPointsPerPartial = 1000;

struct Files {
    Ko_ParSet set{0, true};
    std::string folder;
    std::string sdif;
    std::string text;

    Files()
    {
        // The fixed seed gives the same set and the same file sizes on every run, so figures from
        // different runs can be compared.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> start(0.0f, 20.0f);
        std::uniform_real_distribution<float> frequency(50.0f, 8000.0f);
        for (int p = 0; p < kPartials; ++p) {
            auto partial = std::make_unique<Ko_Par>(4, kPointsPerPartial);
            const float t0 = start(random), f = frequency(random);
            for (int k = 0; k < kPointsPerPartial; ++k) {
                // Each point holds t0 plus 10 ms per step (the last at t0 + 9.99 s), f plus k mod
                // 13, 0.01 plus 0.0001 times k mod 7, and 0.1 times k mod 31.
                const float point[4] = {t0 + 0.01f * float(k), f + float(k % 13), 0.01f + 0.0001f * float(k % 7),
                                        0.1f * float(k % 31)};
                partial->AppendElem(point, 4);
            }
            partial->UpdateStats();
            set.AppendElem(partial.release());
        }
        set.UpdateTimeSet();
        // mkdtemp writes the folder name over the XXXXXX in place, so the pattern must be a
        // writable array, not a string literal.
        char pattern[] = "/tmp/korvo-bench-XXXXXX";
        folder = mkdtemp(pattern);
        sdif = folder + "/set.sdif";
        text = folder + "/set.txt";
        // The write benchmark passes this same table, so the reference file's size matches what
        // each timed write produces.
        Write1TRCFile(sdif.c_str(), set, {{"analysis-srate", 44100.0}});
        WriteTextFrameFormat(text.c_str(), set);
    }
    ~Files() { std::filesystem::remove_all(folder); }

    // A failed stat gives 0, so a missing file shows as zero bytes processed rather than as an
    // error.
    static int64_t Size(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    }
};

// The function-local static builds the set and files when a benchmark first asks for them, before
// its timed loop, and destroys them at program exit, which removes the folder.
Files& Shared()
{
    static Files files;
    return files;
}

void BM_SDIFWrite1M(benchmark::State& state)
{
    Files& files = Shared();
    const std::string path = files.folder + "/write.sdif";
    for (auto _ : state)
        benchmark::DoNotOptimize(Write1TRCFile(path.c_str(), files.set, {{"analysis-srate", 44100.0}}));
    // Byte counts use the reference file, which holds the same set and table as write.sdif.
    state.SetBytesProcessed(Files::Size(files.sdif) * int64_t(state.iterations()));
}
BENCHMARK(BM_SDIFWrite1M)->Unit(benchmark::kMillisecond);

void BM_SDIFRead1M(benchmark::State& state)
{
    Files& files = Shared();
    for (auto _ : state) {
        // A fresh set and table each iteration, so building and freeing a million-point set are
        // part of the read time.
        Ko_ParSet set(0, true);
        KoNameValueTable table;
        benchmark::DoNotOptimize(Read1TRCFile(files.sdif.c_str(), set, table));
    }
    state.SetBytesProcessed(Files::Size(files.sdif) * int64_t(state.iterations()));
}
BENCHMARK(BM_SDIFRead1M)->Unit(benchmark::kMillisecond);

// The floor both are measured against: copying the SDIF file's bytes in memory.
void BM_MemoryCopySDIFBytes(benchmark::State& state)
{
    const size_t bytes = size_t(Files::Size(Shared().sdif));
    // Both vectors are filled when built, so page faults happen before timing starts and do not
    // count against the copy.
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // ClobberMemory makes the copied bytes count as observed, so the compiler cannot drop the
        // memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}
BENCHMARK(BM_MemoryCopySDIFBytes)->Unit(benchmark::kMillisecond);

KO_BENCH_RATIO("SDIF read time over a memory copy of its bytes (goal: read >= 300 MB/s)", "BM_SDIFRead1M",
               "BM_MemoryCopySDIFBytes");
KO_BENCH_RATIO("SDIF write time over a memory copy of its bytes", "BM_SDIFWrite1M", "BM_MemoryCopySDIFBytes");

void BM_TextExport1M(benchmark::State& state)
{
    Files& files = Shared();
    const std::string path = files.folder + "/write.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteTextFrameFormat(path.c_str(), files.set));
    state.SetBytesProcessed(Files::Size(files.text) * int64_t(state.iterations()));
}
BENCHMARK(BM_TextExport1M)->Unit(benchmark::kMillisecond);

void BM_TextImport1M(benchmark::State& state)
{
    Files& files = Shared();
    for (auto _ : state) {
        Ko_ParSet set(0, true);
        benchmark::DoNotOptimize(ReadTextFrameFormat(files.text.c_str(), set));
    }
    state.SetBytesProcessed(Files::Size(files.text) * int64_t(state.iterations()));
}
BENCHMARK(BM_TextImport1M)->Unit(benchmark::kMillisecond);

// The export formats for other programs, at the default 100 frames per
// second: about one row per breakpoint, as the set's points are 10 ms apart.
void ExportBenchmark(benchmark::State& state, KoExportFormat format, const char* name)
{
    Files& files = Shared();
    const std::string path = files.folder + "/" + name;
    KoExportOptions options;
    options.table = {{"analysis-srate", 44100.0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(KoExportPartialFile(path, files.set, format, options));
    // There is no reference file for these formats, so the size is read from the file the last
    // iteration wrote.
    state.SetBytesProcessed(Files::Size(path) * int64_t(state.iterations()));
}
// BENCHMARK_CAPTURE registers this as "ExportBenchmark/SDIF1TRC1M", the name the ratios below use.
BENCHMARK_CAPTURE(ExportBenchmark, SDIF1TRC1M, KoExportFormat::kSDIF1TRC, "export.sdif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportBenchmark, ATS1M, KoExportFormat::kATS, "export.ats")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportBenchmark, OMText1M, KoExportFormat::kOMText, "export.om")->Unit(benchmark::kMillisecond);

KO_BENCH_RATIO("SDIF 1TRC export time over writing the SDIF document (goal: within 2)",
               "ExportBenchmark/SDIF1TRC1M", "BM_SDIFWrite1M");
KO_BENCH_RATIO("ATS export time over writing the SDIF document (goal: within 2)", "ExportBenchmark/ATS1M",
               "BM_SDIFWrite1M");
KO_BENCH_RATIO("OM text export time over writing the SDIF document (goal: within 2)", "ExportBenchmark/OMText1M",
               "BM_SDIFWrite1M");
KO_BENCH_RATIO("Text frame export time over writing the SDIF document (goal: within 2)", "BM_TextExport1M",
               "BM_SDIFWrite1M");

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
