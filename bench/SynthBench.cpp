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

constexpr double kRate = 44100;
constexpr double kDeadlineSeconds = SynthModel::kHopSize / kRate;  // 4.354 ms

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// 512 partials alive at every time, a third of them with noise, 10 s long.
void FillDenseSet(Ko_ParSet& set, int partials)
{
    for (int i = 0; i < partials; ++i)
        AddSteadyPartial(set, 0.0f, 10.0f, 60.0f + 41.0f * float(i), 0.001f, 5, i % 3 == 0 ? 0.3f : 0.0f, 0.1f);
    set.UpdateTimeSet();
}

// CPU time of each of 100,000 blocks as a fraction of the hop's deadline.
void BM_RealtimeBlock512Partials(benchmark::State& state)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, 600);  // 88 beyond the limit are counted and skipped
    SynthModel engine;
    engine.Init(&set);
    float output[2 * SynthModel::kHopSize];
    constexpr int kBlocks = 100000;
    std::vector<double> fractions;
    fractions.reserve(kBlocks);
    for (auto _ : state) {
        fractions.clear();
        while (int(fractions.size()) < kBlocks) {
            const double start = ThreadCpuSeconds();
            const int result = engine.SynthesizeBuffer(nullptr, output, SynthModel::kHopSize, 0.0);
            const double elapsed = ThreadCpuSeconds() - start;
            if (result != 0) {
                engine.Init(&set);
                continue;
            }
            fractions.push_back(elapsed / kDeadlineSeconds);
        }
    }
    std::sort(fractions.begin(), fractions.end());
    state.counters["computed"] = engine.MaxComputed();
    state.counters["median_of_deadline"] = fractions[fractions.size() / 2];
    state.counters["p99.9_of_deadline"] = fractions[fractions.size() * 999 / 1000];
    state.counters["max_of_deadline"] = fractions.back();
}
BENCHMARK(BM_RealtimeBlock512Partials)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    PrintKernelAccuracy();
    PrintCubicPhaseAccuracy();
    PrintAnalysisResynthesis();
    return result;
}
