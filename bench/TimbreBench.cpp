/*
 * Times three timbre commands on the shared dense document from KoDenseSet, each registered with a
 * fixed three iterations so that the goals below can name its run. SelectedCopy builds every
 * input: a copy of the document cut to a range of partial indices, with its time set rebuilt and
 * all of it selected. main only calls KoBenchMain and returns its result.
 */
#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"
#include "timbre/KoApplyEnvelope.h"
#include "timbre/KoMorph.h"
#include "timbre/KoTimbreEnvelope.h"

#include <benchmark/benchmark.h>

#include <memory>

// The timbre commands on the large document with everything selected:
// Extract Spectral Envelope, Apply Spectral Envelope with its undo
// recording, and Morph of two documents of 100,000 partials each. Every
// iteration works on a fresh copy with a fresh history; making them is not
// timed.

namespace {

// With end at -1 the whole document is kept and first is ignored; otherwise only partials [first,
// end) stay, so first 100000 and end 200000 on 300,000 partials keep the middle 100,000.
std::unique_ptr<Ko_ParSet> SelectedCopy(const Ko_ParSet& source, int32_t first = 0, int32_t end = -1)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    set->CopyFrom(source, false, false, false, 0, false);
    if (end >= 0) {
        // Trailing partials go first, from the back, so the indices of the ones kept do not shift
        // until the front is removed.
        while (set->PartialCount() > end)
            delete set->TakePartial(set->PartialCount() - 1);
        for (int32_t i = 0; i < first; ++i)
            delete set->TakePartial(0);
    }
    // The time set is rebuilt only after the deletions, so it describes the cut list of partials.
    set->UpdateTimeSet();
    set->SelectAll();
    return set;
}

void BM_ExtractEnvelopeDense(benchmark::State& state)
{
    // One copy serves every iteration, and the frame and knot counts reported are those of the
    // last envelope.
    const auto set = SelectedCopy(KoDenseSet::Get());
    size_t knots = 0, frames = 0;
    for (auto _ : state) {
        const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*set);
        knots = envelope.knotHz.size();
        frames = envelope.FrameCount();
    }
    state.counters["frames"] = double(frames);
    state.counters["knots"] = double(knots);
}

void BM_ApplyEnvelopeDense(benchmark::State& state)
{
    // The envelope is extracted once, from the original document, outside any timed span.
    static const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(KoDenseSet::Get());
    for (auto _ : state) {
        // A fresh selected copy and an empty undo manager are made with timing paused, so only the
        // apply and its undo recording are measured.
        state.PauseTiming();
        auto set = SelectedCopy(KoDenseSet::Get());
        auto undo = std::make_unique<KoUndoManager>(nullptr);
        state.ResumeTiming();
        const KoEditResult result = KoApplySpectralEnvelope(*set, *undo, envelope, 50, KoKeepLoudness::kYes);
        // Freeing the copy and its history also stays out of the timing, as does the error report.
        state.PauseTiming();
        if (!result)
            state.SkipWithError(result.reason.c_str());
        set.reset();
        undo.reset();
        state.ResumeTiming();
    }
}

void BM_Morph100kDense(benchmark::State& state)
{
    const auto first = SelectedCopy(KoDenseSet::Get(), 0, 100000);
    const auto second = SelectedCopy(KoDenseSet::Get(), 100000, 200000);
    // The first document is left with nothing selected, while the second keeps everything
    // selected.
    first->SelectNone();
    first->hasSelection = false;
    int32_t pairs = 0, partials = 0;
    for (auto _ : state) {
        KoMorphSettings settings;
        settings.startPercent = 0;
        settings.endPercent = 100;
        // Matching uses the dense document's hop for its F0 tracks.
        settings.match.f0Hop = KoDenseSet::kHop;
        KoMorphResult result = KoMorph(*first, *second, settings);
        // The result is checked and freed with timing paused, and the pair and partial counts kept
        // are those of the last iteration.
        state.PauseTiming();
        if (!result.set)
            state.SkipWithError(result.reason.c_str());
        pairs = result.pairs;
        partials = result.set ? result.set->PartialCount() : 0;
        result.set.reset();
        state.ResumeTiming();
    }
    state.counters["pairs"] = double(pairs);
    state.counters["partials"] = double(partials);
}

constexpr int kIterations = 3;
// Builds the run name that Iterations(3) gives, such as "BM_Morph100kDense/iterations:3"; the 3 is
// written out because the macro turns text into a string, so it must be changed together with
// kIterations.
#define KO_RUN_NAME(name) #name "/iterations:3"
BENCHMARK(BM_ExtractEnvelopeDense)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_ApplyEnvelopeDense)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_Morph100kDense)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

// The last argument is the time goal in seconds, compared with the run's time.
KO_BENCH_TIME_GOAL("Extract Spectral Envelope of 300k partials / 5M breakpoints, all selected, over 1 s (goal < 1)",
                   KO_RUN_NAME(BM_ExtractEnvelopeDense), 1);
KO_BENCH_TIME_GOAL("Apply Spectral Envelope with undo, keeping loudness, over 1 s (goal < 1)",
                   KO_RUN_NAME(BM_ApplyEnvelopeDense), 1);
KO_BENCH_TIME_GOAL("Morph of two 100k-partial documents, 0 to 100 %, with their F0 tracks, over 2 s (goal < 1)",
                   KO_RUN_NAME(BM_Morph100kDense), 2);

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
