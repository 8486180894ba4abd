/*
 * Checks KoViewScale's mapping between seconds, hertz and virtual pixels, and the rules around it:
 * saturation of absurd values, the breakpoint draw stride, zoom and scale limits, and when the
 * canvas width follows a new end time. Each test builds a fresh scale and sets public fields such
 * as mPixelsPerSecond directly where a case needs a starting value. Most tests run a table of
 * cases, and each case streams its values so that a failure names it. TenSeconds gives a 10 s
 * extent at the defaults of 200 px/s and 0.25 px/Hz.
 */
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

KoViewScale TenSeconds()
{
    KoViewScale scale;
    scale.SetExtent(10);
    return scale;
}

TEST(KoViewScale, DefaultsGiveTwoHundredPixelsPerSecondAndAQuarterPerHertz)
{
    const KoViewScale scale = TenSeconds();
    EXPECT_EQ(scale.VirtualWidth(), 2000);
    // The height covers 0 to 20000 Hz at 0.25 px/Hz, with frequency rising upwards: 1000 Hz is
    // 19000 Hz below the top, so it sits 4750 px down.
    EXPECT_EQ(scale.VirtualHeight(), 5000);

    struct Case {
        float seconds, hz;
        int x, y;
    };
    // 2 Hz lies 0.5 px above the bottom and counts as a whole pixel, giving 4999; 1.9 Hz lies
    // 0.475 px up and 0.0024 s lies 0.48 px right, so both round to the edge.
    const Case cases[] = {
        {1, 1000, 200, 4750},
        {0, 0, 0, 5000},
        {10, 20000, 2000, 0},
        {0.125f, 2, 25, 4999},  // halves round up: 0.5 + 0.5 -> 1
        {0.0024f, 1.9f, 0, 5000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale.VirtualXOfTime(c.seconds), c.x) << c.seconds;
        EXPECT_EQ(scale.VirtualYOfFreq(c.hz), c.y) << c.hz;
    }
    EXPECT_FLOAT_EQ(scale.TimeOfVirtualX(200), 1);
    EXPECT_FLOAT_EQ(scale.FreqOfVirtualY(4750), 1000);
    EXPECT_FLOAT_EQ(scale.FreqOfVirtualY(0), 20000);
}

TEST(KoViewScale, AbsurdExtentsAndTimesSaturateInsteadOfOverflowing)
{
    KoViewScale scale;
    // Widths saturate at 1 << 30 pixels, huge negative times and NaN give minus that, and a
    // negative extent gives an empty width.
    scale.SetExtent(1e30f);
    EXPECT_EQ(scale.VirtualWidth(), 1 << 30);
    EXPECT_EQ(scale.VirtualXOfTime(-1e30f), -(1 << 30));
    EXPECT_EQ(scale.VirtualXOfTime(std::numeric_limits<float>::quiet_NaN()), -(1 << 30));
    scale.SetExtent(-5);
    EXPECT_EQ(scale.VirtualWidth(), 0);
}

TEST(KoViewScale, StrideKeepsAboutTenPixelsBetweenDrawnBreakpoints)
{
    struct Case {
        float minTimeSpan, pixelsPerSecond;
        int stride;
    };
    // The stride is about 10 px divided by the pixels between breakpoints, and at least 1: 0.01 s
    // at 200 px/s is 2 px, so stride 5; at 8 px/s it is 0.08 px, so stride 125; at 700 px/s, 10/7
    // rounds to 1.
    const Case cases[] = {
        {0.01f, 200, 5},
        {0.01f, 700, 1},
        {0.01f, 30000, 1},
        {0.01f, 8, 125},
        {0, 200, 13},       // unknown spacing counts as 4 ms: 12.5 rounds to 13
        {0.001f, 200, 13},  // so does a smaller one
        {std::numeric_limits<float>::quiet_NaN(), 200, 13},
        {1e-30f, 0.01f, 250000},
    };
    for (const Case& c : cases) {
        KoViewScale scale;
        scale.mPixelsPerSecond = c.pixelsPerSecond;
        bool showPoints = false;
        EXPECT_EQ(scale.GetDrawStride(c.minTimeSpan, showPoints), c.stride)
            << c.minTimeSpan << " s at " << c.pixelsPerSecond << " px/s";
        // Dots at breakpoints show only when every breakpoint is drawn.
        EXPECT_EQ(showPoints, c.stride == 1);
    }
}

TEST(KoViewScale, ZoomStopsAtItsLimitsTestedBeforeMultiplying)
{
    struct Case {
        float before, factor;
        bool changed;
        float after;
    };
    // Time zoom stays between 8 and 32768 px/s, tested against the value before the step, so one
    // step may cross a limit: 30000 grows to 37500 and then stops, and 8.5 shrinks to 6.8. A
    // factor of 1, zero, a negative factor or NaN changes nothing and returns false.
    const Case timeCases[] = {
        {30000, 1.25f, true, 37500},  // still below 32768: one more step
        {37500, 1.25f, false, 37500},
        {37500, 0.8f, true, 30000},
        {8, 0.8f, false, 8},
        {8.5f, 0.8f, true, 6.8f},
        {6.8f, 1.25f, true, 8.5f},
        {200, 1, false, 200},
        {200, 0, false, 200},
        {200, -2, false, 200},
        {200, std::numeric_limits<float>::quiet_NaN(), false, 200},
    };
    for (const Case& c : timeCases) {
        KoViewScale scale;
        scale.mPixelsPerSecond = c.before;
        EXPECT_EQ(scale.ZoomXY(c.factor, 1), c.changed) << c.before << " x " << c.factor;
        EXPECT_FLOAT_EQ(scale.mPixelsPerSecond, c.after);
        EXPECT_FLOAT_EQ(scale.mPixelsPerHz, 0.25f);
    }
    // The frequency limits are 0.035 and 25 px/Hz, and a step crosses them the same way: 24
    // becomes 30.
    const Case freqCases[] = {
        {24, 1.25f, true, 30},
        {30, 1.25f, false, 30},
        {0.035f, 0.8f, false, 0.035f},
        {0.04f, 0.8f, true, 0.032f},
    };
    for (const Case& c : freqCases) {
        KoViewScale scale;
        scale.mPixelsPerHz = c.before;
        EXPECT_EQ(scale.ZoomXY(1, c.factor), c.changed) << c.before << " x " << c.factor;
        EXPECT_FLOAT_EQ(scale.mPixelsPerHz, c.after);
        EXPECT_FLOAT_EQ(scale.mPixelsPerSecond, 200);
    }
}

TEST(KoViewScale, RepeatedZoomEndsAndResetRestoresTheDefaults)
{
    KoViewScale scale;
    int steps = 0;
    // The zoom loop must end on its own; the step counter only keeps a failing test from hanging.
    while (scale.ZoomXY(1.25f, 1.25f))
        ASSERT_LT(++steps, 100);
    EXPECT_GE(scale.mPixelsPerSecond, 32768);
    EXPECT_GE(scale.mPixelsPerHz, 25);
    EXPECT_TRUE(scale.ZoomReset());
    EXPECT_FLOAT_EQ(scale.mPixelsPerSecond, 200);
    EXPECT_FLOAT_EQ(scale.mPixelsPerHz, 0.25f);
    // A second reset, already at the defaults, reports no change.
    EXPECT_FALSE(scale.ZoomReset());
    while (scale.ZoomXY(0.8f, 0.8f))
        ASSERT_LT(++steps, 200);
    EXPECT_LE(scale.mPixelsPerSecond, 8);
    EXPECT_LE(scale.mPixelsPerHz, 0.035f);
}

// Set View Range's scales: held within the zoom limits; an unusable value
// leaves its axis alone.
TEST(KoViewScale, SetScalesHoldsTheZoomLimits)
{
    const struct {
        float perSecond, perHz;
        bool changed;
        float afterPerSecond, afterPerHz;
    } cases[] = {
        {400, 0.5f, true, 400, 0.5f},
        {200, 0.25f, false, 200, 0.25f},
        {1e6f, 100, true, 32768, 25},
        {1, 0.001f, true, 8, 0.035f},
        {0, -1, false, 200, 0.25f},
        {HUGE_VALF, NAN, false, 200, 0.25f},
        {NAN, 2, true, 200, 2},
    };
    // HUGE_VALF counts as unusable rather than being held to 32768, and NaN leaves only its own
    // axis alone; changed is true when either axis moved.
    for (const auto& c : cases) {
        KoViewScale scale;
        EXPECT_EQ(scale.SetScales(c.perSecond, c.perHz), c.changed) << c.perSecond << " " << c.perHz;
        EXPECT_FLOAT_EQ(scale.mPixelsPerSecond, c.afterPerSecond) << c.perSecond;
        EXPECT_FLOAT_EQ(scale.mPixelsPerHz, c.afterPerHz) << c.perHz;
    }
}

TEST(KoViewScale, CanvasGrowsAtOnceButShrinksOnlyBelowNinetyPercent)
{
    struct Case {
        float setMaxTime;
        bool changed;
        float canvasTime;
    };
    // Against a 10 s canvas, a later end time widens it at once, 9.01 still keeps it, and 8.9 or 0
    // shrinks it to exactly that time.
    const Case cases[] = {
        {10, false, 10}, {9.5f, false, 10}, {9.01f, false, 10}, {8.9f, true, 8.9f}, {12, true, 12}, {0, true, 0},
    };
    for (const Case& c : cases) {
        KoViewScale scale = TenSeconds();
        EXPECT_EQ(scale.UpdateTimeLimits(c.setMaxTime), c.changed) << c.setMaxTime;
        EXPECT_FLOAT_EQ(scale.mMaxTime, c.canvasTime);
        // The width follows as 200 px/s times the canvas time, rounded.
        EXPECT_EQ(scale.VirtualWidth(), int(std::lround(200 * c.canvasTime)));
    }
}

}
