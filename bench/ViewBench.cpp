#include "KoBenchMain.h"
#include "KoDenseSet.h"

#include "model/Ko_ParSet.h"
#include "view/KoPartialRaster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 800;

const Ko_ParSet& DenseSet() { return KoDenseSet::Get(); }

// The scales zoomed by `zoom` on both axes (0: zoomed out as far as the
// zoom goes), and a view at the middle of the document on its lowest
// frequencies.
struct ViewAt {
    KoViewScale scale;
    int scrollX = 0;
    int scrollY = 0;

    explicit ViewAt(float zoom)
    {
        scale.SetExtent(DenseSet().maxTime);
        if (zoom > 0) {
            scale.mPixelsPerSecond *= zoom;
            scale.mPixelsPerHz *= zoom;
        } else {
            while (scale.ZoomXY(0.8f, 0.8f)) {
            }
        }
        scrollX = std::max(scale.VirtualWidth() / 2 - kViewWidth / 2, 0);
        scrollY = std::max(scale.VirtualHeight() - kViewHeight, 0);
    }
};

void Repaint(benchmark::State& state, float zoom)
{
    const Ko_ParSet& set = DenseSet();
    const ViewAt view(zoom);
    KoPartialLayer layer;
    layer.Resize(kViewWidth, kViewHeight);
    layer.ScrollTo(view.scrollX, view.scrollY);
    for (auto _ : state) {
        layer.InvalidateAll();
        layer.Render(&set, view.scale);
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
    bool showPoints = false;
    state.counters["stride"] = view.scale.GetDrawStride(set.minTimeSpan, showPoints);
    state.counters["px_per_s"] = view.scale.mPixelsPerSecond;
}

void BM_RepaintDefaultZoom(benchmark::State& state) { Repaint(state, 1); }
BENCHMARK(BM_RepaintDefaultZoom)->Unit(benchmark::kMillisecond);
void BM_RepaintZoomedIn8x(benchmark::State& state) { Repaint(state, 8); }
BENCHMARK(BM_RepaintZoomedIn8x)->Unit(benchmark::kMillisecond);
void BM_RepaintFullyZoomedOut(benchmark::State& state) { Repaint(state, 0); }
BENCHMARK(BM_RepaintFullyZoomedOut)->Unit(benchmark::kMillisecond);

// The floor: one colour into the same picture.
void BM_FillOneColour(benchmark::State& state)
{
    KoPixelBuffer buffer;
    buffer.Resize(kViewWidth, kViewHeight);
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
    const Ko_ParSet& set = DenseSet();
    const ViewAt view(1);
    KoPartialLayer layer;
    layer.Resize(kViewWidth, kViewHeight);
    int x = view.scrollX, y = std::max(view.scrollY - 2400, 0);
    layer.ScrollTo(x, y);
    layer.Render(&set, view.scale);
    int step = 0;
    for (auto _ : state) {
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

KO_BENCH_RATIO("Repaint at the default zoom over a one-colour fill", "BM_RepaintDefaultZoom", "BM_FillOneColour");
KO_BENCH_RATIO("Repaint zoomed in 8x over a one-colour fill", "BM_RepaintZoomedIn8x", "BM_FillOneColour");
KO_BENCH_RATIO("Repaint fully zoomed out over a one-colour fill", "BM_RepaintFullyZoomedOut", "BM_FillOneColour");
KO_BENCH_RATIO("24-pixel time scroll over a one-colour fill", "BM_ScrollTime24Pixels", "BM_FillOneColour");

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
