/*
 * Tests for Ko_Par's transforms: scaling and shifting a whole partial while adjusting its cached
 * bounds, stretching selected runs in time, scaling with a fade-in and fade-out ramp, shifting or
 * scaling only selected points, and an amplitude-weighted frequency average gathered over the
 * selection. Times and Frequencies read single columns back for comparison.
 */
#include "KoModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::vector<float> Times(const Ko_Par& partial)
{
    std::vector<float> times;
    for (int32_t i = 0; i < partial.PointCount(); ++i)
        times.push_back(partial.Time(i));
    return times;
}

std::vector<float> Frequencies(const Ko_Par& partial)
{
    std::vector<float> frequencies;
    for (int32_t i = 0; i < partial.PointCount(); ++i)
        frequencies.push_back(partial.Row(i)[kParFrequency]);
    return frequencies;
}

// TimeScale(2) stretches about startTime: 1.25 → 1.0 + 0.25 × 2 = 1.5. DataScale(0.5, …, 1.0)
// scales about 1.0: 1.0 + (0.5 − 1.0) × 0.5 = 0.75.
TEST(KoParTransform, WholePartialTransformsAdjustTheCachedValues)
{
    auto partial = MakePartial({{1.0f, 100, 0.5f}, {1.25f, 300, 0.5f}, {1.5f, 200, 0.5f}});
    partial->TimeScale(2);
    EXPECT_EQ(Times(*partial), (std::vector<float>{1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(partial->startTime, 1.0f);
    EXPECT_EQ(partial->endTime, 2.0f);

    partial->minFreq = 50;  // a cache that disagrees shows it was adjusted, not recomputed
    partial->FrequencyScale(2);
    EXPECT_EQ(partial->minFreq, 100);
    EXPECT_EQ(partial->maxFreq, 600);
    EXPECT_EQ(Frequencies(*partial), (std::vector<float>{200, 600, 400}));

    partial->FrequencyShift(-100);
    EXPECT_EQ(partial->minFreq, 0);
    partial->TimeShift(0.5f);
    EXPECT_EQ(partial->startTime, 1.5f);
    EXPECT_EQ(Times(*partial).back(), 2.5f);

    partial->DataScale(0.5f, kParAmplitude, 1.0f);
    EXPECT_EQ(partial->Row(0)[kParAmplitude], 0.75f);
}

struct TimeScaleCase {
    float k;
    bool aboutOrigin;
    float origin;
    std::vector<std::pair<uint32_t, uint32_t>> selected;
    std::vector<float> expected;
};

class KoParTimeScaleSelected : public testing::TestWithParam<TimeScaleCase> {};

// On a ramp with times 0 to 4, with run [1, 3) stretched by 2 about its first point, point 2 moves
// to 1 + 2 = 3. Later points move by the 1 s added: 3 → 4 and 4 → 5. About origin 0 instead,
// points 1 and 2 go to 2 and 4, and the rest follow to 5 and 6.
TEST_P(KoParTimeScaleSelected, StretchesRunsAndMovesWhatFollows)
{
    const TimeScaleCase c = GetParam();
    auto partial = MakeRamp(5, 0, 1);
    for (const auto& [a, b] : c.selected)
        partial->selection.AddRange(a, b);
    partial->TimeScaleSelected(c.k, c.aboutOrigin, c.origin);
    EXPECT_EQ(Times(*partial), c.expected);
    EXPECT_EQ(partial->endTime, c.expected.back());
}

INSTANTIATE_TEST_SUITE_P(
    Table, KoParTimeScaleSelected,
    testing::Values(TimeScaleCase{2, false, 99, {{1, 3}}, {0, 1, 3, 4, 5}},
                    TimeScaleCase{2, true, 0, {{1, 3}}, {0, 2, 4, 5, 6}},
                    TimeScaleCase{2, false, 0, {{0, 2}, {3, 5}}, {0, 2, 3, 4, 6}},
                    TimeScaleCase{0.5f, false, 0, {{0, 5}}, {0, 0.5f, 1, 1.5f, 2}},
                    TimeScaleCase{2, false, 0, {}, {0, 1, 2, 3, 4}}));

// The factor climbs from 1 to 2 over the run's first 0.1 s and falls back over its last 0.1 s. At
// 0.05 s it is 1.5, giving 150.
TEST(KoParTransform, SmoothScaleFadesInAndOutOverTheRamp)
{
    auto partial = MakeRamp(21, 0, 0.05f, 100);  // 0 .. 1 s every 50 ms
    for (int i = 0; i < 21; ++i)
        partial->Row(i)[kParFrequency] = 100;
    partial->selection.AddRange(0, 21);
    partial->DataScaleSelectedSmooth(2, kParFrequency, 0.1f);
    const auto f = Frequencies(*partial);
    EXPECT_FLOAT_EQ(f[0], 100);
    EXPECT_FLOAT_EQ(f[1], 150);   // 0.05 s: half way up the ramp
    EXPECT_FLOAT_EQ(f[2], 200);   // 0.1 s
    EXPECT_FLOAT_EQ(f[10], 200);
    EXPECT_NEAR(f[18], 200, 1e-3);  // 0.9 s
    EXPECT_NEAR(f[19], 150, 1e-3);
    EXPECT_FLOAT_EQ(f[20], 100);
}

// The run from 0.01 to 0.03 s is shorter than the ramp, so every selected point gets the full
// factor: 101 → 303.
TEST(KoParTransform, SmoothScaleOfAShortRunScalesItWhole)
{
    auto partial = MakeRamp(5, 0, 0.01f, 100);
    partial->selection.AddRange(1, 4);
    partial->DataScaleSelectedSmooth(3, kParFrequency, 0.1f);
    EXPECT_EQ(Frequencies(*partial), (std::vector<float>{100, 303, 306, 309, 104}));
}

struct SelectedCase {
    const char* name;
    std::function<void(Ko_Par&)> apply;
    std::vector<float> expectedFrequencies;
    float expectedMaxFreq;
};

// Points 1 and 2 (101, 102) are selected. With factor -1 and origins 100 and 500, 101 → 500 − 1 =
// 499. The data operations leave maxFreq at 103, while the frequency operations update it. Without
// a selection, nothing changes.
TEST(KoParTransform, SelectedPointTransformsTouchOnlySelectedPoints)
{
    const SelectedCase cases[] = {
        {"shift", [](Ko_Par& p) { p.DataShiftSelected(10, kParFrequency); }, {100, 111, 112, 103}, 103},
        {"scale", [](Ko_Par& p) { p.DataScaleSelected(2, kParFrequency); }, {100, 202, 204, 103}, 103},
        {"scale about origins", [](Ko_Par& p) { p.DataScaleSelected(-1, kParFrequency, 100, 500); },
         {100, 499, 498, 103}, 103},
        {"frequency shift", [](Ko_Par& p) { p.FrequencyShiftSelected(10); }, {100, 111, 112, 103}, 112},
        {"frequency scale, no ramp", [](Ko_Par& p) { p.FrequencyScaleSelected(2, 0); }, {100, 202, 204, 103}, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto partial = MakeRamp(4);
        partial->selection.AddRange(1, 3);
        c.apply(*partial);
        EXPECT_EQ(Frequencies(*partial), c.expectedFrequencies);
        EXPECT_EQ(partial->maxFreq, c.expectedMaxFreq);

        auto unselected = MakeRamp(4);
        c.apply(*unselected);
        EXPECT_EQ(PointsOf(*unselected), PointsOf(*MakeRamp(4)));
    }
}

// Point 2 is not selected, so the average is (100 × 0.1 + 200 × 0.3) / (0.1 + 0.3) = 70 / 0.4 =
// 175.
TEST(KoParTransform, AverageFrequencyIsWeightedByAmplitude)
{
    auto partial = MakePartial({{0, 100, 0.1f}, {1, 200, 0.3f}, {2, 900, 0.5f}});
    partial->selection.AddRange(0, 2);
    par_avg_freq average;
    partial->ApplyFunctionSelected(average);
    EXPECT_FLOAT_EQ(average.weightedFrequencySum / average.amplitudeSum, 175);
}

}
