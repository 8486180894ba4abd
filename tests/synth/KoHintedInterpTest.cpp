/*
 * Checks that KoHintedInterpAllValues and KoHintedPlayedValues, which interpolate a partial at a
 * time starting from a remembered point index, give bit-identical results to the partial's own
 * FastInterpAllValues. They must also hand back the index that FindElemIndex finds. MakePartial
 * builds random partials of several widths, lengths and selections. The first test tries correct,
 * neighbouring, end, negative and huge hints at exact point times and at random times. The second
 * test walks one hint forward through a whole partial.
 */
#include "synth/KoHintedInterp.h"

#include "model/Ko_Par.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// A partial of `points` points at increasing, irregular times from `start`,
// `width` values each; every third point selected when `select`.
std::unique_ptr<Ko_Par> MakePartial(std::mt19937& random, int width, int points, bool select)
{
    auto made = std::make_unique<Ko_Par>(width, 0);
    Ko_Par& partial = *made;
    std::uniform_real_distribution<float> step(0.001f, 0.1f);
    std::uniform_real_distribution<float> value(-1.0f, 1000.0f);
    // Times start at 0.25 and grow by 1 to 100 ms per step, so they strictly increase.
    float time = 0.25f;
    std::vector<float> point(static_cast<size_t>(width));
    for (int k = 0; k < points; ++k) {
        point[0] = time;
        for (int j = 1; j < width; ++j)
            point[size_t(j)] = value(random);
        partial.AppendElem(point.data(), width);
        time += step(random);
    }
    if (select) {
        // With 50 points this selects points 0, 3, 6 and so on up to 48, each added as the range k
        // to k+1.
        for (int k = 0; k < points; k += 3)
            partial.selection.AddRange(uint32_t(k), uint32_t(k + 1));
    }
    partial.UpdateStats();
    return made;
}

// What the engine would get from the partial's own interpolation, and what
// it gets from a remembered point: the same result and values, whatever the
// hint, and the hint comes back as the point at or after t.
TEST(HintedInterpTest, MatchesTheInterpolationOfThePartial)
{
    std::mt19937 random(7);
    for (int width : {3, 4, 5}) {
        for (int points : {1, 2, 3, 50}) {
            for (bool select : {false, true}) {
                const auto made = MakePartial(random, width, points, select);
                const Ko_Par& partial = *made;
                std::vector<float> times;
                for (int k = 0; k < points; ++k)
                    times.push_back(partial.Time(k));  // exact hits
                std::uniform_real_distribution<float> inside(partial.startTime, partial.endTime);
                for (int i = 0; i < 40; ++i)
                    times.push_back(inside(random));
                for (float t : times) {
                    int32_t found = 0;
                    partial.FindElemIndex(t, kParTime, &found);
                    // The hints include the right index, its neighbours, both ends, a negative
                    // index and one far past the end, so the hinted search must give the same
                    // answer from any start.
                    for (int32_t hint : {found, found - 1, found + 1, found + 2, 0, points, -7, 1 << 30}) {
                        // The memcmp compares all 8 floats, which is more than any width used, so
                        // both calls must also agree on the unused tail.
                        float expected[8] = {};
                        float actual[8] = {};
                        for (bool onlySelected : {false, true}) {
                            const bool plain = partial.FastInterpAllValues(t, expected, onlySelected);
                            int32_t point = hint;
                            const bool hinted = KoHintedInterpAllValues(partial, t, &point, actual, onlySelected);
                            ASSERT_EQ(hinted, plain) << width << " " << points << " " << t << " " << hint;
                            EXPECT_EQ(std::memcmp(actual, expected, sizeof expected), 0) << t << " " << hint;
                            EXPECT_EQ(point, found) << t << " " << hint;
                            // What the engine takes of them, handed back directly.
                            int32_t playedPoint = hint;
                            const KoPlayedValues played = KoHintedPlayedValues(partial, t, &playedPoint, onlySelected);
                            ASSERT_EQ(played.plays, plain) << t << " " << hint;
                            EXPECT_EQ(playedPoint, found);
                            if (plain) {
                                EXPECT_EQ(played.frequency, expected[kParFrequency]);
                                EXPECT_EQ(played.amplitude, expected[kParAmplitude]);
                                // When the partial is too narrow to hold a noise column, the
                                // played noise must be 0.
                                EXPECT_EQ(played.noise, width > kParNoise ? expected[kParNoise] : 0.0f);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(HintedInterpTest, FollowsPlaybackFromPointToPoint)
{
    std::mt19937 random(11);
    const auto made = MakePartial(random, 4, 200, false);
    const Ko_Par& partial = *made;
    int32_t point = 0;
    // Steps of 4.35 ms are shorter than most point gaps, which range from 1 to 100 ms. So the hint
    // mostly stays where it is or moves one point, and the walk reuses the same point variable
    // throughout.
    for (float t = partial.startTime; t <= partial.endTime; t += 0.00435f) {
        float expected[4] = {};
        float actual[4] = {};
        ASSERT_EQ(KoHintedInterpAllValues(partial, t, &point, actual, false),
                  partial.FastInterpAllValues(t, expected, false));
        ASSERT_EQ(std::memcmp(actual, expected, sizeof expected), 0) << t;
    }
    // The walk ends with the hint on the last point.
    EXPECT_EQ(point, partial.PointCount() - 1);
}

}
