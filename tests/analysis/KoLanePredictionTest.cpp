#include "analysis/KoLanePrediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Frequency histories of the kinds the tracker meets: vibrato, glides,
// noise-like jumps, a constant frequency (a Burg stage's denominator is 0)
// and one that ends in a constant stretch.
std::vector<float> History(int kind, int points, std::mt19937& random)
{
    std::uniform_real_distribution<float> jitter(-30.0f, 30.0f);
    std::vector<float> values;
    for (int i = 0; i < points; ++i) {
        const float t = float(i);
        switch (kind) {
        case 0:
            values.push_back(440.0f + 6.0f * std::sin(0.35f * t));
            break;
        case 1:
            values.push_back(200.0f + 3.5f * t);
            break;
        case 2:
            values.push_back(1800.0f + jitter(random));
            break;
        case 3:
            values.push_back(987.5f);
            break;
        default:
            values.push_back(i < points - 14 ? 5000.0f + jitter(random) : 5003.0f);
            break;
        }
    }
    return values;
}

struct Track {
    std::unique_ptr<Ko_Par> partial;
    PartialTrack track;
};

Track MakeTrack(const std::vector<float>& frequencies)
{
    Track made{std::make_unique<Ko_Par>(4, 0), {}};
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const float point[4] = {0.01f * float(i), frequencies[i], 0.1f, 0.0f};
        made.partial->AppendElem(point, 4);
    }
    made.track.partial = made.partial.get();
    made.track.NotePoints();
    return made;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every batch size, with tracks of every length the lanes take (up to past
// the 40 values a prediction reads) and 1 to 8 steps ahead, mixed in a batch
// so that lanes of different lengths, orders and steps run side by side.
TEST(LanePredictionTest, EachLanePredictsWhatOneTrackAloneDoes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> kinds(0, 4), lengths(kMeanBelowPoints, 70), stepCounts(1, kMostLaneSteps);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + round % kPredictionLanes;
        std::vector<Track> tracks;
        const PartialTrack* lanes[kPredictionLanes];
        int steps[kPredictionLanes];
        for (int lane = 0; lane < count; ++lane) {
            tracks.push_back(MakeTrack(History(kinds(random), lengths(random), random)));
            steps[lane] = stepCounts(random);
        }
        for (int lane = 0; lane < count; ++lane) {
            lanes[lane] = &tracks[size_t(lane)].track;
            ASSERT_TRUE(KoPredictsInLanes(*lanes[lane], steps[lane]));
        }
        float predicted[kPredictionLanes];
        PredictLastPoints(lanes, steps, count, predicted);
        for (int lane = 0; lane < count; ++lane) {
            float alone[kMostLaneSteps];
            PredictNextPoints(*lanes[lane], alone, steps[lane]);
            EXPECT_EQ(Bits(predicted[lane]), Bits(alone[steps[lane] - 1]))
                << "round " << round << " lane " << lane << ": " << predicted[lane] << " against "
                << alone[steps[lane] - 1] << " with " << lanes[lane]->partial->PointCount() << " points, "
                << steps[lane] << " steps";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 1000);
}

// Tracks too short for Burg prediction predict their mean, and predictions
// further ahead than the lanes go stay with PredictNextPoints.
TEST(LanePredictionTest, TakesOnlyBurgPredictionsOfAFewStepsAhead)
{
    std::mt19937 random(1);
    const Track shortTrack = MakeTrack(History(0, kMeanBelowPoints - 1, random));
    const Track longTrack = MakeTrack(History(0, kMeanBelowPoints, random));
    EXPECT_FALSE(KoPredictsInLanes(shortTrack.track, 1));
    EXPECT_TRUE(KoPredictsInLanes(longTrack.track, 1));
    EXPECT_TRUE(KoPredictsInLanes(longTrack.track, kMostLaneSteps));
    EXPECT_FALSE(KoPredictsInLanes(longTrack.track, kMostLaneSteps + 1));
}

}
