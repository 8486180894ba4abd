/*
 * Times each set-wide editing command once per iteration through RunCommand. RunCommand pauses the
 * timer while it builds a selected copy and a fresh undo manager, and again while it frees them.
 * Goals are registered under the run names Google Benchmark reports, which include the fixed
 * iteration count. A ratio compares Time Reverse with a floor that only records undo for the whole
 * selection.
 */
#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "model/KoParSetCommands.h"
#include "model/KoUndoManager.h"
#include "model/KoWarpCommands.h"
#include "model/Ko_ParSet.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// The set-wide editing commands on the large document with everything
// selected, each with its undo recording (the cache files written through
// the page cache, as in the program). Every iteration works on a fresh copy
// with a fresh history; making them is not timed.

namespace {

using Command = std::function<KoEditResult(Ko_ParSet&, KoUndoManager&)>;

// Copies the source, then selects everything, so each command acts on the whole document.
std::unique_ptr<Ko_ParSet> SelectedCopy(const Ko_ParSet& source)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    set->CopyFrom(source, false, true, false, 0, false);
    set->SelectAll();
    return set;
}

// A chain of the dense set's size whose partials follow one another in
// time, so that Join accepts them all.
const Ko_ParSet& Chain()
{
    // The lambda runs once, on the first call, and the chain lives for the rest of the program.
    static const std::unique_ptr<Ko_ParSet> chain = [] {
        auto set = std::make_unique<Ko_ParSet>(0, true);
        set->CopyFrom(KoDenseSet::Get(), false, false, false, 0, false);
        float next = 0;
        for (int32_t i = 0; i < set->PartialCount(); ++i) {
            Ko_Par& partial = *set->Partial(i);
            // Shifts each partial to start one hop after the previous one ends: if the first ends
            // at 0.0087 s, the second starts at 0.0116 s.
            partial.TimeShift(next - partial.startTime);
            next = partial.endTime + KoDenseSet::kHop;
        }
        // The time index is rebuilt once, after every shift.
        set->UpdateTimeSet();
        return set;
    }();
    return *chain;
}

void RunCommand(benchmark::State& state, const Ko_ParSet& source, const Command& command, bool expectDone = true)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto set = SelectedCopy(source);
        auto undo = std::make_unique<KoUndoManager>(nullptr);
        state.ResumeTiming();
        const KoEditResult result = command(*set, *undo);
        state.PauseTiming();
        // A command that refuses when it should act, or acts when it should refuse, marks the run
        // errored. The reporter then drops that run from the goal and ratio lines. The message
        // shown is the command's own reason, or a fixed text when the reason is empty.
        if (bool(result) != expectDone)
            state.SkipWithError(result.reason.empty() ? "the command did what it should not" : result.reason.c_str());
        // Freeing the copy and its history is kept outside the timing as well.
        set.reset();
        undo.reset();
        state.ResumeTiming();
    }
}

const Ko_ParSet& Dense() { return KoDenseSet::Get(); }
// The middle of the document: 60 s of 120.
constexpr float kMarker = KoDenseSet::kSeconds / 2;

void BM_Split(benchmark::State& state)
{
    RunCommand(state, Dense(), [](Ko_ParSet& set, KoUndoManager& undo) { return KoSplitPartialsAt(set, undo, kMarker); });
}
void BM_JoinRefusedForOverlaps(benchmark::State& state)
{
    // The dense set's partials overlap in time, so Join is expected to refuse, and the time
    // measured is that of its check.
    RunCommand(state, Dense(), KoJoinPartials, false);
}
void BM_JoinChain(benchmark::State& state)
{
    RunCommand(state, Chain(), KoJoinPartials);
}
void BM_FixSelectionGaps(benchmark::State& state)
{
    // Every partial selected but its middle point, so every selection has a gap.
    RunCommand(state, Dense(), [](Ko_ParSet& set, KoUndoManager& undo) {
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            Ko_Par& partial = *set.Partial(i);
            const uint32_t middle = uint32_t(partial.PointCount() / 2);
            // Drops one index from the selection: for 5 points the middle is 2, which leaves 0 to
            // 1 and 3 to 4 selected.
            partial.selection.erase_range(middle, middle + 1);
        }
        return KoFixSelectionGaps(set, undo);
    });
}
void BM_Insert(benchmark::State& state)
{
    Ko_ParSet clip(0, true);
    clip.CopyFrom(Dense(), false, true, false, 0, false);
    // Keeps the first 1000 partials; the clip is built before RunCommand and is not timed, and the
    // lambda uses it by reference while RunCommand runs.
    while (clip.PartialCount() > 1000)
        delete clip.TakePartial(clip.PartialCount() - 1);
    clip.UpdateTimeSet();
    RunCommand(state, Dense(),
               [&](Ko_ParSet& set, KoUndoManager& undo) { return KoInsertPartials(set, undo, clip, kMarker); });
}
void BM_TimeReverse(benchmark::State& state)
{
    RunCommand(state, Dense(), KoTimeReverse);
}
void BM_FrequencySmooth(benchmark::State& state)
{
    RunCommand(state, Dense(), [](Ko_ParSet& set, KoUndoManager& undo) { return KoFrequencySmooth(set, undo, 50); });
}
void BM_FlattenAmplitude(benchmark::State& state)
{
    RunCommand(state, Dense(),
               [](Ko_ParSet& set, KoUndoManager& undo) { return KoFlattenAmplitude(set, undo, std::nullopt); });
}

void BM_TimeWarp(benchmark::State& state)
{
    // The map is parsed once, before the loop, so parsing is never timed.
    const KoPiecewiseMap map = *KoParsePiecewiseMap("0 0, 30 20, 60 70, 120 130", "s").map;
    RunCommand(state, Dense(), [&](Ko_ParSet& set, KoUndoManager& undo) { return KoTimeWarp(set, undo, map); });
}
void BM_FrequencyWarp(benchmark::State& state)
{
    const KoPiecewiseMap map = *KoParsePiecewiseMap("0 0, 1000 1000, 4000 4400, 12000 13000", "Hz").map;
    RunCommand(state, Dense(), [&](Ko_ParSet& set, KoUndoManager& undo) { return KoFrequencyWarp(set, undo, map); });
}
// A 5 Hz vibrato: the document's points (2.9 ms apart) already carry it.
void BM_Modulate5Hz(benchmark::State& state)
{
    // 5 Hz at 50, as the goal label reads: 5 Hz, 50 cents.
    RunCommand(state, Dense(),
               [](Ko_ParSet& set, KoUndoManager& undo) { return KoFrequencyModulate(set, undo, KoModulation{5, 50}); });
}
// 50 Hz wants a point every 2.5 ms: one more between every two, so the
// document doubles.
void BM_Modulate50HzAddingPoints(benchmark::State& state)
{
    RunCommand(state, Dense(), [](Ko_ParSet& set, KoUndoManager& undo) {
        return KoFrequencyModulate(set, undo, KoModulation{50, 50, KoModulationShape::kRandom});
    });
}

// The floor: the undo recording every in-place command of the whole
// selected set needs, and nothing else.
void BM_RecordWholeSelectionTwice(benchmark::State& state)
{
    RunCommand(state, Dense(), [](Ko_ParSet& set, KoUndoManager& undo) {
        // Undo and redo lists both get the data and the selection, which is the recording an
        // in-place command of the whole set does.
        undo.StartRecord();
        undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
        undo.DoRecordEditSelection(set, KoUndoManager::kUndoList);
        undo.DoRecordEditSelection(set, KoUndoManager::kRedoList);
        undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
        undo.StopRecord();
        return KoEditResult::Done();
    });
}

// Each iteration copies the document first, so a few are enough.
constexpr int kIterations = 3;
// Google Benchmark appends "/iterations:N" to a name run with Iterations(N), so the 3 here must
// match kIterations, or the goals find no run and print nothing.
#define KO_RUN_NAME(name) #name "/iterations:3"
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JoinRefusedForOverlaps)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JoinChain)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_FixSelectionGaps)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_TimeReverse)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_FrequencySmooth)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_FlattenAmplitude)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_TimeWarp)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_FrequencyWarp)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_Modulate5Hz)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_Modulate50HzAddingPoints)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_RecordWholeSelectionTwice)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

KO_BENCH_TIME_GOAL("Split at the middle of 300k partials / 5M breakpoints, all selected, over 1 s (goal < 1)",
              KO_RUN_NAME(BM_Split), 1);
KO_BENCH_TIME_GOAL("Join refused for overlaps, over 1 s (goal < 1)", KO_RUN_NAME(BM_JoinRefusedForOverlaps), 1);
KO_BENCH_TIME_GOAL("Join of a 300k-partial chain (stress case: an undo record per joined partial), over 1 s (goal < 1)",
              KO_RUN_NAME(BM_JoinChain), 1);
KO_BENCH_TIME_GOAL("Fix Selection Gaps, over 1 s (goal < 1)", KO_RUN_NAME(BM_FixSelectionGaps), 1);
KO_BENCH_TIME_GOAL("Insert of 1000 partials at the middle, over 1 s (goal < 1)", KO_RUN_NAME(BM_Insert), 1);
KO_BENCH_TIME_GOAL("Time Reverse, over 1 s (goal < 1)", KO_RUN_NAME(BM_TimeReverse), 1);
KO_BENCH_TIME_GOAL("Frequency Smooth 50 ms, over 1 s (goal < 1)", KO_RUN_NAME(BM_FrequencySmooth), 1);
KO_BENCH_TIME_GOAL("Flatten Amplitude to each mean, over 1 s (goal < 1)", KO_RUN_NAME(BM_FlattenAmplitude), 1);
KO_BENCH_TIME_GOAL("Time Warp through four pairs, over 1 s (goal < 1)", KO_RUN_NAME(BM_TimeWarp), 1);
KO_BENCH_TIME_GOAL("Frequency Warp through four pairs, over 1 s (goal < 1)", KO_RUN_NAME(BM_FrequencyWarp), 1);
KO_BENCH_TIME_GOAL("Frequency Modulate 5 Hz 50 cents, over 1 s (goal < 1)", KO_RUN_NAME(BM_Modulate5Hz), 1);
KO_BENCH_TIME_GOAL("Frequency Modulate 50 Hz random, adding a breakpoint between every two, over 1 s (goal < 1)",
                   KO_RUN_NAME(BM_Modulate50HzAddingPoints), 1);
// The same Time Reverse run divided by the recording floor, both named with the fixed iteration
// count.
KO_BENCH_RATIO("Time Reverse over its undo recording alone (goal <= 1.5)", KO_RUN_NAME(BM_TimeReverse),
               KO_RUN_NAME(BM_RecordWholeSelectionTwice));

}

int main(int argc, char** argv)
{
    // Hands the command line to KoBenchMain, which runs the benchmarks and prints the goals and
    // ratio.
    return KoBenchMain(argc, argv);
}
