#include "../model/KoModelFixtures.h"
#include "view/KoHitTest.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Two flat partials of 51 breakpoints 10 ms apart from 0.5 s: partial 0 at
// 1000 Hz, partial 1 (selected) at 5000 Hz. At 200 px/s the view draws every
// fifth breakpoint; at 1000 px/s every one, with dots.
class KoHitTestTest : public testing::Test {
protected:
    void SetUp() override
    {
        set.AppendElem(Flat(1000).release());
        set.AppendElem(Flat(5000).release());
        set.minTimeSpan = 0.01f;
        set.UpdateTimeSet();
        SelectPartialOne();
        scale.SetExtent(set.maxTime);
    }
    static std::unique_ptr<Ko_Par> Flat(float f)
    {
        auto partial = std::make_unique<Ko_Par>(3, 0);
        for (int k = 0; k <= 50; ++k) {
            const float point[3] = {0.5f + 0.01f * float(k), f, 0.02f};
            partial->AppendElem(point, 3);
        }
        partial->UpdateStats();
        return partial;
    }
    void SelectPartialOne()
    {
        set.SelectNone();
        set.Partial(1)->selection.AddRange(0, 51);
        set.hasSelection = true;
    }
    // Hit test at the virtual pixel of (time, freq), moved by (dx, dy) pixels.
    KoHitStatus Press(float time, float freq, int dx, int dy, KoHit& hit) const
    {
        const int x = scale.VirtualXOfTime(time) + dx;
        const int y = scale.VirtualYOfFreq(freq) + dy;
        return KoHitTest(set, scale, scale.TimeOfVirtualX(x), scale.FreqOfVirtualY(y), x, y, hit);
    }
    Ko_ParSet set{0, true};
    KoViewScale scale;
};

TEST_F(KoHitTestTest, PressesOnBreakpointsAndLinesAtEachStride)
{
    struct Case {
        const char* name;
        float pixelsPerSecond;
        float time;  // seconds, on partial 0
        int dy;      // pixels off the line
        int32_t partial, point;
        bool onBreakpoint, pointsShown;
        // What the click selection leaves selected (partial 1 was).
        bool selected0, selected1;
    };
    const Case cases[] = {
        {"on a breakpoint at stride 1 grabs it", 1000, 0.6f, 0, 0, 10, true, true, false, false},
        {"the same press at stride 5 selects the partial", 200, 0.6f, 0, 0, 10, true, false, true, false},
        {"3 pixels from a line selects the partial", 200, 0.625f, -3, 0, 10, false, false, true, false},
        {"5 pixels from every line selects nothing", 200, 0.625f, -5, -1, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectPartialOne();
        scale.mPixelsPerSecond = c.pixelsPerSecond;
        KoHit hit;
        ASSERT_EQ(Press(c.time, 1000, 0, c.dy, hit), KoHitStatus::kTested);
        EXPECT_EQ(hit.partial, c.partial);
        EXPECT_EQ(hit.point, c.point);
        EXPECT_EQ(hit.onBreakpoint, c.onBreakpoint);
        EXPECT_EQ(hit.pointsShown, c.pointsShown);

        const bool grabbed = hit.onBreakpoint && hit.pointsShown;
        KoApplyClickSelection(set, hit.partial, grabbed, false);
        EXPECT_EQ(set.Partial(0)->HasSelection(), c.selected0);
        EXPECT_EQ(set.Partial(1)->HasSelection(), c.selected1);
        EXPECT_EQ(set.hasSelection, c.selected0);
        if (c.selected0) {
            EXPECT_EQ(set.selMinTime, set.Partial(0)->startTime);
            EXPECT_EQ(set.selMaxTime, set.Partial(0)->endTime);
        } else {
            EXPECT_GT(set.selMinTime, set.selMaxTime);  // an empty range
        }
    }
}

TEST_F(KoHitTestTest, TimesOutsideTheIndexAreRefusedBeforeAnySlotIsTaken)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float time : {-0.1f, -1e-6f, 1.125f, 1e30f, inf, -inf, nan}) {
        KoHit hit;
        EXPECT_EQ(KoHitTest(set, scale, time, 1000, 0, 4750, hit), KoHitStatus::kOutOfRange) << time;
        EXPECT_EQ(hit.partial, -1);
    }
    KoHit hit;
    EXPECT_EQ(KoHitTest(set, scale, 1.124f, 1000, scale.VirtualXOfTime(1.0f), 4750, hit), KoHitStatus::kTested);

    Ko_ParSet empty(0, true);
    EXPECT_EQ(KoHitTest(empty, scale, 0.6f, 1000, 120, 4750, hit), KoHitStatus::kNoData);
}

TEST_F(KoHitTestTest, OnlyTheSlotsPartialsAreTestedAndTheFirstHitWins)
{
    // A copy of partial 0 later in the set: the earlier one is hit.
    set.AppendElem(Flat(1000).release());
    // An index the set does not have, in the slot: skipped, not read.
    set.UpdateTimeSet();
    set.timeSet[5].push_back(99);  // the slot of 0.625 s
    KoHit hit;
    ASSERT_EQ(Press(0.625f, 1000, 0, 0, hit), KoHitStatus::kTested);
    EXPECT_EQ(hit.partial, 0);

    // A partial missing from the slot is never hit.
    for (auto& slot : set.timeSet)
        slot.erase(std::remove(slot.begin(), slot.end(), 0u), slot.end());
    ASSERT_EQ(Press(0.625f, 1000, 0, 0, hit), KoHitStatus::kTested);
    EXPECT_EQ(hit.partial, 2);
}

TEST_F(KoHitTestTest, PartialsTheStrideLeavesUndrawnCannotBeHit)
{
    set.AppendElem(MakeRamp(6, 0.5f, 0.01f, 3000).release());  // 6 breakpoints: not drawn at stride 5
    set.UpdateTimeSet();
    KoHit hit;
    ASSERT_EQ(Press(0.52f, 3002, 0, 0, hit), KoHitStatus::kTested);
    EXPECT_EQ(hit.partial, -1);
    scale.mPixelsPerSecond = 1000;
    ASSERT_EQ(Press(0.52f, 3002, 0, 0, hit), KoHitStatus::kTested);
    EXPECT_EQ(hit.partial, 2);
    EXPECT_EQ(hit.point, 2);
}

TEST_F(KoHitTestTest, ShiftTogglesTheHitPartialAndKeepsTheRest)
{
    // Adds partial 0: both selected, bounds over both.
    KoApplyClickSelection(set, 0, false, true);
    EXPECT_TRUE(set.Partial(0)->HasSelection());
    EXPECT_TRUE(set.Partial(1)->HasSelection());
    EXPECT_TRUE(set.hasSelection);
    EXPECT_FLOAT_EQ(set.selMinTime, 0.5f);
    EXPECT_FLOAT_EQ(set.selMaxTime, 1.0f);

    // Toggles partial 1 off, then partial 0: nothing left.
    KoDataBox changed = KoApplyClickSelection(set, 1, false, true);
    EXPECT_FALSE(set.Partial(1)->HasSelection());
    EXPECT_FALSE(changed.empty);
    EXPECT_EQ(changed.f0, 5000);
    KoApplyClickSelection(set, 0, false, true);
    EXPECT_FALSE(set.hasSelection);

    // With Shift, a miss or a grabbed breakpoint changes nothing.
    KoApplyClickSelection(set, 0, false, true);
    changed = KoApplyClickSelection(set, -1, false, true);
    EXPECT_TRUE(changed.empty);
    changed = KoApplyClickSelection(set, 0, true, true);
    EXPECT_TRUE(changed.empty);
    EXPECT_TRUE(set.Partial(0)->HasSelection());
    EXPECT_TRUE(set.hasSelection);
}

}
