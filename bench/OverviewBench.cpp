// The overview at 5 million and at 100 million breakpoints: zoomed-out,
// zoomed-in and first-after-an-edit repaints, side by side with the full
// drawing (every partial visited) of the same picture. The 100-million set
// is made in memory like the shared one (6 million partials over 40
// minutes, about 2.5 GB); its benchmarks run after the 5-million ones.

#include "KoBenchMain.h"
#include "KoDenseSet.h"
#include "KoViewBenchSet.h"

#include "model/Ko_ParSet.h"
#include "view/KoPartialRaster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

Ko_ParSet& SetOf(int64_t breakpoints)
{
    if (breakpoints <= KoDenseSet::kBreakpoints)
        return KoDenseSet::Get();
    static const std::unique_ptr<Ko_ParSet> large =
        KoDenseSet::Make(KoDenseSet::kPartials * 20, KoDenseSet::kBreakpoints * 20, KoDenseSet::kSeconds * 20);
    return *large;
}

long ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1024 * 1024);
}

void Counters(benchmark::State& state, const Ko_ParSet& set, const KoBenchViewAt& view)
{
    bool showPoints = false;
    state.counters["stride"] = view.scale.GetDrawStride(set.minTimeSpan, showPoints);
    state.counters["partials"] = set.PartialCount();
    state.counters["rss_MB"] = double(ResidentMegabytes());
}

// A repaint of the whole picture with no partial changed (a zoom).
void Overview(benchmark::State& state, float zoom)
{
    const Ko_ParSet& set = SetOf(state.range(0));
    const KoBenchViewAt view(set, zoom);
    KoBenchRepaint(state, set, view);
    Counters(state, set, view);
}

// The same picture drawn by visiting every partial.
void Full(benchmark::State& state, float zoom)
{
    const Ko_ParSet& set = SetOf(state.range(0));
    const KoBenchViewAt view(set, zoom);
    KoPixelBuffer buffer;
    buffer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    for (auto _ : state) {
        KoDrawVisiblePartials(&set, view.scale, view.scrollX, view.scrollY, buffer.Bounds(), buffer);
        benchmark::DoNotOptimize(buffer.Pixel(0, 0));
    }
    Counters(state, set, view);
}

// The first zoomed-out repaint after a transpose of every `every`-th
// partial: the edit's undo records name them (done here as the records do,
// without writing the undo file), the overview reads only them again. The
// edit itself is not timed.
void AfterAnEdit(benchmark::State& state, int every)
{
    Ko_ParSet& set = SetOf(state.range(0));
    const KoBenchViewAt view(set, 0);
    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    layer.ScrollTo(view.scrollX, view.scrollY);
    layer.Render(&set, view.scale);
    float factor = 1.01f;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < set.PartialCount(); i += every) {
            set.changes.Edited(i);
            set.Partial(i)->DataScale(factor, kParFrequency);
            set.Partial(i)->UpdateStats();
        }
        factor = 1 / factor;
        state.ResumeTiming();
        layer.EditedAll();
        layer.Render(&set, view.scale);
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
    Counters(state, set, view);
    state.counters["edited"] = double((set.PartialCount() + every - 1) / every);
}

void BM_OverviewZoomedOut(benchmark::State& state) { Overview(state, 0); }
void BM_FullZoomedOut(benchmark::State& state) { Full(state, 0); }
void BM_OverviewDefaultZoom(benchmark::State& state) { Overview(state, 1); }
void BM_FullDefaultZoom(benchmark::State& state) { Full(state, 1); }
void BM_OverviewZoomedIn8x(benchmark::State& state) { Overview(state, 8); }
void BM_FullZoomedIn8x(benchmark::State& state) { Full(state, 8); }
void BM_OverviewAfterASmallEdit(benchmark::State& state) { AfterAnEdit(state, 10000); }
void BM_OverviewAfterALargeEdit(benchmark::State& state) { AfterAnEdit(state, 10); }

constexpr int64_t k5M = 5000000, k100M = 100000000;
#define KO_OVERVIEW_BENCH(name, iterations) \
    BENCHMARK(name)->Arg(k5M)->Unit(benchmark::kMillisecond); \
    BENCHMARK(name)->Arg(k100M)->Iterations(iterations)->Unit(benchmark::kMillisecond)
KO_OVERVIEW_BENCH(BM_OverviewZoomedOut, 20);
KO_OVERVIEW_BENCH(BM_FullZoomedOut, 5);
KO_OVERVIEW_BENCH(BM_OverviewDefaultZoom, 20);
KO_OVERVIEW_BENCH(BM_FullDefaultZoom, 5);
KO_OVERVIEW_BENCH(BM_OverviewZoomedIn8x, 20);
KO_OVERVIEW_BENCH(BM_FullZoomedIn8x, 5);
KO_OVERVIEW_BENCH(BM_OverviewAfterASmallEdit, 10);
KO_OVERVIEW_BENCH(BM_OverviewAfterALargeEdit, 5);

KO_BENCH_RATIO("100M: full over overview, zoomed out", "BM_FullZoomedOut/100000000/iterations:5",
               "BM_OverviewZoomedOut/100000000/iterations:20");
KO_BENCH_RATIO("100M: full over overview, zoomed in 8x", "BM_FullZoomedIn8x/100000000/iterations:5",
               "BM_OverviewZoomedIn8x/100000000/iterations:20");
KO_BENCH_TIME_GOAL("100M: repaint zoomed out, over 100 ms (goal < 1)", "BM_OverviewZoomedOut/100000000/iterations:20",
                   0.1);
KO_BENCH_TIME_GOAL("100M: first repaint after a small edit, over 100 ms (goal < 1)",
                   "BM_OverviewAfterASmallEdit/100000000/iterations:10", 0.1);
KO_BENCH_TIME_GOAL("100M: repaint zoomed in 8x, over 16 ms (goal < 1)", "BM_OverviewZoomedIn8x/100000000/iterations:20",
                   0.016);

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
