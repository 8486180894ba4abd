/*
 * Places a fixed-size view on a partial set for the drawing benchmarks and times full repaints of
 * it.
 */
#include "KoViewBenchSet.h"

#include "KoDenseSet.h"

#include "view/KoPartialRaster.h"

#include <algorithm>
#include <cmath>

Ko_ParSet& KoDenseBenchSet()
{
    return KoDenseSet::Get();
}

KoBenchViewAt::KoBenchViewAt(float zoom) : KoBenchViewAt(KoDenseBenchSet(), zoom) {}

KoBenchViewAt::KoBenchViewAt(const Ko_ParSet& set, float zoom)
{
    scale.SetExtent(set.maxTime);
    if (zoom > 0) {
        scale.mPixelsPerSecond *= zoom;
        scale.mPixelsPerHz *= zoom;
    } else {
        // ZoomXY reports false once it can zoom out no further, so the loop shrinks by 0.8 until
        // it reaches that limit.
        while (scale.ZoomXY(0.8f, 0.8f)) {
        }
    }
    // Centred in time and scrolled to the bottom of the picture; both values are clamped at 0 when
    // the picture is smaller than the view.
    scrollX = std::max(scale.VirtualWidth() / 2 - kKoBenchViewWidth / 2, 0);
    scrollY = std::max(scale.VirtualHeight() - kKoBenchViewHeight, 0);
}

void KoBenchRepaint(benchmark::State& state, const Ko_ParSet& set, const KoBenchViewAt& view)
{
    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    layer.ScrollTo(view.scrollX, view.scrollY);
    // This first render is untimed, so each iteration measures only the repaint that follows
    // RedrawAll.
    layer.Render(&set, view.scale);
    for (auto _ : state) {
        layer.RedrawAll();
        layer.Render(&set, view.scale);
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
}
