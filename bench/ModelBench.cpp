/*
 * Microbenchmarks of single-partial interpolation, the set's time index rebuild, and writing a set
 * to a file and reading it back. Two of them sit beside a floor benchmark that does only the
 * unavoidable work, and KO_BENCH_RATIO prints each time over its floor. All inputs come from fixed
 * seeds, so runs compare.
 */
#include "KoBenchMain.h"

#include "model/Ko_ParSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// Points step evenly in time from `start`, with frequency cycling through 440 to 446 Hz and
// amplitude 0.1; `width` must be at least 3, since columns 0 to 2 are written.
std::unique_ptr<Ko_Par> MakePartial(int points, float start, float step, int width = 4)
{
    auto partial = std::make_unique<Ko_Par>(width, points);
    std::vector<float> point(size_t(width), 0.0f);
    for (int i = 0; i < points; ++i) {
        point[0] = start + step * float(i);
        point[1] = 440.0f + float(i % 7);
        point[2] = 0.1f;
        partial->AppendElem(point.data(), width);
    }
    partial->UpdateStats();
    return partial;
}

// Query times spread over the partial, as the engine's hops are.
std::vector<float> QueryTimes(const Ko_Par& partial, int count)
{
    // The fixed seed gives both interpolation benchmarks the same 4096 query times.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> time(partial.startTime, partial.endTime);
    std::vector<float> times(static_cast<size_t>(count));
    for (float& t : times)
        t = time(random);
    return times;
}

void BM_FastInterpAllValues(benchmark::State& state)
{
    const auto partial = MakePartial(1000, 0, 0.0029f);
    const auto times = QueryTimes(*partial, 4096);
    float out[5];
    size_t i = 0;
    for (auto _ : state) {
        // i++ & 4095 cycles through the 4096 times without a bounds check, which needs the count
        // to stay a power of two.
        benchmark::DoNotOptimize(partial->FastInterpAllValues(times[i++ & 4095], out, false));
        benchmark::DoNotOptimize(out[1]);
    }
}
BENCHMARK(BM_FastInterpAllValues);

// The floor: a binary search over the same times, nothing else.
void BM_BareBinarySearch(benchmark::State& state)
{
    const auto partial = MakePartial(1000, 0, 0.0029f);
    std::vector<float> pointTimes;
    // Copies the point times into a plain vector so that the floor pays for nothing but the
    // search.
    for (int i = 0; i < partial->PointCount(); ++i)
        pointTimes.push_back(partial->Time(i));
    const auto times = QueryTimes(*partial, 4096);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::lower_bound(pointTimes.begin(), pointTimes.end(), times[i++ & 4095]));
}
BENCHMARK(BM_BareBinarySearch);
KO_BENCH_RATIO("FastInterpAllValues over bare binary search (goal <= 2)", "BM_FastInterpAllValues",
               "BM_BareBinarySearch");

void BM_UpdateTimeSet100kPartials(benchmark::State& state)
{
    Ko_ParSet set(0, true);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> start(0, 60);
    for (int i = 0; i < 100000; ++i)
        set.AppendElem(MakePartial(20, start(random), 0.01f).release());
    for (auto _ : state)
        set.UpdateTimeSet();
    // kIsRate with kInvert reports seconds per partial: 3 iterations taking 0.15 s in all process
    // 300,000 partials, which gives 5e-7 s each.
    state.counters["s_per_partial"] = benchmark::Counter(
        100000.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateTimeSet100kPartials)->Unit(benchmark::kMillisecond);

// Forty partials a stretch has spread over 100 minutes: each lists itself in
// about 48,000 slots.
void BM_UpdateTimeSetStretchedPartials(benchmark::State& state)
{
    Ko_ParSet set(0, true);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> start(0, 100);
    for (int i = 0; i < 40; ++i)
        set.AppendElem(MakePartial(400, start(random), 15.0f).release());
    for (auto _ : state)
        set.UpdateTimeSet();
}
BENCHMARK(BM_UpdateTimeSetStretchedPartials)->Unit(benchmark::kMillisecond);

constexpr int kPoints = 1000000;
constexpr int kPointsPerPartial = 1000;
constexpr int kWidth = 4;

struct FlattenFixture {
    Ko_ParSet set{0, true};
    // One temporary file is shared by the write pass and the read pass and rewound before each.
    FILE* file = std::tmpfile();
    FlattenFixture()
    {
        for (int i = 0; i < kPoints / kPointsPerPartial; ++i)
            set.AppendElem(MakePartial(kPointsPerPartial, 0.1f * float(i), 0.01f, kWidth).release());
    }
    ~FlattenFixture() { std::fclose(file); }
    // 32 bytes a partial plus 4 bytes a value: 1000 partials give 32,000 + 16,000,000 bytes.
    int64_t Bytes() const { return int64_t(set.PartialCount()) * 32 + int64_t(kPoints) * kWidth * 4; }
};

void BM_FlattenUnflatten1MPoints(benchmark::State& state)
{
    FlattenFixture fixture;
    Ko_ParSet restored(0, true);
    // `restored` gets one empty partial per source partial outside the timed loop.
    for (int32_t i = 0; i < fixture.set.PartialCount(); ++i)
        restored.AppendElem(new Ko_Par(kWidth, 0));
    for (auto _ : state) {
        std::rewind(fixture.file);
        for (int32_t i = 0; i < fixture.set.PartialCount(); ++i)
            fixture.set.Partial(i)->Flatten(i, fixture.file);
        std::rewind(fixture.file);
        restored.UnFlattenInsertReplace(fixture.file, fixture.set.PartialCount(), true);
    }
    // Counted twice because each byte is written once and read once per iteration.
    state.SetBytesProcessed(2 * fixture.Bytes() * int64_t(state.iterations()));
}
BENCHMARK(BM_FlattenUnflatten1MPoints)->Unit(benchmark::kMillisecond);

// The floor: the same bytes through fwrite and fread in one block per partial.
void BM_PlainFwriteFread1MPoints(benchmark::State& state)
{
    FlattenFixture fixture;
    std::vector<float> buffer(size_t(kPointsPerPartial) * kWidth + 8);
    for (auto _ : state) {
        std::rewind(fixture.file);
        for (int32_t i = 0; i < fixture.set.PartialCount(); ++i) {
            // The 32-byte block per partial matches the per-partial bytes counted in Bytes().
            std::fwrite(buffer.data(), 1, 32, fixture.file);
            std::fwrite(fixture.set.Partial(i)->data, sizeof(float), size_t(kPointsPerPartial) * kWidth, fixture.file);
        }
        std::rewind(fixture.file);
        for (int32_t i = 0; i < fixture.set.PartialCount(); ++i) {
            std::fread(buffer.data(), 1, 32, fixture.file);
            std::fread(buffer.data(), sizeof(float), size_t(kPointsPerPartial) * kWidth, fixture.file);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(2 * fixture.Bytes() * int64_t(state.iterations()));
}
BENCHMARK(BM_PlainFwriteFread1MPoints)->Unit(benchmark::kMillisecond);
KO_BENCH_RATIO("flatten+unflatten time over plain fwrite+fread (throughput ratio is the inverse; goal >= 0.5)",
               "BM_FlattenUnflatten1MPoints", "BM_PlainFwriteFread1MPoints");

}

// Hands the command line to KoBenchMain, which runs the benchmarks and prints the ratios.
int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
