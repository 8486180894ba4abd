#include "analysis/KoPartialTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned kHop = 1024;
constexpr unsigned kRate = 44100;
constexpr float kSemitoneTolerance = 1.0594631f - 1.0f;

// Runs the tracker over frames of peaks given as (frequency, amplitude)
// pairs in any order; frame m sits at m hops.
class TrackerTest : public ::testing::Test {
protected:
    void Frame(const std::vector<std::pair<float, float>>& peaks)
    {
        std::vector<MagPeak> list;
        for (const auto& [frequency, amplitude] : peaks) {
            MagPeak peak;
            peak.frequency = frequency;
            peak.amplitude = amplitude;
            peak.phase = 0.25f;
            list.push_back(peak);
        }
        // The tracker takes a frame's peaks in increasing frequency.
        std::sort(list.begin(), list.end(),
                  [](const MagPeak& a, const MagPeak& b) { return a.frequency < b.frequency; });
        tracker.Track(list, frame, FrameTime(frame));
        ++frame;
    }
    void Frames(int count, const std::vector<std::pair<float, float>>& peaks)
    {
        for (int i = 0; i < count; ++i)
            Frame(peaks);
    }
    static float FrameTime(int m) { return float(double(m) * kHop / kRate); }
    // Frequencies of partial i's points.
    std::vector<float> Frequencies(int i) const
    {
        std::vector<float> f;
        const Ko_Par& partial = *set.Partial(i);
        for (int k = 0; k < partial.PointCount(); ++k)
            f.push_back(partial.Row(k)[kParFrequency]);
        return f;
    }
    const float* LastPoint(int i) const
    {
        const Ko_Par& partial = *set.Partial(i);
        return partial.Row(partial.PointCount() - 1);
    }

    Ko_ParSet set{0, true};
    KoPartialTracker tracker{set, kHop, kRate};
    int frame = 0;
};

TEST_F(TrackerTest, BirthsGoFromTheHighestPeakDownInOrderOfFrames)
{
    Frame({{100, 1}, {200, 1}, {300, 1}});
    Frame({{100, 1}, {200, 1}, {300, 1}, {1000, 1}, {5000, 1}});
    ASSERT_EQ(set.PartialCount(), 5);
    const float firstPoints[] = {300, 200, 100, 5000, 1000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(set.Partial(i)->Row(0)[kParFrequency], firstPoints[i]) << i;
    ASSERT_EQ(tracker.Tracks().size(), 5u);
    EXPECT_EQ(tracker.Tracks()[3].firstFrame, 1);
    const float* point = set.Partial(0)->Row(1);
    EXPECT_EQ(point[kParTime], FrameTime(1));
    EXPECT_EQ(point[kParAmplitude], 1.0f);
    EXPECT_EQ(point[kParPhase], 0.25f);
}

TEST_F(TrackerTest, APredictionHalfwayBetweenTwoPeaksTakesTheUpperOne)
{
    Frame({{450, 1}});
    Frame({{440, 1}, {460, 1}});
    EXPECT_EQ(Frequencies(0), (std::vector<float>{450, 460}));
    EXPECT_EQ(set.PartialCount(), 2);  // 440 is born
}

TEST_F(TrackerTest, NearestPeakAndEdgesOfTheList)
{
    // One track each, predicting its single frequency.
    Frame({{100, 1}, {500, 1}, {900, 1}});
    // 100 -> below every peak: the first; 500 -> nearer the lower; 900 -> above every peak: the last.
    Frame({{103, 1}, {498, 1}, {503, 1}, {890, 1}});
    EXPECT_EQ(Frequencies(0), (std::vector<float>{900, 890}));
    EXPECT_EQ(Frequencies(1), (std::vector<float>{500, 498}));
    EXPECT_EQ(Frequencies(2), (std::vector<float>{100, 103}));
    EXPECT_EQ(set.PartialCount(), 4);  // 503 is born
}

TEST_F(TrackerTest, APeakExactlyASemitonesToleranceAwayIsNotClaimed)
{
    // Find a peak below 1000 Hz whose distance equals the tolerance exactly
    // in single precision.
    const float predicted = 1000.0f;
    float peak = predicted / 1.0594631f;
    for (int i = 0; i < 100000 && std::fabs(predicted - peak) != kSemitoneTolerance * peak; ++i)
        peak = std::nextafter(peak, std::fabs(predicted - peak) > kSemitoneTolerance * peak ? 2000.0f : 0.0f);
    ASSERT_EQ(std::fabs(predicted - peak), kSemitoneTolerance * peak);

    Frame({{predicted, 1}});
    Frame({{peak, 1}});
    EXPECT_EQ(set.PartialCount(), 2);
    EXPECT_EQ(Frequencies(0).size(), 2u);  // the one-point track ended ...
    EXPECT_EQ(LastPoint(0)[kParAmplitude], 0.0f);  // ... with its end point

    // One step nearer is claimed.
    Frame({});  // ends the track of the unclaimed peak
    const float inside = std::nextafter(peak, predicted);
    Frame({{predicted, 1}});
    Frame({{inside, 1}});
    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(Frequencies(2), (std::vector<float>{predicted, inside}));
}

TEST_F(TrackerTest, OfTwoEquallyNearTracksTheNewerOneKeepsThePeak)
{
    Frame({{430, 1}, {450, 1}});  // 450 is born first (older), 430 second (newer)
    Frame({{440, 1}});
    EXPECT_EQ(Frequencies(1), (std::vector<float>{430, 440}));
    // The older track lost its peak, got no other, and ended (one point).
    EXPECT_EQ(Frequencies(0), (std::vector<float>{450, 450}));
    EXPECT_EQ(LastPoint(0)[kParAmplitude], 0.0f);
}

TEST_F(TrackerTest, AStrictlyNearerOlderTrackTakesThePeakOver)
{
    Frame({{428, 1}, {441, 1}});  // 441 older, 428 newer
    Frame({{438, 1}});
    EXPECT_EQ(Frequencies(0), (std::vector<float>{441, 438}));
    EXPECT_EQ(Frequencies(1), (std::vector<float>{428, 428}));
    EXPECT_EQ(LastPoint(1)[kParAmplitude], 0.0f);
}

TEST_F(TrackerTest, GapRulesAndEndPoints)
{
    // Partial 0: one point; partial 1: two points; partial 2: three points.
    Frame({{3000, 0.5f}});
    Frame({{3000, 0.5f}, {2000, 0.5f}});
    Frame({{3000, 0.5f}, {2000, 0.5f}, {1000, 0.5f}});
    ASSERT_EQ(set.PartialCount(), 3);
    // A frame without peaks: no track continues; one and two points end, three wait.
    Frame({});
    EXPECT_EQ(tracker.Tracks().size(), 1u);
    EXPECT_EQ(set.Partial(0)->PointCount(), 3);  // 3000 Hz, three points, waiting
    EXPECT_EQ(set.Partial(1)->PointCount(), 3);  // 2000 Hz, two points + end
    EXPECT_EQ(set.Partial(2)->PointCount(), 2);  // 1000 Hz, one point + end
    EXPECT_EQ(LastPoint(0)[kParAmplitude], 0.5f);
    for (int i = 1; i < 3; ++i) {
        // End points: zero amplitude, one hop after the newest peak point.
        EXPECT_EQ(LastPoint(i)[kParAmplitude], 0.0f) << i;
        EXPECT_EQ(LastPoint(i)[kParTime], FrameTime(3)) << i;
    }

    // The waiting 3000 Hz track continues two hops after its newest point.
    Frame({{3001, 0.5f}});
    ASSERT_EQ(set.Partial(0)->PointCount(), 4);
    EXPECT_EQ(set.Partial(0)->Row(3)[kParTime], FrameTime(4));
    EXPECT_EQ(tracker.Tracks()[0].lastFrame, 4);
    // Two frames without it: it waits once, then ends one hop after frame 4.
    Frame({});
    EXPECT_EQ(set.Partial(0)->PointCount(), 4);
    Frame({});
    ASSERT_EQ(set.Partial(0)->PointCount(), 5);
    const float* end = LastPoint(0);
    EXPECT_EQ(end[kParTime], FrameTime(5));
    EXPECT_EQ(end[kParFrequency], 3001.0f);
    EXPECT_EQ(end[kParAmplitude], 0.0f);
    // Four hops' worth of phase at 3001 Hz, wrapped into [-pi, pi].
    const double advanced = 0.25 + 2.0 * M_PI * 3001.0 * 4.0 * kHop / kRate;
    EXPECT_NEAR(end[kParPhase], std::remainder(advanced, 2.0 * M_PI), 2e-3);
    EXPECT_LE(std::fabs(end[kParPhase]), 3.1415927f);
    EXPECT_TRUE(tracker.Tracks().empty());
}

TEST_F(TrackerTest, PartialsAliveAtTheLastFrameGetNoEndPoint)
{
    {
        KoPartialTracker local(set, kHop, kRate);
        for (int m = 0; m < 5; ++m) {
            std::vector<MagPeak> peaks(1);
            peaks[0].frequency = 700.0f;
            peaks[0].amplitude = 0.3f;
            local.Track(peaks, m, FrameTime(m));
        }
    }
    ASSERT_EQ(set.PartialCount(), 1);
    EXPECT_EQ(set.Partial(0)->PointCount(), 5);
    EXPECT_EQ(LastPoint(0)[kParAmplitude], 0.3f);
}

TEST_F(TrackerTest, ALinearGlidePassesACloserStillPeakByPrediction)
{
    // 2 Hz per frame upward, with a weak steady-offset companion 15 Hz below.
    // Once a track is long, its mean lags the glide by more than 15 Hz: only
    // the linear prediction keeps the glide on its own peaks.
    for (int m = 0; m < 60; ++m) {
        const float f = 500.0f + 2.0f * float(m);
        Frame({{f - 15.0f, 0.01f}, {f, 1}});
    }
    ASSERT_EQ(set.PartialCount(), 2);
    const std::vector<float> glide = Frequencies(0);
    ASSERT_EQ(glide.size(), 60u);
    EXPECT_EQ(glide.back(), 618.0f);
    EXPECT_EQ(Frequencies(1).back(), 603.0f);
}

}
