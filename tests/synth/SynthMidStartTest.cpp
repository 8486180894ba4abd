// A start in the middle of a set sounds as the same stretch played from the
// beginning: the partials alive at the start point come in with the phases
// they reached over the blocks before it.

#include "KoSynthTestUtil.h"

#include "synth/SynthModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kHop = SynthModel::kHopSize;
constexpr int kFirstPosition = kHop;  // where playback from the beginning starts

// A partial from `start` to `end` s, points every 50 ms, whose frequency
// wanders around `hz` (so its phase depends on every block it played).
void AddWanderingPartial(Ko_ParSet& set, float start, float end, float hz, float amplitude)
{
    std::vector<std::vector<float>> points;
    for (float t = start; t <= end + 1e-4f; t += 0.05f)
        points.push_back({std::min(t, end), hz * (1.0f + 0.03f * std::sin(7.0f * t + hz)), amplitude, 0.0f});
    AddPartial(set, points);
}

// Partials born before the start points, at them and after them, ending
// before them and after, one over the whole set.
void FillSet(Ko_ParSet& set)
{
    AddWanderingPartial(set, 0.0f, 40.0f, 220.0f, 0.1f);
    AddWanderingPartial(set, 3.3f, 36.1f, 1234.5f, 0.05f);
    AddWanderingPartial(set, 15.2f, 17.0f, 3456.7f, 0.08f);
    AddWanderingPartial(set, 15.99f, 33.0f, 9876.5f, 0.02f);
    AddWanderingPartial(set, 16.0f, 18.0f, 660.0f, 0.07f);
    AddWanderingPartial(set, 10.0f, 15.9f, 500.0f, 0.1f);
    AddWanderingPartial(set, 20.0f, 39.0f, 123.4f, 0.06f);
    AddSteadyPartial(set, 31.5f, 39.5f, 18000.0f, 0.03f, 4, 0.0f, 0.5f);
    set.UpdateTimeSet();
}

// Every buffer of a playback from `start` (<= 0: the beginning) to its end.
std::vector<std::vector<float>> Play(Ko_ParSet& set, float start, float stretch, float pitch, bool selectionOnly,
                                     int* position = nullptr)
{
    SynthModel engine;
    engine.mStartTime = start;
    engine.mTimeStretch = stretch;
    engine.mPitchFactor = pitch;
    engine.mSelectionOnly = selectionOnly;
    EXPECT_TRUE(engine.Init(&set));
    if (position)
        *position = engine.Position();
    std::vector<std::vector<float>> buffers;
    std::vector<float> buffer(2 * kHop);
    while (engine.SynthesizeBuffer(nullptr, buffer.data(), kHop, 0.0) == 0)
        buffers.push_back(buffer);
    return buffers;
}

struct MidStartCase {
    const char* name;
    float start;    // seconds: a multiple of 16 s lands on the blocks of a playback from 0
    float stretch;  // 1 / speed
    float pitch;
    bool selectionOnly;
};

class SynthMidStartTest : public ::testing::TestWithParam<MidStartCase> {};

TEST_P(SynthMidStartTest, SoundsAsTheSameStretchPlayedFromTheBeginning)
{
    const MidStartCase& c = GetParam();
    Ko_ParSet set(0, true);
    FillSet(set);
    if (c.selectionOnly) {
        // A partial heard only in its second half, born before the start.
        Ko_Par& partial = *set.Partial(1);
        partial.selection.AddRange(uint32_t(partial.PointCount() / 2), uint32_t(partial.PointCount()));
        set.Partial(0)->selection.AddRange(0, uint32_t(set.Partial(0)->PointCount()));
        set.hasSelection = true;
    }
    const std::vector<std::vector<float>> whole = Play(set, -1.0f, c.stretch, c.pitch, c.selectionOnly);
    int position = 0;
    const std::vector<std::vector<float>> middle = Play(set, c.start, c.stretch, c.pitch, c.selectionOnly, &position);

    const int step = c.stretch == 1.0f ? kHop : int(kHop / c.stretch + 0.5);
    ASSERT_EQ((position - kFirstPosition) % step, 0) << "the start must land on the blocks from 0";
    const size_t offset = size_t((position - kFirstPosition) / step);
    ASSERT_EQ(whole.size(), offset + middle.size());
    // The first buffer of the start fades in from silence; from the second
    // on the two playbacks send the same sound.
    double largest = 0;
    double loudest = 0;
    for (size_t m = 1; m < middle.size(); ++m) {
        for (size_t j = 0; j < middle[m].size(); ++j) {
            largest = std::max(largest, std::fabs(double(middle[m][j]) - double(whole[offset + m][j])));
            loudest = std::max(loudest, std::fabs(double(whole[offset + m][j])));
        }
    }
    EXPECT_GT(loudest, 0.05) << "the stretch after the start sounds";
    EXPECT_LE(largest, 1e-6) << "largest difference in " << middle.size() << " buffers";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SynthMidStartTest,
    ::testing::Values(MidStartCase{"At16s", 16.0f, 1.0f, 1.0f, false},
                      MidStartCase{"At32s", 32.0f, 1.0f, 1.0f, false},
                      MidStartCase{"HalfSpeed", 16.0f, 2.0f, 1.0f, false},
                      MidStartCase{"FifthUp", 32.0f, 1.0f, 1.5f, false},
                      MidStartCase{"SelectionOnly", 32.0f, 1.0f, 1.0f, true}),
    [](const ::testing::TestParamInfo<MidStartCase>& info) { return std::string(info.param.name); });

TEST(SynthMidStartReplayTest, ReplaysOnlyThePastOfThePartialsAliveAtTheStart)
{
    Ko_ParSet set(0, true);
    // Long gone at 16 s, alive since 14 s, and born after the start.
    AddSteadyPartial(set, 0.0f, 12.0f, 300.0f, 0.1f);
    AddSteadyPartial(set, 14.0f, 20.0f, 400.0f, 0.1f);
    AddSteadyPartial(set, 17.0f, 20.0f, 500.0f, 0.1f);
    set.UpdateTimeSet();
    SynthModel engine;
    ASSERT_TRUE(engine.Init(&set));
    EXPECT_EQ(engine.ReplayedBlocks(), 0) << "a playback from the beginning has no past";
    engine.mStartTime = 16.0f;
    ASSERT_TRUE(engine.Init(&set));
    // Blocks of a playback from 0 between 14 s and the start.
    const int64_t expected = (int64_t(16 * 44100) - int64_t(std::ceil(14.0 * 44100 - kHop))) / kHop + 1;
    EXPECT_NEAR(double(engine.ReplayedBlocks()), double(expected), 1.0);
    EXPECT_EQ(engine.CurrentPhaseTable().UsedCount(), 1);
}

}
