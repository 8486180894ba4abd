#include "KoSynthTestUtil.h"

#include "synth/KoSpeedChange.h"
#include "synth/SynthModel.h"

#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Drives the engine as PortAudio would, one 192-frame buffer at a time.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : set(0, true) {}

    int Buffer(unsigned long frames = kHop)
    {
        output.assign(2 * frames, 1.0f);
        return engine.SynthesizeBuffer(nullptr, output.data(), frames, 0.0);
    }

    // Renders until the engine stops itself; returns the blocks rendered.
    int RunToEnd(int limit = 100000)
    {
        int blocks = 0;
        while (blocks < limit && Buffer() == 0)
            ++blocks;
        return blocks;
    }

    // Plays one steady partial from 0 to `end` seconds.
    void PlaySteady(float end, float hz = 1000.0f)
    {
        AddSteadyPartial(set, 0.0f, end, hz, 0.5f);
        set.UpdateTimeSet();
        ASSERT_TRUE(engine.Init(&set));
    }

    // The left channel of `blocks` buffers.
    std::vector<double> Render(int blocks)
    {
        std::vector<double> mono;
        for (int b = 0; b < blocks; ++b) {
            EXPECT_EQ(Buffer(), 0) << engine.Status();
            for (int j = 0; j < kHop; ++j) {
                EXPECT_EQ(output[size_t(2 * j)], output[size_t(2 * j + 1)]);
                mono.push_back(output[size_t(2 * j)]);
            }
        }
        return mono;
    }

    Ko_ParSet set;
    SynthModel engine;
    std::vector<float> output;
};

struct BlockCountCase {
    float stretch;
    int blocks;       // trunc(0.5 + trunc(stretch * 44100 * 2) / 192 - 1)
    int positionStep;
};

class EngineBlockCountTest : public EngineTest, public ::testing::WithParamInterface<BlockCountCase> {};

TEST_P(EngineBlockCountTest, TwoSecondSetStopsByItself)
{
    AddSteadyPartial(set, 0.0f, 2.0f, 440.0f, 0.5f);
    set.UpdateTimeSet();
    engine.mTimeStretch = GetParam().stretch;
    ASSERT_TRUE(engine.Init(&set));
    engine.mPlaying = true;
    EXPECT_EQ(engine.Position(), kHop);
    ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(engine.Position(), kHop + GetParam().positionStep);
    EXPECT_EQ(RunToEnd() + 1, GetParam().blocks);
    EXPECT_STREQ(engine.Status(), "num_frames is zero, stream done");
    EXPECT_FALSE(engine.mPlaying);
    for (float sample : output)
        EXPECT_EQ(sample, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, EngineBlockCountTest,
                         ::testing::Values(BlockCountCase{1.0f, 458, 192}, BlockCountCase{2.0f, 918, 96},
                                           BlockCountCase{0.5f, 229, 384}));

TEST_F(EngineTest, OtherBufferSizesStopTheStream)
{
    PlaySteady(2.0f, 440.0f);
    EXPECT_EQ(Buffer(256), 1);
    EXPECT_STREQ(engine.Status(), "Hop size inavlid: framesPerBuffer = 256, hopSize = 192");
    for (float sample : output)
        EXPECT_EQ(sample, 0.0f);
}

TEST_F(EngineTest, StopStatusesOfUnplayableSets)
{
    // Empty set, scrubbed so that the range check does not stop it first.
    ASSERT_TRUE(engine.Init(&set));
    engine.mScrubTime = 0.5f;
    EXPECT_EQ(Buffer(), 1);
    EXPECT_STREQ(engine.Status(), "num_partials is zero or less");

    // Scrubbing beyond the time index.
    AddSteadyPartial(set, 0.0f, 1.0f, 440.0f, 0.5f);
    set.UpdateTimeSet();
    ASSERT_TRUE(engine.Init(&set));
    EXPECT_STREQ(engine.Status(), "OK");
    engine.mScrubTime = 30.0f;
    EXPECT_EQ(Buffer(), 1);
    EXPECT_STREQ(engine.Status(), "time slot out of time set range!");

    // No set at all.
    ASSERT_TRUE(engine.Init(nullptr));
    engine.mScrubTime = -1.0f;
    EXPECT_EQ(Buffer(), 1);
    EXPECT_STREQ(engine.Status(), "num_frames is zero, stream done");
}

TEST_F(EngineTest, PhasesCarryFromBlockToBlock)
{
    // Partial 1 starts mid-playback, at 0.5 s.
    AddSteadyPartial(set, 0.0f, 1.0f, 1000.0f, 0.5f);
    AddSteadyPartial(set, 0.5f, 1.0f, 2000.0f, 0.5f);
    set.UpdateTimeSet();
    ASSERT_TRUE(engine.Init(&set));
    const double f = 2000.0 * 512.0 / 44100.0;
    while (engine.mCurrentTime < 0.5f)
        ASSERT_EQ(Buffer(), 0);
    const SynthModel::freqPhaseInfo* first = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable()).find(1);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->phase, -1.9634954 * f, 1e-3);
    EXPECT_NEAR(first->frequency, f, 1e-3);
    const double phase = first->phase;
    ASSERT_EQ(Buffer(), 0);
    const SynthModel::freqPhaseInfo* next = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable()).find(1);
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->phase, phase + 4.31969 * f - 1.9634954 * f, 1e-3);

    // The overlapped output is a steady cosine (kernel accuracy through the engine).
    ASSERT_TRUE(engine.Init(&set));
    const std::vector<double> out = Render(100);
    EXPECT_GT(SinusoidSnrDb(out, 2000, out.size(), 1000.0, 44100.0, 0.5), 45.0);
}

TEST_F(EngineTest, LongSteadyPhasesAreFolded)
{
    AddSteadyPartial(set, 0.0f, 20.0f, 5000.0f, 0.5f, 4, 0.0f, 1.0f);
    set.UpdateTimeSet();
    ASSERT_TRUE(engine.Init(&set));
    double largest = 0;
    for (int b = 0; b < 3000; ++b) {
        ASSERT_EQ(Buffer(), 0);
        const auto* info = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable()).find(0);
        largest = std::max(largest, std::abs(info->phase));
    }
    EXPECT_LE(largest, 10000.0 + 4.31969 * 5000.0 * 512 / 44100);
}

TEST_F(EngineTest, SelectionOnlyPlaysSelectedPoints)
{
    // Partial 0 selected from its point at 0.5 s on; partial 1 not at all.
    Ko_Par* selected = AddSteadyPartial(set, 0.0f, 1.0f, 1000.0f, 0.5f);
    AddSteadyPartial(set, 0.0f, 1.0f, 3000.0f, 0.5f);
    selected->selection.AddRange(10, uint32_t(selected->PointCount()));
    set.hasSelection = true;
    set.UpdateTimeSet();

    engine.mSelectionOnly = true;
    ASSERT_TRUE(engine.Init(&set));
    const std::vector<float> played = [&] {
        const std::vector<double> out = Render(200);
        return std::vector<float>(out.begin(), out.end());
    }();
    // A time sounds when the point at or after it is selected: from just
    // after 0.45 s (less the rise of one block).
    const size_t silentUntil = size_t(0.45 * 44100) - 2 * kHop;
    for (size_t n = 0; n < silentUntil; ++n)
        ASSERT_EQ(played[n], 0.0f) << n;
    const size_t from = size_t(0.5 * 44100);
    EXPECT_NEAR(ToneAmplitude(played.data(), 1, from, played.size(), 1000.0, 44100.0), 0.5, 0.01);
    EXPECT_LT(ToneAmplitude(played.data(), 1, from, played.size(), 3000.0, 44100.0), 0.002);

    // Without the flag both play from the start.
    engine.mSelectionOnly = false;
    ASSERT_TRUE(engine.Init(&set));
    const std::vector<double> all = Render(50);
    const std::vector<float> mono(all.begin(), all.end());
    EXPECT_NEAR(ToneAmplitude(mono.data(), 1, 2000, mono.size(), 3000.0, 44100.0), 0.5, 0.01);
}

TEST_F(EngineTest, AtMost512PartialsPerBlock)
{
    for (int i = 0; i < 600; ++i)
        AddSteadyPartial(set, 0.0f, 1.0f, 100.0f + float(i), 0.001f);
    set.UpdateTimeSet();
    engine.SetMaxPartials(512);
    ASSERT_TRUE(engine.Init(&set));
    ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(engine.MaxComputed(), 512);
    EXPECT_EQ(engine.MaxSkipped(), 88);
    auto& table = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable());
    EXPECT_NE(table.find(511), nullptr);
    EXPECT_EQ(table.find(512), nullptr);
    EXPECT_EQ(table.Statistics().fullEvents, 0);

    KoLogCapture log;
    engine.Init(&set);
    engine.mPlaying = false;
    // SynthPlay reports the previous run's figures before it starts.
    ASSERT_EQ(Buffer(), 0);
    engine.SynthPlay(&set);
    EXPECT_TRUE(log.Contains("SynthModel last status is: OK"));
    EXPECT_TRUE(log.Contains("Maximum skipped partials: 88"));
    EXPECT_TRUE(log.Contains("Maximum computed partials: 512"));
    EXPECT_TRUE(log.Contains("Table full events: 0"));
}

// Which partials a block renders when more are alive than the limit: the
// loudest at the block's time; of equal ones, the earlier in the set.
struct LimitCase {
    const char* name;
    int limit;
    std::vector<float> amplitudes;  // one steady partial each, in set order
    std::vector<int> played;        // partial indices
};

class EngineLimitTest : public EngineTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EngineLimitTest, SkipsTheQuietest)
{
    const LimitCase& c = GetParam();
    for (size_t i = 0; i < c.amplitudes.size(); ++i)
        AddSteadyPartial(set, 0.0f, 1.0f, 300.0f + 100.0f * float(i), c.amplitudes[i]);
    set.UpdateTimeSet();
    engine.SetMaxPartials(c.limit);
    ASSERT_TRUE(engine.Init(&set));
    EXPECT_EQ(engine.MaxPartials(), c.limit);
    ASSERT_EQ(Buffer(), 0);
    auto& table = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable());
    std::vector<int> played;
    for (int i = 0; i < int(c.amplitudes.size()); ++i) {
        if (table.find(i))
            played.push_back(i);
    }
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(engine.MaxComputed(), int(c.played.size()));
    EXPECT_EQ(engine.MaxSkipped(), int(c.amplitudes.size() - c.played.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EngineLimitTest,
    ::testing::Values(LimitCase{"underTheLimit", 4, {0.1f, 0.2f, 0.3f}, {0, 1, 2}},
                      LimitCase{"loudestWhereverTheyAre", 4, {0.1f, 0.02f, 0.3f, 0.05f, 0.2f, 0.02f, 0.4f}, {0, 2, 4, 6}},
                      LimitCase{"quietestLast", 3, {0.5f, 0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2}},
                      LimitCase{"quietestFirst", 3, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {2, 3, 4}},
                      LimitCase{"tiesKeepSetOrder", 3, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {0, 1, 2}},
                      LimitCase{"silentOnesGoFirst", 2, {0.0f, 0.001f, -0.5f, 0.002f}, {1, 3}},
                      LimitCase{"one", 1, {0.1f, 0.3f, 0.2f}, {1}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, TheLimitChoosesAtEachBlocksTime)
{
    // Partial 0 swells from 0.01 to 0.5 while partial 1 stays at 0.2: with
    // room for one, 1 sounds first and 0 takes over after they cross.
    AddPartial(set, {{0.0f, 500.0f, 0.01f, 0.0f}, {1.0f, 500.0f, 0.5f, 0.0f}});
    AddSteadyPartial(set, 0.0f, 1.0f, 1500.0f, 0.2f);
    set.UpdateTimeSet();
    engine.SetMaxPartials(1);
    ASSERT_TRUE(engine.Init(&set));
    auto playing = [&] {
        auto& table = const_cast<SynthModel::PhaseTable&>(engine.CurrentPhaseTable());
        return table.find(0) ? 0 : table.find(1) ? 1 : -1;
    };
    ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(playing(), 1);
    while (engine.mCurrentTime < 0.5f)
        ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(engine.MaxSkipped(), 1);
}

TEST_F(EngineTest, TheLimitTakesEffectAtTheNextInit)
{
    for (int i = 0; i < 10; ++i)
        AddSteadyPartial(set, 0.0f, 1.0f, 300.0f + 100.0f * float(i), 0.1f);
    set.UpdateTimeSet();
    ASSERT_TRUE(engine.Init(&set));
    EXPECT_EQ(engine.MaxPartials(), SynthModel::kDefaultMaxPartials);
    engine.SetMaxPartials(4);
    ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(engine.MaxComputed(), 10);
    ASSERT_TRUE(engine.Init(&set));
    ASSERT_EQ(Buffer(), 0);
    EXPECT_EQ(engine.MaxComputed(), 4);
    EXPECT_EQ(engine.MaxSkipped(), 6);
    EXPECT_EQ(engine.CurrentPhaseTable().SlotCount(), SynthModel::PhaseTableSlotsFor(4));

    // Out-of-range settings are clamped.
    engine.SetMaxPartials(0);
    EXPECT_EQ(engine.MaxPartials(), 1);
    engine.SetMaxPartials(1 << 30);
    EXPECT_EQ(engine.MaxPartials(), SynthModel::kMaxPartialsLimit);
}

TEST(PhaseTableSizeTest, APrimeAtLeastTwiceTheLimit)
{
    const std::pair<int, int> cases[] = {{1, 2}, {4, 11}, {512, 1031}, {4096, 8209}, {0, 2}, {-5, 2}};
    for (const auto& [limit, slots] : cases)
        EXPECT_EQ(SynthModel::PhaseTableSlotsFor(limit), slots) << limit;
    EXPECT_GE(SynthModel::PhaseTableSlotsFor(SynthModel::kMaxPartialsLimit), 2 * SynthModel::kMaxPartialsLimit);
}

TEST_F(EngineTest, HeldLockGivesASilentBlock)
{
    PlaySteady(2.0f);
    Render(20);
    const float time = engine.mCurrentTime;
    const int position = engine.Position();

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread editor([&] {
        smLocker lock(set.accessLock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    const std::vector<double> fading = Render(1);
    release = true;
    editor.join();

    // The previous block fades out over the hop; nothing new comes in.
    EXPECT_GT(std::abs(fading[0]) + std::abs(fading[1]) + std::abs(fading[2]), 0.0);
    EXPECT_LT(std::abs(fading[kHop - 1]), 0.01);
    EXPECT_EQ(engine.mCurrentTime, time);
    EXPECT_EQ(engine.Position(), position + kHop);
    // And back in over the next one.
    const std::vector<double> back = Render(1);
    EXPECT_LT(std::abs(back[0]), 0.01);
    EXPECT_GT(std::abs(back[kHop - 1]) + std::abs(back[kHop - 2]) + std::abs(back[kHop - 3]), 0.0);
}

TEST_F(EngineTest, ScrubbingFreezesThePosition)
{
    PlaySteady(2.0f);
    engine.mScrubTime = 1.0f;
    Render(2000);  // far more than the set's blocks: scrubbing never ends by itself
    EXPECT_EQ(engine.mCurrentTime, 1.0f);
    EXPECT_EQ(engine.Position(), 44100);
    EXPECT_EQ(engine.BlocksLeft(), 229);
    engine.mScrubTime = -1.0f;
    Render(1);
    EXPECT_EQ(engine.Position(), 44100 + kHop);
    EXPECT_EQ(RunToEnd(), 228);
}

TEST_F(EngineTest, SpeedChangeResyncsTheBlocksLeft)
{
    PlaySteady(2.0f);
    Render(229);
    // Half way: at half speed the rest takes twice as long.
    engine.mTimeStretch = 2.0f;
    engine.mResync = true;
    Render(1);
    EXPECT_FALSE(engine.mResync);
    const int left = engine.BlocksLeft();
    EXPECT_NEAR(left, 2 * 229, 3);
    EXPECT_EQ(RunToEnd(), left);
}

// The main thread changes the speed (stretch, then flag) while the audio
// thread reads both at the start of a block. Wherever the change lands among
// the block's two reads, the blocks left end up computed at the new speed:
// at this block, or at the next one because the flag is still set.
TEST(SpeedChangeTest, AChangeLandingAnywhereAmongTheReadsIsComputedAtTheNewSpeed)
{
    // The shared values as the audio thread sees them; `change` runs once,
    // right after the read numbered `landsAfter` (0: before any read).
    struct Shared {
        bool flag = false;
        float stretch = 1.0f;
        int reads = 0;
        int landsAfter = 0;
        void Change()
        {
            stretch = 2.0f;
            flag = true;
        }
        void Read()
        {
            if (++reads == landsAfter)
                Change();
        }
    };
    struct Flag {
        Shared& shared;
        bool exchange(bool value)
        {
            const bool old = shared.flag;
            shared.flag = value;
            shared.Read();
            return old;
        }
    };
    struct Stretch {
        Shared& shared;
        float load() const
        {
            const float value = shared.stretch;
            shared.Read();
            return value;
        }
    };
    for (const int landsAfter : {0, 1, 2}) {
        Shared shared;
        shared.landsAfter = landsAfter;
        if (landsAfter == 0)
            shared.Change();
        Flag flag{shared};
        const Stretch stretch{shared};
        // The block, then the next one, each recomputing when its flag says so.
        float computedAt = 1.0f;
        for (int block = 0; block < 2; ++block) {
            const KoSpeedReading reading = KoTakeSpeedChange(flag, stretch);
            if (reading.resync)
                computedAt = reading.stretch;
        }
        EXPECT_EQ(computedAt, 2.0f) << "the change landed after read " << landsAfter;
        EXPECT_FALSE(shared.flag) << landsAfter;
    }
}

// A partial drawn past the end while playing: the main thread extends the
// end and the playback goes on to it; an end before the current one changes
// nothing.
TEST_F(EngineTest, ExtendingTheEndPlaysOnToIt)
{
    PlaySteady(2.0f);
    Render(229);
    engine.ExtendEnd(1.0f);
    EXPECT_FALSE(engine.mResync) << "never shortened";
    {
        smLocker lock(set.accessLock);
        AddSteadyPartial(set, 1.5f, 3.0f, 2000.0f, 0.5f);
        set.UpdateTimeSet();
    }
    engine.ExtendEnd(set.maxTime);
    EXPECT_EQ(engine.EndTime(), 3.0f);
    Render(1);
    // From about 1 s on to 3 s instead of 2 s, at 192 frames a block.
    EXPECT_NEAR(engine.BlocksLeft(), 2 * 229, 2);
    const int left = engine.BlocksLeft();
    EXPECT_EQ(RunToEnd(), left);
}

TEST_F(EngineTest, PitchAndVolumeApplyAtTheNextBlock)
{
    PlaySteady(2.0f);
    Render(10);
    engine.mPitchFactor = 2.0f;
    engine.mVolume = 0.5f;
    Render(2);
    const std::vector<double> out = Render(100);
    std::vector<float> mono(out.begin(), out.end());
    EXPECT_NEAR(ToneAmplitude(mono.data(), 1, 0, mono.size(), 2000.0, 44100.0), 0.25, 0.01);
    EXPECT_LT(ToneAmplitude(mono.data(), 1, 0, mono.size(), 1000.0, 44100.0), 0.01);
}

TEST(PhaseTableTest, DoubleHashingProbesAndStatistics)
{
    SynthModel::PhaseTable table(521);
    ASSERT_EQ(table.SlotCount(), 521);
    ASSERT_NE(table.insert(3, {1.0, 2.0}), nullptr);
    // 3 + 521 lands on 3's slot first; its second probe moves by
    // (524 mod 520) + 1 = 5.
    ASSERT_NE(table.insert(524, {3.0, 4.0}), nullptr);
    EXPECT_EQ(table.Slot(3).key, 3);
    EXPECT_EQ(table.Slot(8).key, 524);
    EXPECT_EQ(table.find(524)->frequency, 3.0);
    EXPECT_EQ(table.find(1000), nullptr);
    EXPECT_EQ(table.Statistics().inserts, 2);
    EXPECT_EQ(table.Statistics().insertProbes, 3);
    EXPECT_EQ(table.Statistics().finds, 2);

    table.clear();
    table.ResetStatistics();
    for (int key = 0; key < 521; ++key)
        ASSERT_NE(table.insert(key * 7, {}), nullptr) << key;
    EXPECT_EQ(table.insert(9999, {}), nullptr);
    EXPECT_EQ(table.Statistics().fullEvents, 1);
    EXPECT_EQ(table.find(9999), nullptr);
    EXPECT_EQ(table.Statistics().findProbes, 521);
}

TEST(SynthModelSetupTest, FirstInitLogsTheBlockParameters)
{
    KoLogCapture log;
    SynthModel engine;
    EXPECT_TRUE(engine.Initialized());
    EXPECT_TRUE(log.Contains("oversample 32, window_points 9, outlen 384, srate 44100.000000, freqfactor 0.011610"));
    EXPECT_EQ(SynthModel::SetupSynthModel(), gSynthControl);
    EXPECT_EQ(SynthModel::SetupSynthModel(), gSynthControl);
}

}
