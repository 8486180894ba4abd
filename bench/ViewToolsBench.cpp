#include "KoBenchMain.h"
#include "KoFakeViewDocument.h"
#include "KoViewBenchSet.h"

#include "view/KoDataDrag.h"
#include "view/KoHitTest.h"
#include "view/KoPartialRaster.h"
#include "view/KoRegionSelect.h"
#include "view/KoToolModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

// The mouse tools on the dense document: a click's hit test, a rectangle
// selection of a quarter of the breakpoints, and one idle step of a move
// drag of 10,000 selected breakpoints with its repaint.

namespace {

// A press on a breakpoint in the middle of partial `index`: its time,
// frequency and virtual pixel at the default scales.
struct Click {
    float time = 0, freq = 0;
    int x = 0, y = 0;
};

Click ClickOn(const Ko_ParSet& set, const KoViewScale& scale, int32_t index)
{
    const Ko_Par& partial = *set.Partial(index);
    const float* point = partial.Row(partial.PointCount() / 2);
    Click c;
    c.x = scale.VirtualXOfTime(point[kParTime]);
    c.y = scale.VirtualYOfFreq(point[kParFrequency]);
    c.time = scale.TimeOfVirtualX(c.x);
    c.freq = scale.FreqOfVirtualY(c.y);
    return c;
}

// The partial the click aims at: the last one of a slot in the middle of
// the document that is long enough to be drawn, so the test walks the slot.
int32_t ClickedPartial(const Ko_ParSet& set)
{
    const auto& slot = set.timeSet[set.timeSet.size() / 2];
    for (auto it = slot.rbegin(); it != slot.rend(); ++it) {
        if (set.Partial(int32_t(*it))->PointCount() > 40)
            return int32_t(*it);
    }
    return int32_t(slot.back());
}

void HitTest(benchmark::State& state, const Ko_ParSet& set, const Click& click, const KoViewScale& scale)
{
    KoHit hit;
    for (auto _ : state) {
        KoHitTest(set, scale, click.time, click.freq, click.x, click.y, hit);
        benchmark::DoNotOptimize(hit);
    }
    if (hit.partial < 0)
        state.SkipWithError("the click hit nothing");
    state.counters["slot_partials"] = double(set.timeSet[size_t(std::floor(click.time * 8))].size());
}

void BM_ClickHitTest(benchmark::State& state)
{
    const Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(1);
    HitTest(state, set, ClickOn(set, view.scale, ClickedPartial(set)), view.scale);
}
BENCHMARK(BM_ClickHitTest)->Unit(benchmark::kMicrosecond);

// The same click on a document holding only the partials of the clicked
// slot, in the same order: the time must not depend on the others.
void BM_ClickHitTestSlotAlone(benchmark::State& state)
{
    const Ko_ParSet& dense = KoDenseBenchSet();
    const KoBenchViewAt view(1);
    const int32_t target = ClickedPartial(dense);
    const Click click = ClickOn(dense, view.scale, target);
    Ko_ParSet alone(0, false);  // borrows the partials
    for (const uint32_t i : dense.timeSet[size_t(std::floor(click.time * 8))])
        alone.AppendElem(dense.Partial(int32_t(i)));
    alone.minTimeSpan = dense.minTimeSpan;
    alone.UpdateTimeSet();
    HitTest(state, alone, click, view.scale);
}
BENCHMARK(BM_ClickHitTestSlotAlone)->Unit(benchmark::kMicrosecond);

// A quarter of the breakpoints: the middle half of the time, the lower half
// of the (log-uniform) frequencies.
void BM_RectangleSelectQuarter(benchmark::State& state)
{
    Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(1);
    const KoRegion region{set.maxTime * 0.25f, set.maxTime * 0.75f, 0, 40 * std::sqrt(300.0f)};
    for (auto _ : state)
        KoSelectPointsIntersecting(set, view.scale, region, KoSelectMode::kReplace, false);
    int64_t selected = 0, total = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        for (const auto& [first, end] : set.Partial(i)->selection)
            selected += int64_t(end) - int64_t(first);
        total += set.Partial(i)->PointCount();
    }
    state.counters["selected_share"] = double(selected) / double(total);
    set.SelectNone();
}
BENCHMARK(BM_RectangleSelectQuarter)->Unit(benchmark::kMillisecond);

// One idle step of the move tool: 5 pixels right and up, then back, with the
// selection of about 10,000 breakpoints in view (two seconds at 200 to
// 400 Hz) moved through the document's transform and the part of the
// picture it touched drawn again.
void BM_MoveDragStep10k(benchmark::State& state)
{
    Ko_ParSet& set = KoDenseBenchSet();
    const KoBenchViewAt view(1);
    const float middle = view.scale.TimeOfVirtualX(view.scrollX + kKoBenchViewWidth / 2);
    KoSelectPointsIntersecting(set, view.scale, {middle - 1, middle + 1, 200, 400}, KoSelectMode::kReplace, false);
    int64_t selected = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        for (const auto& [first, end] : set.Partial(i)->selection)
            selected += int64_t(end) - int64_t(first);

    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    layer.ScrollTo(view.scrollX, view.scrollY);
    layer.Render(&set, view.scale);
    KoFakeViewDocument document(set);
    KoDataDrag drag(document, set, KoToolModel::kMoveTool, false);
    const KoPixelRect visible{view.scrollX, view.scrollY, view.scrollX + kKoBenchViewWidth,
                              view.scrollY + kKoBenchViewHeight};
    int x = view.scrollX + kKoBenchViewWidth / 2, y = view.scrollY + kKoBenchViewHeight / 2;
    int direction = 1;
    const auto step = [&] {
        const int nx = x + 5 * direction, ny = y - 5 * direction;
        drag.Step(KoMakeDragMove(view.scale, x, y, nx, ny));
        layer.PartialsMoved(set, drag.ChangedPartials(),
                            KoVirtualRectOf(drag.ChangedBox(), view.scale, 4).Intersect(visible));
        layer.Render(&set, view.scale);
        x = nx;
        y = ny;
        direction = -direction;
    };
    step();  // the first step records the undo group
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(layer.Pixels().Pixel(0, 0));
    }
    if (direction < 0)
        step();  // back where it started
    drag.Finish();
    document.Undo();
    set.SelectNone();
    state.counters["selected_breakpoints"] = double(selected);
    state.counters["partials"] = double(drag.ChangedPartials().size());
}
BENCHMARK(BM_MoveDragStep10k)->Unit(benchmark::kMillisecond);

KO_BENCH_RATIO("Click hit test in the dense document over the same slot alone", "BM_ClickHitTest",
               "BM_ClickHitTestSlotAlone");
KO_BENCH_RATIO("Click hit test over a one-colour fill", "BM_ClickHitTest", "BM_FillOneColour");
KO_BENCH_RATIO("Rectangle selection of a quarter of the breakpoints over a one-colour fill",
               "BM_RectangleSelectQuarter", "BM_FillOneColour");
KO_BENCH_RATIO("Move drag step of 10,000 breakpoints with its repaint over a one-colour fill",
               "BM_MoveDragStep10k", "BM_FillOneColour");

}
