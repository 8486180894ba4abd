#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "model/KoParSetEdit.h"
#include "model/KoParSetSelect.h"
#include "model/KoSelectionProgress.h"
#include "model/Ko_ParSet.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Select All, Deselect and a time band selected on the large document, each
// three ways side by side: the bare loop of the selection (what the command
// did before it could be cancelled; Select All and Deselect only), the
// command as it runs outside a progress run (a test or two per partial), and
// the command under a progress run (the count of partials, the clock now and
// then, and the old selection of each changed partial kept for Cancel). The
// selection each starts from is set up untimed. The figures are the ratios
// printed at the end.

namespace {

enum class Way { kBareLoop, kCommand, kUnderProgress };

void BareSelectAll(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);
    set.UpdateMinMaxTime();
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        Ko_Par& partial = *set.Partial(i);
        partial.selection.clear();
        partial.selection.AddRange(0, uint32_t(partial.PointCount()));
    }
    set.hasSelection = true;
    set.selMinTime = set.minTime;
    set.selMaxTime = set.maxTime;
}

void BareSelectNone(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        set.Partial(i)->selection.clear();
    set.hasSelection = false;
    set.selMinTime = set.selMaxTime = 0;
}

// The time tool's band over a quarter of the two minutes, replacing a full
// selection: every partial's selection changes.
void SelectTimeRange(Ko_ParSet& set)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    KoSelectPointsIn(set, {30.0f, 60.0f, -kInfinity, kInfinity}, KoSelectMode::kReplace, KoSelectWhole::kPoints);
}

// The process's CPU time: the benchmark runs on one thread.
double CpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

using SetStep = std::function<void(Ko_ParSet&)>;

// Each iteration runs every way once, from the same prepared selection, in
// an order that turns from one iteration to the next (the heap and the
// caches do not favour one way); the CPU time of each way is summed.
void Compare(benchmark::State& state, const std::string& label, const SetStep& prepare, const SetStep& bare,
             const SetStep& command)
{
    Ko_ParSet& set = KoDenseSet::Get();
    const std::vector<Way> ways = bare ? std::vector<Way>{Way::kBareLoop, Way::kCommand, Way::kUnderProgress}
                                       : std::vector<Way>{Way::kCommand, Way::kUnderProgress};
    double seconds[3] = {};
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < ways.size(); ++k) {
            const Way way = ways[(k + turn) % ways.size()];
            prepare(set);
            const double start = CpuSeconds();
            if (way == Way::kBareLoop)
                bare(set);
            else if (way == Way::kCommand)
                command(set);
            else if (KoRunCancellableSelection(set, "Select", [&] { command(set); }) != KoEditOutcome::kDone)
                state.SkipWithError("the selection was cancelled");
            seconds[int(way)] += CpuSeconds() - start;
        }
        ++turn;
    }
    set.SelectNone();
    const double n = double(state.iterations());
    state.counters["command_ms"] = 1000 * seconds[int(Way::kCommand)] / n;
    state.counters["progress_ms"] = 1000 * seconds[int(Way::kUnderProgress)] / n;
    const double base = bare ? seconds[int(Way::kBareLoop)] : seconds[int(Way::kCommand)];
    if (bare) {
        state.counters["bare_ms"] = 1000 * base / n;
        KoBenchSetRatio(label + ", the command over its bare loop (goal <= 1.05)", seconds[int(Way::kCommand)] / base);
    }
    KoBenchSetRatio(label + ", under progress over " + (bare ? "its bare loop" : "the command") + " (goal <= 1.05)",
                    seconds[int(Way::kUnderProgress)] / base);
    KoBenchSetRatio(label + ", the command over 0.5 s (under it, no dialog opens)",
                    seconds[int(Way::kCommand)] / n / 0.5);
}

void BM_SelectAll(benchmark::State& state)
{
    Compare(state, "Select All of 300k partials from none", [](Ko_ParSet& set) { set.SelectNone(); }, BareSelectAll,
            [](Ko_ParSet& set) { KoEdit::SelectAll(set); });
}

void BM_Deselect(benchmark::State& state)
{
    Compare(state, "Deselect of 300k partials all selected", [](Ko_ParSet& set) { set.SelectAll(); }, BareSelectNone,
            [](Ko_ParSet& set) { set.SelectNone(); });
}

void BM_TimeRangeSelect(benchmark::State& state)
{
    Compare(state, "Time band 30-60 s over 300k partials all selected", [](Ko_ParSet& set) { set.SelectAll(); },
            nullptr, SelectTimeRange);
}

BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_Deselect)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_TimeRangeSelect)->Unit(benchmark::kMillisecond)->Iterations(12);

}
