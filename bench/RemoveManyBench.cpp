/*
 * Each benchmark makes, untimed, a fresh copy of the shared dense set with every even-indexed
 * partial wholly selected, and brings it to the state its step starts from. It then times only
 * that one step, and checks the partial count and frees the copy and its undo manager with timing
 * paused again. RunRemoval holds this whole flow; the BM_ functions only pick a removal and a
 * step.
 */
#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "model/KoParSetClipboard.h"
#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// Cut and Clear of half the partials of the large document (every other
// partial, wholly selected: the most scattered removal), and the undo and redo
// of each, with the undo recording the document keeps. Each iteration works
// on a fresh copy; making it, and the edit an undo or redo follows, is not
// timed.

namespace {

enum class Removal { kCut, kClear };
enum class Step { kEdit, kUndo, kRedo };

std::unique_ptr<Ko_ParSet> HalfSelectedCopy()
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    set->CopyFrom(KoDenseSet::Get(), false, true, false, 0, false);
    set->SelectAll();
    // Starting at i = 1 clears the odd indices, so partials 0, 2, 4, … stay selected and are the
    // ones removed.
    for (int32_t i = 1; i < set->PartialCount(); i += 2)
        set->Partial(i)->selection.clear();
    return set;
}

void Remove(Ko_ParSet& set, KoUndoManager& undo, Removal removal)
{
    if (removal == Removal::kCut)
        KoEdit::CutSelection(set, undo);
    else
        KoEdit::ClearSelection(set, undo);
}

void RunRemoval(benchmark::State& state, Removal removal, Step step)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto set = HalfSelectedCopy();
        // A new undo manager each iteration, so an undo or redo acts only on this iteration's
        // removal.
        auto undo = std::make_unique<KoUndoManager>(nullptr);
        // Undo needs the removal recorded first, and redo also needs it undone, so the timed call
        // starts from the right state.
        if (step != Step::kEdit)
            Remove(*set, *undo, removal);
        if (step == Step::kRedo)
            undo->PerformUndo(*set);
        state.ResumeTiming();
        if (step == Step::kEdit)
            Remove(*set, *undo, removal);
        else if (step == Step::kUndo)
            undo->PerformUndo(*set);
        else
            undo->PerformRedo(*set);
        state.PauseTiming();
        // Undo restores the full count; a cut or clear, and its redo, leave half.
        const int32_t expected = step == Step::kUndo ? KoDenseSet::kPartials : KoDenseSet::kPartials / 2;
        if (set->PartialCount() != expected)
            state.SkipWithError("the set does not hold the partials it should");
        // Freeing the large copy and its undo records stays outside the timed region.
        set.reset();
        undo.reset();
        state.ResumeTiming();
    }
}

void BM_CutHalf(benchmark::State& state) { RunRemoval(state, Removal::kCut, Step::kEdit); }
void BM_CutHalfUndo(benchmark::State& state) { RunRemoval(state, Removal::kCut, Step::kUndo); }
void BM_CutHalfRedo(benchmark::State& state) { RunRemoval(state, Removal::kCut, Step::kRedo); }
void BM_ClearHalf(benchmark::State& state) { RunRemoval(state, Removal::kClear, Step::kEdit); }
void BM_ClearHalfUndo(benchmark::State& state) { RunRemoval(state, Removal::kClear, Step::kUndo); }

// Gives the run name Google Benchmark uses for a benchmark registered with Iterations(2), e.g.
// "BM_CutHalf/iterations:2". The goals below find their runs by this name, so the count here must
// match the registrations.
#define KO_REMOVAL_RUN(name) #name "/iterations:2"
BENCHMARK(BM_CutHalf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CutHalfUndo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CutHalfRedo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClearHalf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClearHalfUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

KO_BENCH_TIME_GOAL("Cut of 150k of 300k partials, over 1 s (goal < 1)", KO_REMOVAL_RUN(BM_CutHalf), 1);
KO_BENCH_TIME_GOAL("Undo of that Cut, over 1 s (goal < 1)", KO_REMOVAL_RUN(BM_CutHalfUndo), 1);
KO_BENCH_TIME_GOAL("Redo of that Cut, over 1 s (goal < 1)", KO_REMOVAL_RUN(BM_CutHalfRedo), 1);
KO_BENCH_TIME_GOAL("Clear of 150k of 300k partials, over 1 s (goal < 1)", KO_REMOVAL_RUN(BM_ClearHalf), 1);
KO_BENCH_TIME_GOAL("Undo of that Clear, over 1 s (goal < 1)", KO_REMOVAL_RUN(BM_ClearHalfUndo), 1);

}
