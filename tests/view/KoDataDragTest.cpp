#include "../model/KoModelFixtures.h"
#include "KoDragExpectations.h"
#include "KoFakeViewDocument.h"
#include "KoSetInvariants.h"
#include "model/KoParSetEdit.h"
#include "view/KoDataDrag.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Partial 0: 1.0 to 1.4 s at 1000 Hz, all selected. Partial 1: 1.0 to 1.4 s
// at 2000 Hz, breakpoints 1 to 3 selected. Partial 2: 3.0 to 3.4 s at 500 Hz,
// unselected, after the selection. Dragged at the default scales (200 px/s,
// 0.25 px/Hz) in pixel steps, as the view does.
class KoDataDragTest : public testing::Test {
protected:
    void SetUp() override
    {
        set.AppendElem(MakeRamp(5, 1.0f, 0.1f, 1000).release());
        set.AppendElem(MakeRamp(5, 1.0f, 0.1f, 2000).release());
        set.AppendElem(MakeRamp(5, 3.0f, 0.1f, 500).release());
        set.Partial(0)->selection.AddRange(0, 5);
        set.Partial(1)->selection.AddRange(1, 4);
        set.minTimeSpan = 0.1f;
        set.UpdateTimeSet();
        set.hasSelection = true;
        set.selMinTime = 1.0f;
        set.selMaxTime = set.Partial(0)->Time(4);
        scale.SetExtent(set.maxTime);
    }
    // Drags from virtual (x, y) through each of `path` (pixel offsets from
    // the start), one step per point; returns how many steps changed data.
    int Drag(KoDataDrag& drag, int x, int y, const std::vector<std::pair<int, int>>& path)
    {
        int changed = 0;
        int px = x, py = y;
        for (const auto& [dx, dy] : path) {
            const int vx = x + dx, vy = y + dy;
            changed += drag.Step(KoMakeDragMove(scale, px, py, vx, vy));
            px = vx;
            py = vy;
        }
        return changed;
    }
    // The drag, closed, is one undo step back to `before`, and its redo
    // brings the set back to what it is now.
    void ExpectOneUndoStep(const SetSnapshot& before)
    {
        EXPECT_FALSE(document.UndoManager()->IsRecording());
        const SetSnapshot after = Snapshot(set);
        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(Snapshot(set), before);
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(Snapshot(set), after);
    }
    static void ExpectNear(const SetSnapshot& actual, const SetSnapshot& expected)
    {
        ASSERT_EQ(actual.partials.size(), expected.partials.size());
        for (size_t p = 0; p < actual.partials.size(); ++p) {
            const auto& a = actual.partials[p].points;
            const auto& e = expected.partials[p].points;
            ASSERT_EQ(a.size(), e.size()) << "partial " << p;
            for (size_t k = 0; k < a.size(); ++k)
                EXPECT_NEAR(a[k], e[k], 1e-3f * std::max(1.0f, std::fabs(e[k]))) << "partial " << p << " value " << k;
        }
    }
    Ko_ParSet set{0, true};
    KoViewScale scale;
    KoFakeViewDocument document{set};
};

TEST_F(KoDataDragTest, EachToolChangesTheDataAsItsTransformWouldAndOneUndoRestoresIt)
{
    // 60 px right and 40 px up in three steps, starting 1.2 s after time 0
    // at 1000 Hz: 0.3 s later and 160 Hz higher in all.
    const std::vector<std::pair<int, int>> path = {{20, -10}, {45, -25}, {60, -40}};
    const int x = scale.VirtualXOfTime(1.2f), y = scale.VirtualYOfFreq(1000);
    KoDragTotals totals;
    totals.dt = 60 / scale.mPixelsPerSecond;
    totals.df = 40 / scale.mPixelsPerHz;
    totals.ratio = scale.FreqOfVirtualY(y - 40) / scale.FreqOfVirtualY(y);
    totals.stretch = (scale.TimeOfVirtualX(x + 60) - 1.0f) / (scale.TimeOfVirtualX(x) - 1.0f);
    for (const int tool : kKoDataDragTools) {
        SCOPED_TRACE(tool);
        const SetSnapshot before = Snapshot(set);
        Ko_ParSet expected(0, true);
        expected.CopyFrom(set, false, true, false, 0, false);
        for (int32_t i = 0; i < 3; ++i) {
            expected.Partial(i)->selection = set.Partial(i)->selection;
            if (expected.Partial(i)->HasSelection())
                KoApplyExpectedDrag(tool, totals, *expected.Partial(i));
        }

        KoDataDrag drag(document, set, tool, false);
        EXPECT_EQ(Drag(drag, x, y, path), 3);
        drag.Finish();
        EXPECT_TRUE(KoSetInvariantsHold(set)) << "after the release";
        ExpectNear(Snapshot(set), Snapshot(expected));
        ExpectOneUndoStep(before);
        ASSERT_TRUE(document.Undo());
    }
}

TEST_F(KoDataDragTest, WhatAStepChangedCoversThePartialsBeforeAndAfter)
{
    KoDataDrag drag(document, set, KoToolModel::kMoveTool, false);
    const int x = scale.VirtualXOfTime(1.2f), y = scale.VirtualYOfFreq(1000);
    ASSERT_EQ(Drag(drag, x, y, {{100, 0}}), 1);  // 0.5 s later
    EXPECT_EQ(drag.ChangedPartials(), (std::vector<uint32_t>{0, 1}));
    EXPECT_FALSE(drag.ChangedAll());
    const KoDataBox& box = drag.ChangedBox();
    EXPECT_FLOAT_EQ(box.t0, 1.0f);
    EXPECT_NEAR(box.t1, 1.9f, 1e-5f);
    EXPECT_FLOAT_EQ(box.f0, 1000);
    EXPECT_FLOAT_EQ(box.f1, 2004);
    drag.Finish();
}

TEST_F(KoDataDragTest, ARipplingStretchMovesWhatFollowsAndUndoRestoresThatToo)
{
    const SetSnapshot before = Snapshot(set);
    KoDataDrag drag(document, set, KoToolModel::kTimeStretchTool, true);
    EXPECT_TRUE(drag.ChangedAll());
    const int x = scale.VirtualXOfTime(1.2f), y = scale.VirtualYOfFreq(1000);
    ASSERT_EQ(Drag(drag, x, y, {{20, 0}, {40, 0}}), 2);  // the selection's end 2x farther from its start
    drag.Finish();
    EXPECT_NEAR(set.Partial(0)->Time(4), 1.8f, 1e-4f);
    EXPECT_NEAR(set.Partial(2)->startTime, 3.4f, 1e-4f);  // moved along with the end
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Snapshot(set), before);
}

// A shrinking ripple stretch brings partials that started after the
// selection's first end into its wake; each is recorded before the first
// step that moves it, so one undo restores the state before the press.
TEST_F(KoDataDragTest, AShrinkingRipplingStretchUndoesToTheStateBeforeThePress)
{
    set.AppendElem(MakeRamp(3, 1.3f, 0.02f, 700).release());  // after the selection once it shrinks
    set.UpdateTimeSet();
    KoEdit::FinishDrag(set);
    const SetSnapshot before = Snapshot(set);
    KoDataDrag drag(document, set, KoToolModel::kTimeStretchTool, true);
    const int x = scale.VirtualXOfTime(1.4f), y = scale.VirtualYOfFreq(1000);
    ASSERT_GT(Drag(drag, x, y, {{-20, 0}, {-40, 0}, {-60, 0}}), 0);
    drag.Finish();
    EXPECT_TRUE(KoSetInvariantsHold(set));
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_TRUE(KoSetInvariantsHold(set));
}

TEST_F(KoDataDragTest, AStretchFromTheSelectionsStartSkipsTheStepsItCannotScale)
{
    const SetSnapshot before = Snapshot(set);
    KoDataDrag drag(document, set, KoToolModel::kTimeStretchTool, false);
    const int x = scale.VirtualXOfTime(1.0f), y = scale.VirtualYOfFreq(1000);
    // From the start itself: a division by zero; then across to before it:
    // a negative factor. Neither changes anything.
    EXPECT_EQ(Drag(drag, x, y, {{10, 0}}), 0);
    EXPECT_EQ(Drag(drag, x + 10, y, {{-20, 0}}), 0);
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_EQ(Drag(drag, x + 20, y, {{40, 0}}), 1);  // 0.1 s after the start to 0.3 s: 3x
    drag.Finish();
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        for (float v : PointsOf(*set.Partial(i)))
            EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(set.Partial(0)->Time(4), 2.2f, 1e-4f);
}

TEST_F(KoDataDragTest, WithoutASelectionNothingChangesAndNothingIsRecorded)
{
    set.SelectNone();
    KoDataDrag drag(document, set, KoToolModel::kMoveTool, false);
    EXPECT_EQ(Drag(drag, 200, 4750, {{10, 10}}), 0);
    drag.Finish();
    EXPECT_EQ(document.UndoManager()->GroupCount(), 0u);
}

TEST_F(KoDataDragTest, ADraggedBreakpointStaysInTimeOrderAtEveryStepAndUndoesAsOne)
{
    set.SelectNone();
    const SetSnapshot before = Snapshot(set);
    const Ko_Par& partial = *set.Partial(0);
    KoDataDrag drag(document, set, KoGrabbedPoint{0, 1});
    const int x = scale.VirtualXOfTime(partial.Time(1)), y = scale.VirtualYOfFreq(1001);
    // Right past breakpoints 2 and 3 (20 px apart), 100 Hz up, one step at a time.
    const std::vector<std::pair<int, int>> path = {{15, -5}, {30, -10}, {45, -15}, {50, -25}};
    const int32_t expectedIndex[] = {1, 2, 3, 3};
    for (size_t s = 0; s < path.size(); ++s) {
        const int from = s == 0 ? 0 : path[s - 1].first, fromY = s == 0 ? 0 : path[s - 1].second;
        ASSERT_EQ(Drag(drag, x + from, y + fromY, {{path[s].first - from, path[s].second - fromY}}), 1);
        EXPECT_EQ(drag.Point(), expectedIndex[s]) << "step " << s;
        for (int32_t k = 1; k < partial.PointCount(); ++k)
            EXPECT_LE(partial.Time(k - 1), partial.Time(k)) << "step " << s;
        EXPECT_EQ(partial.startTime, partial.Time(0));
        EXPECT_EQ(partial.maxFreq, partial.Row(drag.Point())[kParFrequency]);
    }
    EXPECT_NEAR(partial.Time(3), 1.35f, 1e-5f);
    EXPECT_NEAR(partial.Row(3)[kParFrequency], 1101, 1e-2f);
    drag.Finish();
    ExpectOneUndoStep(before);
}

TEST_F(KoDataDragTest, AbandoningADragClosesItsUndoGroup)
{
    KoDataDrag drag(document, set, KoToolModel::kFreqShiftTool, false);
    Drag(drag, 240, 4750, {{0, -10}});
    EXPECT_TRUE(document.UndoManager()->IsRecording());
    drag.Abandon();
    EXPECT_FALSE(document.UndoManager()->IsRecording());
}

}
