#include "../model/KoModelFixtures.h"
#include "view/KoRegionSelect.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

Ranges RangesOf(const Ko_Par& partial)
{
    return Ranges(partial.selection.begin(), partial.selection.end());
}

// Partial 0: ten breakpoints at 0.0, 0.1, ... 0.9 s, 1000 Hz plus 10 Hz per
// breakpoint. Partial 1: 0.0 to 0.9 s at 3000 Hz, entirely outside the
// regions below.
class KoRegionSelectTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto a = std::make_unique<Ko_Par>(3, 0);
        for (int k = 0; k < 10; ++k) {
            const float point[3] = {0.1f * float(k), 1000 + 10.0f * float(k), 0.02f};
            a->AppendElem(point, 3);
        }
        a->UpdateStats();
        set.AppendElem(a.release());
        set.AppendElem(MakePartial({{0, 3000, 0.02f}, {0.9f, 3000, 0.02f}}).release());
        set.UpdateTimeSet();
        scale.SetExtent(set.maxTime);
    }
    Ko_Par& P(int i) { return *set.Partial(i); }
    float T(int k) const { return 0.1f * float(k); }
    Ko_ParSet set{0, true};
    KoViewScale scale;
};

TEST_F(KoRegionSelectTest, ModesWithAndWithoutWholePartials)
{
    // Breakpoints 3, 4 and 5 of partial 0 lie in the region.
    const KoRegion region{T(3), T(6), -kInf, 2000};
    struct Case {
        const char* name;
        KoSelectMode mode;
        bool whole;
        Ranges before0, before1;  // the selection the region meets
        Ranges after0, after1;
    };
    const Ranges none, all0{{0, 10}}, all1{{0, 2}};
    const Case cases[] = {
        {"replace", KoSelectMode::kReplace, false, {{8, 10}}, all1, {{3, 6}}, none},
        {"add", KoSelectMode::kAdd, false, {{8, 10}}, all1, {{3, 6}, {8, 10}}, all1},
        {"add joining a run", KoSelectMode::kAdd, false, {{6, 8}}, none, {{3, 8}}, none},
        {"remove", KoSelectMode::kRemove, false, all0, all1, {{0, 3}, {6, 10}}, all1},
        {"replace, whole partials", KoSelectMode::kReplace, true, none, all1, all0, none},
        {"add, whole partials", KoSelectMode::kAdd, true, none, all1, all0, all1},
        {"remove, whole partials", KoSelectMode::kRemove, true, {{0, 2}, {8, 10}}, all1, none, all1},
        // Within keeps the selected breakpoints the region also finds.
        {"within", KoSelectMode::kWithin, false, {{0, 4}, {5, 10}}, all1, {{3, 4}, {5, 6}}, none},
        {"within, whole partials", KoSelectMode::kWithin, true, {{0, 2}, {8, 9}}, all1, {{0, 2}, {8, 9}}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set.SelectNone();
        for (const auto& [a, b] : c.before0)
            P(0).selection.AddRange(a, b);
        for (const auto& [a, b] : c.before1)
            P(1).selection.AddRange(a, b);
        const KoDataBox changed = KoSelectPointsIntersecting(set, scale, region, c.mode, c.whole);
        EXPECT_EQ(RangesOf(P(0)), c.after0);
        EXPECT_EQ(RangesOf(P(1)), c.after1);
        EXPECT_EQ(set.hasSelection, !c.after0.empty() || !c.after1.empty());
        // What changed is redrawn: partial 0 always, partial 1 when replace
        // or within cleared it.
        EXPECT_FALSE(changed.empty);
        const bool clears = c.mode == KoSelectMode::kReplace || c.mode == KoSelectMode::kWithin;
        EXPECT_EQ(changed.f1 >= 3000, clears && !c.before1.empty());
    }
}

TEST_F(KoRegionSelectTest, BoundsAreInclusiveBelowAndExclusiveAbove)
{
    // Times: breakpoint 3 at exactly t0 is in, breakpoint 6 at exactly t1 out.
    KoSelectPointsIntersecting(set, scale, {T(3), T(6), -kInf, kInf}, KoSelectMode::kReplace, false);
    EXPECT_EQ(RangesOf(P(0)), (Ranges{{3, 6}}));
    EXPECT_EQ(RangesOf(P(1)), Ranges());  // its breakpoints lie at 0 and 0.9 s
    EXPECT_FLOAT_EQ(set.selMinTime, T(3));
    EXPECT_FLOAT_EQ(set.selMaxTime, T(5));
    // Frequencies: 1020 Hz is in, 1050 Hz out.
    KoSelectPointsIntersecting(set, scale, {-kInf, kInf, 1020, 1050}, KoSelectMode::kReplace, false);
    EXPECT_EQ(RangesOf(P(0)), (Ranges{{2, 5}}));
    // A partial whose only breakpoint lies exactly on the lower bounds is in.
    set.AppendElem(MakePartial({{0.4f, 2000, 0.02f}}).release());
    KoSelectPointsIntersecting(set, scale, {0.4f, 0.5f, 2000, 2001}, KoSelectMode::kReplace, false);
    EXPECT_EQ(RangesOf(P(2)), (Ranges{{0, 1}}));
    EXPECT_EQ(RangesOf(P(0)), Ranges());
}

TEST_F(KoRegionSelectTest, ARegionThatEnclosesNothingClearsTheSelectionInReplaceMode)
{
    set.SelectAll();
    KoSelectPointsIntersecting(set, scale, {5, 6, 0, 100}, KoSelectMode::kReplace, false);
    EXPECT_FALSE(set.hasSelection);
    EXPECT_FALSE(P(0).HasSelection());
    EXPECT_FALSE(P(1).HasSelection());
    EXPECT_GT(set.selMinTime, set.selMaxTime);
}

TEST_F(KoRegionSelectTest, ALassoSelectsExactlyTheBreakpointsInsideItsPolygon)
{
    // A U around breakpoints 2 to 7 of partial 0 whose notch leaves 4 and 5
    // out: by the odd-even rule they lie outside.
    auto at = [&](float t, float f) { return KoPixelPoint{scale.VirtualXOfTime(t), scale.VirtualYOfFreq(f)}; };
    KoPolygon u;
    u.points = {at(0.15f, 900),  at(0.75f, 900),  at(0.75f, 1200), at(0.55f, 1200),
                at(0.55f, 1000), at(0.35f, 1000), at(0.35f, 1200), at(0.15f, 1200)};
    const KoPixelRect b = u.Bounds();
    KoRegion region{scale.TimeOfVirtualX(b.left - 1), scale.TimeOfVirtualX(b.right + 1),
                    scale.FreqOfVirtualY(b.bottom + 1), scale.FreqOfVirtualY(b.top - 1), &u};
    KoSelectPointsIntersecting(set, scale, region, KoSelectMode::kReplace, false);
    EXPECT_EQ(RangesOf(P(0)), (Ranges{{2, 4}, {6, 8}}));
    EXPECT_EQ(RangesOf(P(1)), Ranges());

    // With Alt the partial is taken whole.
    KoSelectPointsIntersecting(set, scale, region, KoSelectMode::kReplace, true);
    EXPECT_EQ(RangesOf(P(0)), (Ranges{{0, 10}}));
}

TEST(KoPolygonTest, OddEvenRule)
{
    // A five-pointed star drawn in one stroke: its centre is wound twice and
    // so lies outside; the tips are inside.
    KoPolygon star;
    star.points = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    EXPECT_FALSE(star.Contains(50, 50));
    EXPECT_TRUE(star.Contains(50, 15));
    EXPECT_TRUE(star.Contains(15, 38));
    EXPECT_FALSE(star.Contains(0, 0));
    EXPECT_FALSE(star.Contains(50, 95));
    EXPECT_EQ(star.Bounds(), (KoPixelRect{2, 0, 99, 91}));
    // Too few points enclose nothing.
    KoPolygon line;
    line.points = {{0, 0}, {10, 10}};
    EXPECT_FALSE(line.Contains(5, 5));
    EXPECT_FALSE(KoPolygon().Contains(0, 0));
}

TEST(KoBandRectTest, TheTimeAndFrequencyBandsSpanTheView)
{
    int ax = 300, ay = 250;
    EXPECT_EQ(KoBandRect(KoToolModel::kRectSelectTool, 100, 400, ax, ay, 600, 500), (KoPixelRect{100, 250, 300, 400}));
    EXPECT_EQ(KoBandRect(KoToolModel::kTimeSelectTool, 100, 400, ax, ay, 600, 500), (KoPixelRect{100, 0, 300, 500}));
    EXPECT_EQ(ay, 500);
    ax = 300;
    ay = 250;
    EXPECT_EQ(KoBandRect(KoToolModel::kFreqSelectTool, 100, 400, ax, ay, 600, 500), (KoPixelRect{0, 250, 600, 400}));
    EXPECT_EQ(ax, 0);
}

TEST(KoSelectModeTest, ShiftAddsCtrlRemoves)
{
    EXPECT_EQ(KoSelectModeOf(false, false), KoSelectMode::kReplace);
    EXPECT_EQ(KoSelectModeOf(true, false), KoSelectMode::kAdd);
    EXPECT_EQ(KoSelectModeOf(false, true), KoSelectMode::kRemove);
    EXPECT_EQ(KoSelectModeOf(true, true), KoSelectMode::kAdd);
}

}
