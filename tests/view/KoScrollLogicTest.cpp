/*
 * These tests check the scrolling arithmetic without any window. One part is the line-scroll
 * acceleration, which grows the step with how long events keep arriving and widens the allowed gap
 * between them as a run ages. The others are the scroll-bar adjustment when the canvas or view
 * size changes, and the line and page targets and deltas clamped to the canvas.
 */
#include "view/KoScrollLogic.h"

#include <gtest/gtest.h>

namespace {

TEST(KoLineScroll, HeldDownItAcceleratesFrom24PixelsToAPageInTenSeconds)
{
    KoLineScrollAcceleration scroll;
    const int page = 1000;
    uint64_t now = 100000;
    int previous = 0;
    std::vector<int> steps;
    // This sends 221 events, 50 ms apart.
    for (int i = 0; i <= 220; ++i, now += 50) {  // an event every 50 ms for 11 s
        const int step = scroll.Step(now, page);
        EXPECT_GE(step, previous) << "event " << i;
        previous = step;
        steps.push_back(step);
    }
    // The first event only records its time and takes the plain 24-pixel step.
    EXPECT_EQ(steps[0], 24);
    EXPECT_EQ(steps[1], 24);                     // the run starts here
    // Event 101 comes 5000 ms after the run began, which is half of ten seconds. That adds half of
    // page minus 24, 976, to 24, giving 512.
    EXPECT_EQ(steps[101], int(0.5 * 976 + 24));  // 5 s into the run
    EXPECT_LT(steps[200], page);                 // 9.95 s
    // By 10.05 s the step has reached a full page and stays there.
    EXPECT_EQ(steps[202], page);                 // 10.05 s
    // After a long hold the allowed gap has grown to its 300 ms limit.
    EXPECT_EQ(scroll.difftolerance, 300u);
}

TEST(KoLineScroll, APauseLongerThanTheToleranceStartsAgain)
{
    KoLineScrollAcceleration scroll;
    uint64_t last = 5000;
    scroll.Step(last, 500);
    for (int i = 0; i < 9; ++i)
        scroll.Step(last += 50, 500);  // the run starts at 5050 and is 400 ms old
    EXPECT_EQ(scroll.difftolerance, 132u);  // 100 + 0.08 * 400 ms
    // The gap of 130 ms is within the tolerance. The run is 530 ms old, so the step is 24 plus
    // 0.053 of 476.
    EXPECT_EQ(scroll.Step(last += 130, 500), int(0.053 * 476 + 24));  // within 132 ms: goes on
    EXPECT_EQ(scroll.Step(last += 200, 500), 24);  // beyond 142 ms: starts again
    // After a restart stime is cleared, so, as at the very start, the next event begins the run.
    EXPECT_EQ(scroll.stime, 0u);
    EXPECT_EQ(scroll.difftolerance, 100u);

    // After 2.5 s of holding, gaps of 250 ms still count.
    for (int i = 0; i < 70; ++i)
        scroll.Step(last += 50, 500);
    // The new run is about 3.45 s old, well past the 2.5 s at which the tolerance reaches 300 ms.
    EXPECT_EQ(scroll.difftolerance, 300u);
    EXPECT_GT(scroll.Step(last += 250, 500), 24);
}

TEST(KoScrollBar, AdjustKeepsTheStartTheEndOrTheCentre)
{
    struct Case {
        const char* what;
        int position, canvas, visible;
        bool keepCentre;
        int expected;
        bool enabled;
    };
    // The bar before: range 2000, page 500.
    const Case cases[] = {
        {"start stays at start", 0, 4000, 500, true, 0, true},
        {"end stays at end", 1500, 4000, 500, true, 3500, true},
        {"end stays at end when shrinking", 1500, 1000, 500, true, 500, true},
        {"centre kept", 750, 4000, 500, true, 1750, true},
        {"centre kept, shrinking", 750, 1000, 500, true, 250, true},
        {"position kept", 750, 4000, 500, false, 750, true},
        {"position clamped", 750, 1000, 500, false, 500, true},
        {"canvas smaller than the view", 750, 300, 500, true, 0, false},
        {"canvas as large as the view", 750, 500, 500, true, 0, true},
    };
    for (const Case& c : cases) {
        KoScrollBarState bar{c.position, 500, 2000, 500, true};
        // For centre kept, 750 on range 2000 puts the centre at 1000, half the canvas. On 4000
        // that centre is 2000, so the position is 1750, and on 1000 it is 500, so the position is
        // 250. In every case the position stays within canvas minus view.
        const KoScrollBarState adjusted = KoAdjustScrollBar(bar, c.canvas, c.visible, c.keepCentre);
        EXPECT_EQ(adjusted.position, c.expected) << c.what;
        EXPECT_EQ(adjusted.enabled, c.enabled) << c.what;
        EXPECT_EQ(adjusted.range, c.canvas) << c.what;
        EXPECT_EQ(adjusted.thumbSize, c.visible) << c.what;
        EXPECT_EQ(adjusted.pageSize, c.visible) << c.what;
    }
}

TEST(KoScrollBar, LineAndPageTargetsAndDeltasStayOnTheCanvas)
{
    const KoScrollBarState bar{100, 500, 2000, 500, true};
    // A page step is the page less one 24-pixel line, and never less than 1 even when the page is
    // only 10.
    EXPECT_EQ(KoPageStep(bar), 476);
    EXPECT_EQ(KoPageStep(KoScrollBarState{0, 10, 100, 10, true}), 1);
    // The targets are clamped to [0, MaxPosition]: 10 − 24 becomes 0, and 1400 + 476 becomes 1500.
    EXPECT_EQ(KoScrollTarget(KoScrollKind::kLineUp, 100, 24, bar), 76);
    EXPECT_EQ(KoScrollTarget(KoScrollKind::kLineUp, 10, 24, bar), 0);
    EXPECT_EQ(KoScrollTarget(KoScrollKind::kPageDown, 1400, 476, bar), 1500);
    EXPECT_EQ(KoScrollTarget(KoScrollKind::kLineDown, 100, 24, bar), 124);
    // The delta is cut so that position plus delta stays in [0, max], so −500 from 100 becomes
    // −100.
    EXPECT_EQ(KoClampScrollDelta(100, -500, 1500), -100);
    EXPECT_EQ(KoClampScrollDelta(100, 5000, 1500), 1400);
    EXPECT_EQ(KoClampScrollDelta(100, 24, 1500), 24);
    // Even a delta near INT_MAX comes back as exactly the room left.
    EXPECT_EQ(KoClampScrollDelta(0, 2000000000, 1500), 1500);
    EXPECT_EQ(bar.MaxPosition(), 1500);
    // When the range is smaller than the page, MaxPosition is 0 rather than negative.
    EXPECT_EQ((KoScrollBarState{0, 500, 300, 500, false}).MaxPosition(), 0);
}

}
