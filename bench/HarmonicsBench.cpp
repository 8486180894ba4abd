/*
 * Times the fundamental-frequency track and the rule and harmonic selections on the dense set from
 * KoDenseSet. It also times the track of analysed sox-made sounds against the analysis itself.
 * Each selection runs on an untimed fresh copy with a fresh undo manager, so edits never build up
 * across iterations. Each sound length is made and analysed once, then kept for the track
 * benchmarks. Goals and ratios name benchmarks with the "/iterations:N" suffix that a fixed
 * iteration count adds.
 */
#include "KoBenchMain.h"
#include "KoDenseSet.h"
#include "KoTestFiles.h"
#include "KoTestSounds.h"

#include "analysis/KoAnalysisDriver.h"
#include "harmonics/KoF0Track.h"
#include "harmonics/KoHarmonicSelect.h"
#include "harmonics/KoRuleSelect.h"
#include "model/KoUndoManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

// The fundamental frequency track and the selections by harmonics and by
// rule on the large document, and the track of analysed 30 s and 10-minute
// sounds against those analyses themselves.

namespace {

// The timed analysis and the kept analysis both use this minimum pitch, so they match.
constexpr float kMinimumPitch = 32.0f;

// Gives each selection a set of its own, so the shared set from KoDenseSet::Get is never edited.
std::unique_ptr<Ko_ParSet> Copy(const Ko_ParSet& source)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    set->CopyFrom(source, false, true, false, 0, false);
    return set;
}

void BM_F0TrackDense(benchmark::State& state)
{
    const Ko_ParSet& set = KoDenseSet::Get();
    size_t frames = 0, voiced = 0;
    for (auto _ : state) {
        const KoF0Track track = KoEstimateF0Track(set, KoDenseSet::kHop);
        frames = track.frames.size();
        // The voiced count runs inside the timed loop, so it adds to the track's time; counters
        // keep the last iteration's figures.
        voiced = size_t(std::count_if(track.frames.begin(), track.frames.end(),
                                      [](const KoF0Estimate& f) { return f.voiced(); }));
    }
    state.counters["frames"] = double(frames);
    state.counters["voiced"] = double(voiced);
    // Frames times the size of one estimate, over 1e6 bytes per MB.
    state.counters["track_MB"] = double(frames * sizeof(KoF0Estimate)) / 1e6;
}
// A fixed count of 3 makes the registered name "BM_F0TrackDense/iterations:3".
BENCHMARK(BM_F0TrackDense)->Unit(benchmark::kMillisecond)->Iterations(3);

// A selection on a fresh copy with a fresh history; copying is not timed.
template <typename Select>
void RunSelection(benchmark::State& state, Select select)
{
    for (auto _ : state) {
        // Copying and building the undo manager happen while timing is paused, so only `select` is
        // measured.
        state.PauseTiming();
        auto set = Copy(KoDenseSet::Get());
        auto undo = std::make_unique<KoUndoManager>(nullptr);
        state.ResumeTiming();
        const KoEditResult result = select(*set, *undo);
        state.PauseTiming();
        if (!result)
            state.SkipWithError(result.reason.c_str());
        // The set and undo manager are freed here, while paused; otherwise they would be destroyed
        // at the end of the loop body, after ResumeTiming, and their destruction would be timed.
        set.reset();
        undo.reset();
        state.ResumeTiming();
    }
}

void BM_SelectByRuleDense(benchmark::State& state)
{
    // The rule is parsed once, outside the timed loop.
    const KoRule rule = *KoParseRule("duration<0.05,peak<-60").value;
    RunSelection(state, [&](Ko_ParSet& set, KoUndoManager& undo) {
        return KoSelectByRule(set, undo, rule, KoSelectMode::kReplace);
    });
}
BENCHMARK(BM_SelectByRuleDense)->Unit(benchmark::kMillisecond)->Iterations(5);

// With the track the document keeps: 100 Hz voiced throughout, so every
// breakpoint is tested.
void BM_SelectHarmonicsDense(benchmark::State& state)
{
    KoF0Track track;
    track.hop = KoDenseSet::kHop;
    // One frame per hop over kSeconds, plus two spare frames, all set to the same voiced estimate.
    track.frames.assign(size_t(KoDenseSet::kSeconds / track.hop) + 2, KoF0Estimate{100, 1});
    const KoHarmonicSpec spec = *KoParseHarmonicSpec("odd").value;
    RunSelection(state, [&](Ko_ParSet& set, KoUndoManager& undo) {
        return KoSelectHarmonics(set, undo, track, spec, 50, KoSelectMode::kReplace, KoSelectWhole::kPoints);
    });
}
BENCHMARK(BM_SelectHarmonicsDense)->Unit(benchmark::kMillisecond)->Iterations(5);

// A sox-made sound of `Seconds` seconds, analysed once on first use.
template <int Seconds>
struct AnalysedSound {
    KoTempDir dir;
    KoAnalysisResult result;
    bool ok = false;
    std::string path;
    AnalysedSound()
    {
        path = dir.File("dense" + std::to_string(Seconds) + ".wav");
        // && skips the analysis when making the sound fails; either failure leaves ok false, and
        // the benchmarks then skip with an error.
        ok = KoMakeDenseSound(path, Seconds) && KoAnalyzeSoundFile(path, kMinimumPitch, result);
    }
    static AnalysedSound& Get()
    {
        // Each Seconds value has its own static, so the 30 s and 10-minute sounds are each made
        // and analysed once, in a temporary folder that lasts until exit.
        static AnalysedSound sound;
        return sound;
    }
};

template <int Seconds>
void BM_Analyze(benchmark::State& state)
{
    AnalysedSound<Seconds>& sound = AnalysedSound<Seconds>::Get();
    for (auto _ : state) {
        KoAnalysisResult result;
        // Each iteration analyses into a new result, so the kept result stays as it was.
        if (!sound.ok || !KoAnalyzeSoundFile(sound.path, kMinimumPitch, result))
            state.SkipWithError("no analysis of the sox-made sound");
    }
}

// The track of the analysed sound at its analysis hop, with the memory the
// track takes and, for scale, the analysed partials' breakpoints.
template <int Seconds>
void BM_F0TrackOfAnalysed(benchmark::State& state)
{
    AnalysedSound<Seconds>& sound = AnalysedSound<Seconds>::Get();
    if (!sound.ok) {
        state.SkipWithError("no analysis of the sox-made sound");
        return;
    }
    const KoAnalysisResult& analysed = sound.result;
    // The track's hop in seconds comes from the analysis's hop size and sample rate.
    const float hop = KoF0HopSeconds(analysed.hopSize, analysed.sampleRate);
    size_t frames = 0;
    for (auto _ : state) {
        const KoF0Track track = KoEstimateF0Track(*analysed.partials, hop);
        frames = track.frames.size();
        benchmark::DoNotOptimize(track.frames.data());
    }
    // Breakpoints are counted after the loop, outside timing.
    int64_t points = 0;
    for (int32_t i = 0; i < analysed.partials->PartialCount(); ++i)
        points += analysed.partials->Partial(i)->PointCount();
    state.counters["partials"] = double(analysed.partials->PartialCount());
    state.counters["points"] = double(points);
    state.counters["track_MB"] = double(frames * sizeof(KoF0Estimate)) / 1e6;
}

// Name replaces the template's name, so the ratios can refer to "BM_Analyze30s/iterations:2".
BENCHMARK(BM_Analyze<30>)->Name("BM_Analyze30s")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_F0TrackOfAnalysed<30>)->Name("BM_F0TrackOfAnalysed30s")->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten minutes: once each, the analysis alone takes a while.
BENCHMARK(BM_Analyze<600>)->Name("BM_Analyze10min")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_F0TrackOfAnalysed<600>)->Name("BM_F0TrackOfAnalysed10min")->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The named run's time is divided by 0.1 s; the goal is a value below 1.
KO_BENCH_TIME_GOAL("Select By Rule on 300k partials, over 0.1 s (goal < 1)", "BM_SelectByRuleDense/iterations:5", 0.1);
KO_BENCH_TIME_GOAL("Select Harmonics on 300k partials, over 0.1 s (goal < 1)", "BM_SelectHarmonicsDense/iterations:5",
                   0.1);
KO_BENCH_RATIO("F0 track of an analysed 30 s sound over its analysis (goal <= 0.1)",
               "BM_F0TrackOfAnalysed30s/iterations:3", "BM_Analyze30s/iterations:2");
KO_BENCH_RATIO("F0 track of an analysed 10-minute sound over its analysis (goal <= 0.1)",
               "BM_F0TrackOfAnalysed10min/iterations:1", "BM_Analyze10min/iterations:1");

}

// All setup, registration and reporting are left to KoBenchMain.
int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
