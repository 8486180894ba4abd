// Playback at scale: starting in the middle of a document and the audio
// thread's block there, on documents of 1 and 60 minutes of the same dense
// partials side by side. Both should cost the same whatever the length: a
// start and a block touch only the partials near the playing position.

#include "KoBenchMain.h"

#include "model/Ko_ParSet.h"
#include "synth/SynthModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Dense partials at a steady density whatever the length: 400 tracks alive
// at any time (each 4 s, points every 0.1 s, a third with noise) and 200
// short partials born a second (8 points 2.9 ms apart), frequencies spread
// log-uniformly over 40 Hz to 12 kHz.
std::unique_ptr<Ko_ParSet> MakeDenseSet(double minutes)
{
    constexpr double kTrackSeconds = 4;
    constexpr int kTracksAlive = 400;
    constexpr int kShortPerSecond = 200;
    const double seconds = minutes * 60;
    auto set = std::make_unique<Ko_ParSet>(0, true);
    std::mt19937 random(26);
    std::uniform_real_distribution<float> unit(0, 1);
    auto add = [&](double start, double step, int points, bool noisy) {
        const int width = noisy ? 5 : 4;
        auto partial = std::make_unique<Ko_Par>(width, points);
        float f = 40 * std::pow(300.0f, unit(random));
        const float loudness = 0.02f * unit(random) * unit(random) + 1e-4f;
        for (int k = 0; k < points; ++k) {
            const float point[5] = {float(start + k * step), f, loudness * (0.5f + 0.5f * unit(random)), 0, 0.3f};
            partial->AppendElem(point, width);
            f *= 1 + 0.004f * (unit(random) - 0.5f);
        }
        partial->UpdateStats();
        set->AppendElem(partial.release());
    };
    const double trackBirths = kTracksAlive / kTrackSeconds;
    for (int64_t i = 0; double(i) / trackBirths + kTrackSeconds <= seconds; ++i)
        add(double(i) / trackBirths, 0.1, int(kTrackSeconds / 0.1) + 1, i % 3 == 0);
    for (int64_t i = 0; double(i) / kShortPerSecond + 0.1 <= seconds; ++i)
        add(double(i) / kShortPerSecond, 0.0029, 8, false);
    set->UpdateTimeSet();
    return set;
}

Ko_ParSet& DenseSet(int minutes)
{
    static std::unique_ptr<Ko_ParSet> sets[2];
    std::unique_ptr<Ko_ParSet>& set = sets[minutes > 1 ? 1 : 0];
    if (!set) {
        set = MakeDenseSet(minutes);
        int64_t points = 0;
        for (int32_t i = 0; i < set->PartialCount(); ++i)
            points += set->Partial(i)->PointCount();
        std::printf("dense set of %d min: %d partials, %lld breakpoints\n", minutes, int(set->PartialCount()),
                    static_cast<long long>(points));
    }
    return *set;
}

// The play command's share of a start: from Init to the first block ready.
void StartInTheMiddle(benchmark::State& state, int minutes)
{
    Ko_ParSet& set = DenseSet(minutes);
    SynthModel engine;
    engine.SetMaxPartials(SynthModel::kDefaultMaxPartials);
    engine.mStartTime = set.maxTime / 2;
    float output[2 * SynthModel::kHopSize];
    engine.Init(&set);  // the first Init makes the engine's tables
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.Init(&set));
        benchmark::DoNotOptimize(engine.SynthesizeBuffer(nullptr, output, SynthModel::kHopSize, 0.0));
    }
    state.counters["replayed_blocks"] = double(engine.ReplayedBlocks());
    state.counters["rendered"] = engine.MaxComputed();
}

BENCHMARK_CAPTURE(StartInTheMiddle, 1Min, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartInTheMiddle, 60Min, 60)->Unit(benchmark::kMillisecond);

// One block of the audio thread, playing on from the middle.
void BlockInTheMiddle(benchmark::State& state, int minutes)
{
    Ko_ParSet& set = DenseSet(minutes);
    SynthModel engine;
    engine.mStartTime = set.maxTime / 2;
    engine.Init(&set);
    float output[2 * SynthModel::kHopSize];
    for (auto _ : state) {
        if (engine.SynthesizeBuffer(nullptr, output, SynthModel::kHopSize, 0.0) != 0)
            engine.Init(&set);
    }
    state.counters["rendered"] = engine.MaxComputed();
}

BENCHMARK_CAPTURE(BlockInTheMiddle, 1Min, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlockInTheMiddle, 60Min, 60)->Unit(benchmark::kMicrosecond);

KO_BENCH_RATIO("start in the middle, 60 min document over 1 min (goal about 1)", "StartInTheMiddle/60Min",
               "StartInTheMiddle/1Min");
KO_BENCH_TIME_GOAL("start in the middle of the 60 min document over 50 ms (goal <= 1)", "StartInTheMiddle/60Min",
                   0.05);
KO_BENCH_RATIO("block in the middle, 60 min document over 1 min (goal about 1)", "BlockInTheMiddle/60Min",
               "BlockInTheMiddle/1Min");

}
