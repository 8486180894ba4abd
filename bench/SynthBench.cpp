// Synthesis: the real-time block against its deadline, the kernel's and the
// cubic phase's accuracy, and phase-accurate synthesis against bare cosines.

#include "KoBenchMain.h"

#include "KoKernelRig.h"
#include "KoResynthesis.h"
#include "KoSynthTestUtil.h"

#include "synth/SynthFile.h"
#include "synth/SynthModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr double kDeadlineSeconds = SynthModel::kHopSize / kRate;  // 4.354 ms

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Steady partials alive from 0 to 10 s, a third of them with noise, points
// every 0.1 s, on a 41 Hz grid from 60 Hz (shifted by 0.37 Hz every 600).
void FillDenseSet(Ko_ParSet& set, int partials)
{
    for (int i = 0; i < partials; ++i)
        AddSteadyPartial(set, 0.0f, 10.0f, 60.0f + 41.0f * float(i % 600) + 0.37f * float(i / 600), 0.001f, 5,
                         i % 3 == 0 ? 0.3f : 0.0f, 0.1f);
    set.UpdateTimeSet();
}

// Shares of the hop's deadline taken by the blocks of one benchmark, sorted.
struct BlockShares {
    std::vector<double> shares;
    double Median() const { return shares.empty() ? 0.0 : shares[shares.size() / 2]; }
    double Percentile99() const { return shares.empty() ? 0.0 : shares[shares.size() * 99 / 100]; }
    double Percentile999() const { return shares.empty() ? 0.0 : shares[shares.size() * 999 / 1000]; }
};
BlockShares gShares512;
BlockShares gShares4096;

// CPU time of each of `blocks` blocks as a fraction of the hop's deadline,
// with `alive` partials sounding and the engine's limit at `limit`.
void MeasureBlocks(benchmark::State& state, int alive, int limit, int blocks, BlockShares& result)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, alive);
    SynthModel engine;
    engine.SetMaxPartials(limit);
    engine.Init(&set);
    float output[2 * SynthModel::kHopSize];
    std::vector<double>& fractions = result.shares;
    fractions.reserve(size_t(blocks));
    for (auto _ : state) {
        fractions.clear();
        while (int(fractions.size()) < blocks) {
            const double start = ThreadCpuSeconds();
            const int status = engine.SynthesizeBuffer(nullptr, output, SynthModel::kHopSize, 0.0);
            const double elapsed = ThreadCpuSeconds() - start;
            if (status != 0) {
                engine.Init(&set);
                continue;
            }
            fractions.push_back(elapsed / kDeadlineSeconds);
        }
    }
    std::sort(fractions.begin(), fractions.end());
    state.counters["computed"] = engine.MaxComputed();
    state.counters["skipped"] = engine.MaxSkipped();
    state.counters["median_of_deadline"] = result.Median();
    state.counters["p99_of_deadline"] = result.Percentile99();
    state.counters["p99.9_of_deadline"] = result.Percentile999();
    state.counters["max_of_deadline"] = fractions.back();
}

// The limit at 512 with 600 partials alive: 88 are counted and skipped.
void BM_RealtimeBlock512Partials(benchmark::State& state)
{
    MeasureBlocks(state, 600, 512, 100000, gShares512);
}
BENCHMARK(BM_RealtimeBlock512Partials)->Iterations(1)->Unit(benchmark::kMillisecond);

// The default limit, all 4096 alive rendered.
void BM_RealtimeBlock4096Partials(benchmark::State& state)
{
    MeasureBlocks(state, SynthModel::kDefaultMaxPartials, SynthModel::kDefaultMaxPartials, 20000, gShares4096);
}
BENCHMARK(BM_RealtimeBlock4096Partials)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintBlockShares(const char* label, const BlockShares& shares, double goal)
{
    if (shares.shares.empty())
        return;
    std::printf("RATIO real-time block CPU over the 4.354 ms deadline, %s: median %.4f\n", label, shares.Median());
    std::printf("RATIO real-time block CPU over the 4.354 ms deadline, %s: 99th percentile %.4f\n", label,
                shares.Percentile99());
    std::printf("RATIO real-time block CPU over the 4.354 ms deadline, %s: 99.9th percentile (goal <= %.2f) %.4f\n",
                label, goal, shares.Percentile999());
}

// One partial per 50 Hz from 100 Hz, 2 s, points every 10 ms with phases.
void FillPhaseSet(Ko_ParSet& set, int partials)
{
    for (int p = 0; p < partials; ++p) {
        const float hz = 100.0f + 50.0f * float(p);
        std::vector<std::vector<float>> points;
        for (int k = 0; k <= 200; ++k) {
            const float t = 0.01f * float(k);
            points.push_back({t, hz, 0.001f, float(std::fmod(kTestTwoPi * hz * t, kTestTwoPi))});
        }
        AddPartial(set, points);
    }
    set.UpdateTimeSet();
}

constexpr int kPhasePartials = 64;
const int64_t kPartialSamples = int64_t(kPhasePartials) * int64_t(2 * kRate);

void BM_SynthWithPhaseSlots(benchmark::State& state)
{
    Ko_ParSet set(0, true);
    FillPhaseSet(set, kPhasePartials);
    for (auto _ : state) {
        double sum = 0;
        SynthesizeWithPhaseSlots(set, kRate, true, [&](const float* x, int count, int64_t, int64_t) {
            sum += count ? x[count / 2] : 0.0f;
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(kPartialSamples * int64_t(state.iterations()));
}
BENCHMARK(BM_SynthWithPhaseSlots)->Unit(benchmark::kMillisecond);

// The floor: the same number of double-precision cosines and nothing else.
void BM_BareCosines(benchmark::State& state)
{
    for (auto _ : state) {
        double phase = 0.1;
        double sum = 0;
        for (int64_t i = 0; i < kPartialSamples; ++i) {
            sum += std::cos(phase);
            phase += 0.0627;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(kPartialSamples * int64_t(state.iterations()));
}
BENCHMARK(BM_BareCosines)->Unit(benchmark::kMillisecond);
KO_BENCH_RATIO("SynthWithPhase speed over bare cosines (time of cosines / time of synthesis; goal >= 0.5)",
               "BM_BareCosines", "BM_SynthWithPhaseSlots");

// Quality figures -----------------------------------------------------------

// Kernel: steady sinusoids overlap-added with the engine's phase advance.
void PrintKernelAccuracy()
{
    KoKernelRig rig;
    std::vector<double> snrs;
    for (double hz = 400; hz < 16000; hz *= 1.0137)
        snrs.push_back([&] {
            const std::vector<double> out = rig.Steady(hz, 60);
            return SinusoidSnrDb(out, 1000, out.size(), hz, kRate, 1.0);
        }());
    std::sort(snrs.begin(), snrs.end());
    const std::vector<double> low = rig.Steady(100, 60);
    std::printf("QUALITY kernel SNR of a steady sinusoid, 400 Hz to 16 kHz (%zu frequencies): "
                "worst %.1f dB, median %.1f dB, best %.1f dB (goal >= 60 dB)\n",
                snrs.size(), snrs.front(), snrs[snrs.size() / 2], snrs.back());
    std::printf("QUALITY kernel SNR at 100 Hz (cut at bin 0): %.1f dB\n",
                SinusoidSnrDb(low, 1000, low.size(), 100, kRate, 1.0));
}

// Cubic phase: exact breakpoints every 1024 samples of a tone whose
// frequency is f(t) = hz * (1 + depth * sin(2 pi rate t)), compared with the
// exact signal away from the fades of the first and last segments.
double CubicPhaseSnr(double hz, double vibratoHz, double depth)
{
    const double seconds = 2.0;
    auto phaseAt = [&](double t) {
        const double vibrato = vibratoHz > 0
            ? hz * depth * (1.0 - std::cos(kTestTwoPi * vibratoHz * t)) / (kTestTwoPi * vibratoHz)
            : 0.0;
        return kTestTwoPi * (hz * t + vibrato);
    };
    auto frequencyAt = [&](double t) { return hz * (1.0 + depth * std::sin(kTestTwoPi * vibratoHz * t)); };
    Ko_ParSet set(0, true);
    std::vector<std::vector<float>> points;
    const int segments = int(seconds * kRate / 1024);
    for (int k = 0; k <= segments; ++k) {
        const double t = k * 1024 / kRate;
        points.push_back({float(t), float(frequencyAt(t)), 0.5f, float(std::fmod(phaseAt(t), kTestTwoPi))});
    }
    AddPartial(set, points);
    set.UpdateTimeSet();
    std::vector<double> x;
    SynthesizeWithPhaseSlots(set, kRate, true, [&](const float* s, int count, int64_t, int64_t) {
        x.insert(x.end(), s, s + count);
        return true;
    });
    std::vector<double> exact(x.size());
    for (size_t n = 0; n < exact.size(); ++n)
        exact[n] = 0.5 * std::cos(phaseAt(double(n) / kRate));
    // Points sit at single precision: their times land on the sample grid
    // only to within float rounding, which the comparison accepts.
    return SnrDb(x, exact, 1024, size_t(segments - 1) * 1024);
}

void PrintCubicPhaseAccuracy()
{
    std::printf("QUALITY cubic phase SNR, stationary 440 Hz: %.1f dB (goal 100 dB)\n", CubicPhaseSnr(440, 0, 0));
    std::printf("QUALITY cubic phase SNR, 440 Hz with 5 Hz +-1%% vibrato: %.1f dB (goal 68 dB)\n",
                CubicPhaseSnr(440, 5, 0.01));
    std::printf("QUALITY cubic phase SNR, 2 kHz with 6 Hz +-3%% vibrato: %.1f dB (goal 40 dB)\n",
                CubicPhaseSnr(2000, 6, 0.03));
}

// Analysis then phase-accurate synthesis of a stationary harmonic sound.
void PrintAnalysisResynthesis()
{
    KoTempDir dir;
    if (const auto snr = KoHarmonicResynthesisSnr(dir))
        std::printf("QUALITY analysis then synthesis with phase, 220 Hz with 5 harmonics, 3 s: "
                    "SNR %.1f dB away from the first and last 0.1 s (goal >= 50 dB)\n", *snr);
    else
        std::printf("QUALITY analysis then synthesis: no sound (is sox installed?) or no analysis\n");
}

}

int main(int argc, char** argv)
{
    const int result = KoBenchMain(argc, argv);
    PrintBlockShares("limit 512, 600 partials alive, a third with noise", gShares512, 0.02);
    PrintBlockShares("4096 partials, a third with noise", gShares4096, 0.25);
    PrintKernelAccuracy();
    PrintCubicPhaseAccuracy();
    PrintAnalysisResynthesis();
    return result;
}
