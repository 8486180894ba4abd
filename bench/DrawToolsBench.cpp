#include "KoBenchMain.h"
#include "KoFakeViewDocument.h"
#include "KoViewBenchSet.h"

#include "view/KoDrawingDrag.h"
#include "view/KoPartialRaster.h"
#include "view/KoToolModel.h"

#include <benchmark/benchmark.h>

// One idle step of each drawing tool on the dense document, with the
// repaint of what it changed: the stroke of Draw Partial growing by 5
// pixels, Reshape moving a contour 5 pixels up or down, the brush passing 5
// pixels further along a partial. Each must stay well inside a 60 Hz frame
// (16 ms).

namespace {

// The drawn part of the view, and the layer that draws it.
struct Canvas {
    KoBenchViewAt view{1};
    KoPartialLayer layer;
    KoPixelRect visible;

    explicit Canvas(Ko_ParSet& set)
    {
        layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
        layer.ScrollTo(view.scrollX, view.scrollY);
        layer.Render(&set, view.scale);
        visible = {view.scrollX, view.scrollY, view.scrollX + kKoBenchViewWidth, view.scrollY + kKoBenchViewHeight};
    }

    void Repaint(Ko_ParSet& set, const KoDrawingDrag& drag)
    {
        layer.PartialsMoved(set, drag.ChangedPartials(),
                            KoVirtualRectOf(drag.ChangedBox(), view.scale, 4).Intersect(visible));
        layer.Render(&set, view.scale);
    }
};

// A breakpoint in the middle of the view: of the longest partial of the
// slot there.
void PointInView(const Ko_ParSet& set, const KoBenchViewAt& view, int& x, int& y)
{
    const float middle = view.scale.TimeOfVirtualX(view.scrollX + kKoBenchViewWidth / 2);
    const auto& slot = set.timeSet[size_t(middle * set.timeSlotsPerSecond)];
    int32_t longest = int32_t(slot.front());
    for (const uint32_t i : slot) {
        const Ko_Par& p = *set.Partial(int32_t(i));
        const int y0 = view.scale.VirtualYOfFreq(p.Row(p.PointCount() / 2)[kParFrequency]);
        if (p.PointCount() > set.Partial(longest)->PointCount() && y0 > view.scrollY && y0 < view.scrollY + kKoBenchViewHeight)
            longest = int32_t(i);
    }
    const Ko_Par& partial = *set.Partial(longest);
    const float* point = partial.Row(partial.PointCount() / 2);
    x = view.scale.VirtualXOfTime(point[kParTime]);
    y = view.scale.VirtualYOfFreq(point[kParFrequency]);
}

// Presses `tool` at (x, y), then steps by `next` (which moves x and y) for
// every iteration, each with its repaint; undone at the end.
template <typename Next>
void DrawingSteps(benchmark::State& state, int tool, int x, int y, const KoDrawSettings& settings, Next next)
{
    Ko_ParSet& set = KoDenseBenchSet();
    Canvas canvas(set);
    KoFakeViewDocument document(set);
    auto drag = KoDrawingDrag::Press(tool, document, set, canvas.view.scale, x, y, settings, KoDrawModifier::kNone);
    if (!drag) {
        state.SkipWithError("the press took nothing");
        return;
    }
    int64_t changed = 0;
    const auto step = [&] {
        next(x, y);
        changed += drag->Step(canvas.view.scale, x, y);
        canvas.Repaint(set, *drag);
    };
    step();  // the first step records the undo group
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(canvas.layer.Pixels().Pixel(0, 0));
    }
    drag->Finish();
    document.Undo();
    state.counters["changing_steps"] = double(changed) / double(state.iterations() + 1);
}

void BM_DrawPartialStep(benchmark::State& state)
{
    const KoBenchViewAt view(1);
    const int x = view.scrollX + 100, y = view.scrollY + kKoBenchViewHeight / 2;
    int direction = 1;
    DrawingSteps(state, KoToolModel::kDrawTool, x, y, KoDrawSettings{}, [&](int& mx, int& my) {
        mx += 5;
        my -= 5 * direction;
        direction = -direction;
    });
}
BENCHMARK(BM_DrawPartialStep)->Unit(benchmark::kMillisecond);

// The same, pressed on a breakpoint in the middle of the view.
template <typename Next>
void StepsOnAPartial(benchmark::State& state, int tool, const KoDrawSettings& settings, Next next)
{
    const KoBenchViewAt view(1);
    int x = 0, y = 0;
    PointInView(KoDenseBenchSet(), view, x, y);
    DrawingSteps(state, tool, x, y, settings, next);
}

void BM_ReshapeStep(benchmark::State& state)
{
    int direction = 1;
    StepsOnAPartial(state, KoToolModel::kReshapeTool, KoDrawSettings{}, [&](int&, int& y) {
        y -= 5 * direction;
        direction = -direction;
    });
}
BENCHMARK(BM_ReshapeStep)->Unit(benchmark::kMillisecond);

void BM_AmplitudeBrushStep(benchmark::State& state)
{
    KoDrawSettings settings;
    settings.brushStepDb = 0.001f;  // many passes stay near the original levels
    int direction = 1;
    StepsOnAPartial(state, KoToolModel::kBrushTool, settings, [&](int& x, int&) {
        x += 5 * direction;
        direction = -direction;
    });
}
BENCHMARK(BM_AmplitudeBrushStep)->Unit(benchmark::kMillisecond);

KO_BENCH_RATIO("Draw Partial step with its repaint over a one-colour fill", "BM_DrawPartialStep", "BM_FillOneColour");
KO_BENCH_RATIO("Reshape step with its repaint over a one-colour fill", "BM_ReshapeStep", "BM_FillOneColour");
KO_BENCH_RATIO("Amplitude Brush step with its repaint over a one-colour fill", "BM_AmplitudeBrushStep",
               "BM_FillOneColour");

}
