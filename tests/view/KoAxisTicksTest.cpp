/*
 * Checks the axis tick helpers: the major and minor steps and printf label formats picked for a
 * time scale in pixels per second or a frequency scale in pixels per hertz, the labelled ticks and
 * pixel positions of time axes, plain and scrolled, and of a frequency axis measured up from the
 * canvas bottom, and no ticks for broken scales.
 */
#include "view/KoAxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(KoAxisTicks, StepsFollowTheScale)
{
    struct Case {
        float scale;
        float major, minor;
        std::string majorFormat, minorFormat;
    };
    // At 200 px/s majors fall every 1 s, 200 px, minors every 0.5 s; at 300 px/s minors shrink to
    // 0.1 s, 30 px apart.
    const Case timeCases[] = {
        {200, 1, 0.5f, "%.0f", "%.1f"},   {300, 1, 0.1f, "%.0f", "%.1f"},   {80, 1, 0.5f, "%.0f", "%.1f"},
        {500, 1, 0.1f, "%.0f", "%.1f"},   {3000, 0.1f, 0.05f, "%.1f", "%.2f"}, {5000, 0.1f, 0.01f, "%.1f", "%.2f"},
        {50, 10, 1, "%.0f", "%.0f"},      {20, 10, 5, "%.0f", "%.0f"},
    };
    for (const Case& c : timeCases) {
        const KoAxisSteps steps = KoTimeAxisSteps(c.scale);
        EXPECT_FLOAT_EQ(steps.major, c.major) << c.scale << " px/s";
        EXPECT_FLOAT_EQ(steps.minor, c.minor) << c.scale << " px/s";
        EXPECT_EQ(steps.majorFormat, c.majorFormat) << c.scale << " px/s";
        EXPECT_EQ(steps.minorFormat, c.minorFormat) << c.scale << " px/s";
    }
    // At 0.25 px/Hz a 1000 Hz major is 250 px; at 6 px/Hz majors are 10 Hz, 60 px.
    const Case freqCases[] = {
        {0.25f, 1000, 500, "%.0f", "%.0f"}, {0.3f, 1000, 100, "%.0f", "%.0f"}, {1, 100, 50, "%.0f", "%.0f"},
        {3, 100, 10, "%.0f", "%.0f"},       {6, 10, 5, "%.0f", "%.0f"},        {50, 10, 1, "%.0f", "%.0f"},
    };
    for (const Case& c : freqCases) {
        const KoAxisSteps steps = KoFreqAxisSteps(c.scale);
        EXPECT_FLOAT_EQ(steps.major, c.major) << c.scale << " px/Hz";
        EXPECT_FLOAT_EQ(steps.minor, c.minor) << c.scale << " px/Hz";
    }
}

// Joins the labels with single spaces, optionally majors only, to compare a whole axis as one
// string.
std::string Labels(const std::vector<KoAxisTick>& ticks, bool majorsOnly = false)
{
    std::string text;
    for (const KoAxisTick& tick : ticks) {
        if (majorsOnly && !tick.major)
            continue;
        text += (text.empty() ? "" : " ") + tick.label;
    }
    return text;
}

TEST(KoAxisTicks, TimeAxisAtTheDefaultScaleLabelsEverySecondAndHalf)
{
    // 1000 px at 200 px/s from scroll 0 spans 0 to 5 s; each position is 48 plus the rounded
    // pixel, so 1.5 s sits at 348.
    const auto ticks = KoTimeAxisTicks(200, 0, 0, 1000, 48);  // 0 to 5 s
    EXPECT_EQ(Labels(ticks), "0 0.5 1 1.5 2 2.5 3 3.5 4 4.5");
    EXPECT_EQ(Labels(ticks, true), "0 1 2 3 4");
    for (const KoAxisTick& tick : ticks)
        EXPECT_EQ(tick.position, 48 + int(std::lround(200 * tick.value))) << tick.label;
}

TEST(KoAxisTicks, ScrolledAxesStartAtTheFirstVisibleMinorTick)
{
    struct Case {
        float scale;
        int scrollX;
        std::string labels, majors;
    };
    const Case cases[] = {
        // 300 px/s from 1.03 s to 2.03 s.
        {300, 309, "1.1 1.2 1.3 1.4 1.5 1.6 1.7 1.8 1.9 2", "2"},
        // 3000 px/s from 0.61 s to 0.71 s: majors every tenth of a second.
        {3000, 1830, "0.65 0.7", "0.7"},
        // 5000 px/s from 0.195 s to 0.275 s: a major every tenth tick.
        {5000, 975, "0.2 0.21 0.22 0.23 0.24 0.25 0.26 0.27", "0.2"},
        // 50 px/s from 21 s to 26 s.
        {50, 1050, "21 22 23 24 25", ""},
    };
    for (const Case& c : cases) {
        // Widths that give the spans the case comments name.
        const int width = c.scale == 5000 ? 400 : (c.scale == 50 ? 250 : 300);
        const auto ticks = KoTimeAxisTicks(c.scale, 0, c.scrollX, width, 48);
        EXPECT_EQ(Labels(ticks), c.labels) << c.scale;
        EXPECT_EQ(Labels(ticks, true), c.majors) << c.scale;
        for (const KoAxisTick& tick : ticks)
            EXPECT_EQ(tick.position, int(48 + (c.scale * double(tick.value) + 0.5) - c.scrollX)) << tick.label;
    }
}

TEST(KoAxisTicks, FrequencyAxisAtTheDefaultScaleMarksEvery500Hz)
{
    // Canvas 5000 pixels high scrolled to its bottom 1000: 0 to 4000 Hz.
    const auto ticks = KoFreqAxisTicks(0.25f, 0, 4000, 1000, 5000);
    EXPECT_EQ(Labels(ticks), "0 500 1000 1500 2000 2500 3000 3500");
    EXPECT_EQ(Labels(ticks, true), "0 1000 2000 3000");
    for (const KoAxisTick& tick : ticks)
        EXPECT_EQ(tick.position, 5000 - int(0.25 * tick.value + 0.5) - 4000) << tick.label;
    // 5000 - int(250.5) - 4000 = 750.
    EXPECT_EQ(ticks[2].position, 750);  // where the view draws 1000 Hz

    // Zoomed in to 3 px/Hz around 1000 Hz: 10 Hz minors, majors every 100.
    const auto near = KoFreqAxisTicks(3, 0, 60000 - 3300, 300, 60000);  // 1000 to 1100 Hz
    // The view's bottom edge is 3000 px above the canvas bottom, 1000 Hz at 3 px/Hz, and its top
    // 3300 px, 1100 Hz, giving ten 10 Hz ticks from 1000 to 1090.
    EXPECT_EQ(near.front().label, "1000");
    EXPECT_TRUE(near.front().major);
    EXPECT_EQ(near[1].label, "1010");
    EXPECT_FALSE(near[1].major);
    EXPECT_EQ(near.size(), 10u);
}

TEST(KoAxisTicks, BrokenScalesGiveNoTicks)
{
    // A zero, NaN or negative scale yields an empty list.
    EXPECT_TRUE(KoTimeAxisTicks(0, 0, 0, 500, 48).empty());
    EXPECT_TRUE(KoTimeAxisTicks(std::nanf(""), 0, 0, 500, 48).empty());
    EXPECT_TRUE(KoFreqAxisTicks(-1, 0, 0, 500, 5000).empty());
}

}
