#include "../model/KoModelFixtures.h"
#include "view/KoDragLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(KoAutoScrollTest, StepsAsFarAsTheMouseIsOutsideClampedToTheCanvas)
{
    // A 600 x 400 view on a 2000 x 5000 canvas.
    struct Case {
        int x, y, scrollX, scrollY;
        int dx, dy;
    };
    const Case cases[] = {
        {630, 100, 500, 1000, 30, 0},     // 30 px right of the view: 30 px per step
        {300, 200, 500, 1000, 0, 0},      // inside
        {600, 400, 500, 1000, 0, 0},      // on the far edges: still inside
        {630, 100, 1390, 1000, 10, 0},    // clamped at the right end
        {630, 100, 1400, 1000, 0, 0},     // at the end already
        {-30, 100, 10, 1000, -10, 0},     // clamped at the left end
        {-30, -50, 500, 1000, -30, -50},  // up and left
        {100, 450, 500, 4580, 0, 20},     // clamped at the bottom
    };
    for (const Case& c : cases) {
        const KoScrollStep step = KoAutoScroll(c.x, c.y, c.scrollX, c.scrollY, 600, 400, 2000, 5000);
        EXPECT_EQ(step.dx, c.dx) << c.x << "," << c.y << " at " << c.scrollX << "," << c.scrollY;
        EXPECT_EQ(step.dy, c.dy) << c.x << "," << c.y << " at " << c.scrollX << "," << c.scrollY;
    }
    // A canvas smaller than the view never scrolls.
    EXPECT_FALSE(KoAutoScroll(700, -20, 0, 0, 600, 400, 300, 200).Any());
}

TEST(KoStretchFactorTest, ScalesTheDistanceFromTheSelectionStart)
{
    // 10 pixels right at 100 px/s, the previous mouse time 1 s after the
    // selection start: 1.1.
    const float halfPixel = 0.005f;  // seconds, at 100 px/s
    EXPECT_FLOAT_EQ(KoStretchFactor(3.0f, 3.1f, 2.0f, halfPixel), 1.1f);
    EXPECT_FLOAT_EQ(KoStretchFactor(3.0f, 2.9f, 2.0f, halfPixel), 0.9f);
    // A drag starting exactly at the selection's start divides by zero, one
    // that crosses it gives a negative factor: both skipped.
    EXPECT_EQ(KoStretchFactor(2.0f, 2.1f, 2.0f, halfPixel), 0);
    EXPECT_EQ(KoStretchFactor(2.0f, 2.0f, 2.0f, halfPixel), 0);
    EXPECT_EQ(KoStretchFactor(3.0f, 1.5f, 2.0f, halfPixel), 0);
    EXPECT_EQ(KoStretchFactor(3.0f, std::numeric_limits<float>::infinity(), 2.0f, halfPixel), 0);
    // Within float rounding of the start one pixel gave a factor of about
    // 84,000; anything under half a pixel away is skipped, half a pixel or
    // more is not.
    EXPECT_EQ(KoStretchFactor(std::nextafter(2.0f, 3.0f), 2.01f, 2.0f, halfPixel), 0);
    EXPECT_EQ(KoStretchFactor(2.004f, 2.014f, 2.0f, halfPixel), 0);
    EXPECT_GT(KoStretchFactor(2.006f, 2.016f, 2.0f, halfPixel), 0);
}

TEST(KoTransposeRatioTest, RatioOfTheFrequenciesOrSkipped)
{
    EXPECT_FLOAT_EQ(KoTransposeRatio(1000, 1100), 1.1f);
    EXPECT_EQ(KoTransposeRatio(0, 100), 0);     // from the bottom edge
    EXPECT_EQ(KoTransposeRatio(100, -10), 0);   // below the canvas
    EXPECT_EQ(KoTransposeRatio(0, 0), 0);
    // Further down below 0 Hz: the ratio of two negative frequencies would
    // transpose upwards.
    EXPECT_EQ(KoTransposeRatio(-10, -20), 0);
}

TEST(KoResortPointTest, TheMovedBreakpointFindsItsPlaceAndTheSelectionFollows)
{
    struct Case {
        const char* name;
        int moved;
        float newTime;
        int expectedIndex;
        std::vector<float> times;
    };
    // Breakpoints at 0, 1, 2, 3, 4 s.
    const Case cases[] = {
        {"stays between its neighbours", 2, 2.5f, 2, {0, 1, 2.5f, 3, 4}},
        {"past its right neighbour", 1, 2.5f, 2, {0, 2, 2.5f, 3, 4}},
        {"past its left neighbour", 3, 0.5f, 1, {0, 0.5f, 1, 2, 4}},
        {"to the end", 0, 9, 4, {1, 2, 3, 4, 9}},
        {"to the start", 4, -1, 0, {-1, 0, 1, 2, 3}},
        {"onto its neighbour's time", 1, 2, 1, {0, 2, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto partial = MakePartial({{0, 100, 0.1f}, {1, 101, 0.1f}, {2, 102, 0.1f}, {3, 103, 0.1f}, {4, 104, 0.1f}});
        partial->selection.AddRange(uint32_t(c.moved), uint32_t(c.moved) + 1);  // only the moved one
        partial->Row(c.moved)[kParTime] = c.newTime;
        const int32_t index = KoResortPoint(*partial, c.moved);
        EXPECT_EQ(index, c.expectedIndex);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(partial->Time(k), c.times[size_t(k)]) << k;
        EXPECT_EQ(partial->Row(index)[kParFrequency], 100 + c.moved);  // the whole breakpoint moved
        EXPECT_EQ(partial->selection.size(), 1u);
        EXPECT_TRUE(partial->selection.contains(uint32_t(index)));
    }
}

TEST(KoResortPointTest, TheOtherBreakpointsKeepTheirSelection)
{
    auto partial = MakePartial({{0, 100, 0.1f}, {1, 101, 0.1f}, {2, 102, 0.1f}, {3, 103, 0.1f}, {4, 104, 0.1f}});
    partial->selection.AddRange(2, 5);  // 2, 3, 4 selected; 0 moves behind 3
    partial->Row(0)[kParTime] = 3.5f;
    EXPECT_EQ(KoResortPoint(*partial, 0), 3);
    // Now 1, 2, 3, 3.5 (moved), 4: the old 2 and 3 (at 1 and 2) and 4 stay selected.
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(Ranges(partial->selection.begin(), partial->selection.end()), (Ranges{{1, 3}, {4, 5}}));
}

TEST(KoScrubTest, PitchAndTimeAreClamped)
{
    EXPECT_FLOAT_EQ(KoScrubPitch(0, 400), 4);
    EXPECT_FLOAT_EQ(KoScrubPitch(200, 400), 1);
    EXPECT_FLOAT_EQ(KoScrubPitch(400, 400), 0.25f);
    EXPECT_FLOAT_EQ(KoScrubPitch(-300, 400), 4);
    EXPECT_FLOAT_EQ(KoScrubPitch(900, 400), 0.25f);
    EXPECT_FLOAT_EQ(KoScrubPitch(10, 0), 1);
    EXPECT_FLOAT_EQ(KoScrubTime(-1, 0, 10), 0);
    EXPECT_FLOAT_EQ(KoScrubTime(4, 0, 10), 4);
    EXPECT_FLOAT_EQ(KoScrubTime(12, 0, 10), 10);
}

}
