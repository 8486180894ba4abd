/*
 * Times repaints of the shared dense bench set in a view of fixed size at three zooms, against a
 * floor of filling the same picture with one colour and against drawing that collects every
 * partial's bounds again. It also times a full repaint after invalidation and 24-pixel scroll
 * steps through a KoPartialLayer. KoBenchViewAt(zoom) gives each benchmark its scale and scroll
 * position, and the ratio and time-goal macros compare runs by their registered names.
 */
#include "KoBenchMain.h"
#include "KoViewBenchSet.h"

#include "model/Ko_ParSet.h"
#include "view/KoPartialRaster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The timed loop runs in KoBenchRepaint; afterwards the draw stride for the set's shortest time
// span and the scale's pixels per second are recorded as counters.
void Repaint(benchmark::State& state, float zoom)
{
    const Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(zoom);
    KoBenchRepaint(state, set, view);
    bool showPoints = false;
    state.counters["stride"] = view.scale.GetDrawStride(set.minTimeSpan, showPoints);
    state.counters["px_per_s"] = view.scale.mPixelsPerSecond;
}

// Zoom 1 is the default view, 8 is zoomed in eightfold and 0 is fully zoomed out.
void BM_RepaintDefaultZoom(benchmark::State& state) { Repaint(state, 1); }
BENCHMARK(BM_RepaintDefaultZoom)->Unit(benchmark::kMillisecond);
void BM_RepaintZoomedIn8x(benchmark::State& state) { Repaint(state, 8); }
BENCHMARK(BM_RepaintZoomedIn8x)->Unit(benchmark::kMillisecond);
void BM_RepaintFullyZoomedOut(benchmark::State& state) { Repaint(state, 0); }
BENCHMARK(BM_RepaintFullyZoomedOut)->Unit(benchmark::kMillisecond);

// What a repaint cost before the overview, side by side: every partial's
// bounds taken again and every partial visited, at each scale.
void RepaintWithoutOverview(benchmark::State& state, float zoom)
{
    const Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(zoom);
    KoPixelBuffer buffer;
    buffer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    // The vector is reused, but KoCollectBounds refills it on every iteration, so collecting
    // bounds counts in the time.
    std::vector<KoPartialBounds> bounds;
    for (auto _ : state) {
        KoCollectBounds(set, bounds);
        KoDrawVisiblePartials(&set, view.scale, view.scrollX, view.scrollY, buffer.Bounds(), buffer, &bounds);
        // Reading one pixel through DoNotOptimize keeps the drawing from being dropped as unused.
        benchmark::DoNotOptimize(buffer.Pixel(0, 0));
    }
}
void BM_RepaintFullyZoomedOutWithoutOverview(benchmark::State& state) { RepaintWithoutOverview(state, 0); }
BENCHMARK(BM_RepaintFullyZoomedOutWithoutOverview)->Unit(benchmark::kMillisecond);
void BM_RepaintZoomedIn8xWithoutOverview(benchmark::State& state) { RepaintWithoutOverview(state, 8); }
BENCHMARK(BM_RepaintZoomedIn8xWithoutOverview)->Unit(benchmark::kMillisecond);

// The first repaint after an edit: the overview is taken again.
void BM_RepaintFullyZoomedOutAfterAnEdit(benchmark::State& state)
{
    const Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(0);
    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    // The layer is scrolled once; each iteration then invalidates it all, so Render redraws the
    // whole view.
    layer.ScrollTo(view.scrollX, view.scrollY);
    for (auto _ : state) {
        layer.InvalidateAll();
        layer.Render(&set, view.scale);
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
}
BENCHMARK(BM_RepaintFullyZoomedOutAfterAnEdit)->Unit(benchmark::kMillisecond);

// The floor: one colour into the same picture.
void BM_FillOneColour(benchmark::State& state)
{
    KoPixelBuffer buffer;
    buffer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    // The colour changes on each fill, so every iteration writes a new value into all pixels.
    KoColour colour = 0;
    for (auto _ : state) {
        buffer.Fill(buffer.Bounds(), colour++);
        benchmark::DoNotOptimize(buffer.Pixel(0, 0));
    }
}
BENCHMARK(BM_FillOneColour)->Unit(benchmark::kMillisecond);

// One step of a held scroll arrow at the default zoom: the picture moves 24
// pixels and the uncovered strip is drawn, back and forth across the middle.
void ScrollSteps(benchmark::State& state, bool horizontal)
{
    const Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(1);
    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    // Starts 2400 pixels above the view's vertical scroll, clamped at 0, and renders once so that
    // timed steps draw only uncovered strips.
    int x = view.scrollX, y = std::max(view.scrollY - 2400, 0);
    layer.ScrollTo(x, y);
    layer.Render(&set, view.scale);
    int step = 0;
    for (auto _ : state) {
        // The direction flips every 50 steps: steps 0 to 49 add 24 pixels and steps 50 to 99
        // subtract 24, so the position swings over 1200 pixels and returns to its start every 100
        // steps.
        const int delta = (step++ / 50) % 2 ? -24 : 24;
        (horizontal ? x : y) += delta;
        layer.ScrollTo(x, y);
        layer.Render(&set, view.scale);
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
}

void BM_ScrollTime24Pixels(benchmark::State& state) { ScrollSteps(state, true); }
BENCHMARK(BM_ScrollTime24Pixels)->Unit(benchmark::kMillisecond);
void BM_ScrollFrequency24Pixels(benchmark::State& state) { ScrollSteps(state, false); }
BENCHMARK(BM_ScrollFrequency24Pixels)->Unit(benchmark::kMillisecond);

// Each ratio divides the first named run by the second.
KO_BENCH_RATIO("Repaint at the default zoom over a one-colour fill", "BM_RepaintDefaultZoom", "BM_FillOneColour");
KO_BENCH_RATIO("Repaint zoomed in 8x over a one-colour fill", "BM_RepaintZoomedIn8x", "BM_FillOneColour");
KO_BENCH_RATIO("Repaint fully zoomed out over a one-colour fill", "BM_RepaintFullyZoomedOut", "BM_FillOneColour");
KO_BENCH_RATIO("Repaint fully zoomed out without the overview over with it",
               "BM_RepaintFullyZoomedOutWithoutOverview", "BM_RepaintFullyZoomedOut");
KO_BENCH_RATIO("Repaint zoomed in 8x without the overview over with it", "BM_RepaintZoomedIn8xWithoutOverview",
               "BM_RepaintZoomedIn8x");
// The goals are in seconds: 0.1 is 100 ms and 0.016 is 16 ms.
KO_BENCH_TIME_GOAL("Repaint fully zoomed out, over 100 ms (goal < 1)", "BM_RepaintFullyZoomedOut", 0.1);
KO_BENCH_TIME_GOAL("Repaint zoomed in 8x, over 16 ms (goal < 1)", "BM_RepaintZoomedIn8x", 0.016);
KO_BENCH_RATIO("24-pixel time scroll over a one-colour fill", "BM_ScrollTime24Pixels", "BM_FillOneColour");

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
