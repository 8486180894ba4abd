#include "KoSynthTestUtil.h"

#include "synth/SynthFile.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// All samples of a set, in floats, without the file.
std::vector<double> RenderSlots(const Ko_ParSet& set, double rate = kRate)
{
    std::vector<double> samples;
    SynthesizeWithPhaseSlots(set, rate, true, [&](const float* x, int count, int64_t, int64_t) {
        samples.insert(samples.end(), x, x + count);
        return true;
    });
    return samples;
}

// A set of one steady 440 Hz partial from 0 to `end` seconds.
std::unique_ptr<Ko_ParSet> SteadySet(float end)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    AddSteadyPartial(*set, 0.0f, end, 440.0f, 0.5f);
    set->UpdateTimeSet();
    return set;
}

double Wrap(double phase)
{
    return std::remainder(phase, kTestTwoPi);
}

struct SegmentCase {
    float f0, f1;          // Hz
    float phase0, phase1;  // radians
    float duration;        // seconds
};

class CubicPhaseTest : public ::testing::TestWithParam<SegmentCase> {};

// Stepping the forward differences over a segment lands on the next point's
// phase (mod 2 pi) with its frequency.
TEST_P(CubicPhaseTest, MeetsBothPoints)
{
    const SegmentCase c = GetParam();
    Ko_ParSet set(0, true);
    const Ko_Par* partial = AddPartial(set, {{0.5f, c.f0, 0.5f, c.phase0},
                                             {0.5f + c.duration, c.f1, 0.5f, c.phase1},
                                             {1.5f, c.f1, 0.0f, 0.0f}});
    oscil_state state;
    ASSERT_TRUE(SetupSegment(*partial, 0, 0.5, kRate, true, state));
    const int length = state.segmentEndSample - state.segmentStartSample;
    ASSERT_EQ(state.segmentStartSample, 22050);
    EXPECT_NEAR(state.phase, std::fmod(double(c.phase0), kTestTwoPi), 1e-12);
    for (int s = 0; s < length; ++s) {
        state.phase += state.phaseStep;
        state.phaseStep += state.phaseStepChange;
        state.phaseStepChange += state.phaseThirdDifference;
    }
    EXPECT_NEAR(Wrap(state.phase - c.phase1), 0.0, 1e-6);
    // The step just before the point straddles it: its centre lies half a
    // sample earlier, where the slope is within a hair of the point's.
    const double endSlope = state.phaseStep - state.phaseStepChange / 2;
    EXPECT_NEAR(endSlope, kTestTwoPi * c.f1 / kRate, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Segments, CubicPhaseTest,
                         ::testing::Values(SegmentCase{440, 440, 0.3f, 2.0f, 0.0232f},
                                           SegmentCase{440, 452, -3.0f, 1.0f, 0.01f},
                                           SegmentCase{2000, 1900, 6.0f, -6.0f, 0.05f},
                                           SegmentCase{100, 5000, 0.0f, 3.1f, 0.2f}));

TEST(SynthWithPhaseTest, BreakpointSamplesCarryTheStoredPhase)
{
    // Constant amplitude in the middle segments; frequencies and phases vary.
    Ko_ParSet set(0, true);
    const std::vector<std::vector<float>> points = {
        {0.10f, 400, 0.5f, 0.0f},  {0.13f, 410, 0.5f, 1.0f},  {0.16f, 430, 0.5f, -2.5f},
        {0.19f, 425, 0.5f, 3.0f},  {0.22f, 415, 0.5f, 0.2f},  {0.25f, 400, 0.5f, -1.4f},
        {0.28f, 400, 0.5f, 2.2f},
    };
    AddPartial(set, points);
    set.UpdateTimeSet();
    KoTempDir dir;
    const std::string path = dir.File("phase.aiff");
    ASSERT_TRUE(SynthWithPhase(&set, path, kRate, true));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    ASSERT_EQ(sound.channels, 1);
    ASSERT_EQ(sound.rate, 44100);
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const int s = int(points[k][0] * kRate + 0.5);
        const double phase = points[k][3];
        const double w = kTestTwoPi * points[k][1] / kRate;
        // 16-bit samples: a quantisation step is 3e-5.
        EXPECT_NEAR(sound.samples[size_t(s)], 0.5 * std::cos(phase), 1e-4) << "point " << k;
        EXPECT_NEAR(sound.samples[size_t(s + 1)], 0.5 * std::cos(phase + w), 2e-3) << "point " << k;
        EXPECT_NEAR(sound.samples[size_t(s - 1)], 0.5 * std::cos(phase - w), 2e-3) << "point " << k;
    }
}

TEST(SynthWithPhaseTest, TwoPointPartialIsOneBump)
{
    Ko_ParSet set(0, true);
    AddPartial(set, {{0.2f, 1000, 0.4f, 0.0f}, {0.6f, 1000, 0.6f, 0.0f}});
    set.UpdateTimeSet();
    const std::vector<double> x = RenderSlots(set);
    const int start = int(0.2 * kRate + 0.5);
    const int end = int(0.6 * kRate + 0.5);
    double peak = 0;
    int peakAt = 0;
    for (int n = 0; n < int(x.size()); ++n) {
        if (n < start || n >= end) {
            ASSERT_EQ(x[size_t(n)], 0.0) << n;
        }
        if (std::abs(x[size_t(n)]) > peak) {
            peak = std::abs(x[size_t(n)]);
            peakAt = n;
        }
    }
    EXPECT_NEAR(peak, 0.5, 1e-3);
    EXPECT_NEAR(peakAt, (start + end) / 2, 30);
}

TEST(SynthWithPhaseTest, SilenceBeforeALatePartial)
{
    Ko_ParSet set(0, true);
    AddPartial(set, {{2.0f, 500, 0.5f, 1.0f}, {2.2f, 500, 0.5f, 1.0f + float(kTestTwoPi * 500 * 0.2)},
                     {2.5f, 500, 0.5f, 0.0f}});
    set.UpdateTimeSet();
    for (double rate : {44100.0, 22050.0, 48000.0}) {
        const std::vector<double> x = RenderSlots(set, rate);
        const size_t first = size_t(std::lround(2.0 * rate));
        for (size_t n = 0; n <= first; ++n)
            ASSERT_EQ(x[n], 0.0) << rate << " " << n;  // the fade-in starts from 0
        EXPECT_NE(x[first + 1], 0.0) << rate;
        // Slot by slot the file covers the whole time index.
        EXPECT_EQ(x.size(), size_t(std::lround(double(set.timeSet.size()) / 8.0 * rate)));
    }
}

TEST(SynthWithPhaseTest, NoiseShareModulatesTheAmplitude)
{
    const struct {
        float noise;
        double minSineShare;
        double maxSineShare;
    } kCases[] = {{0.0f, 0.999, 1.001}, {0.5f, 0.6, 0.8}, {1.0f, 0.0, 0.15}};
    for (const auto& c : kCases) {
        Ko_ParSet set(0, true);
        AddPartial(set, {{0.0f, 800, 0.5f, 0.0f, c.noise},
                         {0.1f, 800, 0.5f, float(kTestTwoPi * 80), c.noise},
                         {0.9f, 800, 0.5f, float(kTestTwoPi * 720), c.noise},
                         {1.0f, 800, 0.5f, float(kTestTwoPi * 800), c.noise}});
        set.UpdateTimeSet();
        const std::vector<double> x = RenderSlots(set);
        const std::vector<float> middle(x.begin() + 4410, x.begin() + 39690);
        // The steady sine part is sqrt(1 - noise) of the amplitude; the slow
        // random modulation leaks a little into the measurement.
        const double sine = ToneAmplitude(middle.data(), 1, 0, middle.size(), 800.0, kRate);
        EXPECT_GE(sine / 0.5, c.minSineShare) << c.noise;
        EXPECT_LE(sine / 0.5, c.maxSineShare) << c.noise;
        EXPECT_TRUE(std::isfinite(sine));
        if (c.noise == 1.0f) {
            double power = 0;
            for (float v : middle)
                power += double(v) * v;
            const double rms = std::sqrt(power / double(middle.size()));
            // Random modulation of about the power of the sinusoid it replaces
            // (rms 0.354 for amplitude 0.5).
            EXPECT_GT(rms, 0.2);
            EXPECT_LT(rms, 0.4);
        }
    }
}

// Sets whose partials span many hours get an index of 64 s slots: such a
// slot renders in pieces of at most kPhaseChunkSamples, which join into the
// same sound as the slot rendered in one piece.
TEST(SynthWithPhaseTest, CoarseSlotsRenderInBoundedPiecesWithTheSameSound)
{
    Ko_ParSet set(0, true);
    AddSteadyPartial(set, 0.5f, 100.0f, 440.0f, 0.3f, 4, 0, 0.37f);
    AddSteadyPartial(set, 20.0f, 64.0f, 660.0f, 0.2f, 4, 0, 1.3f);
    AddSteadyPartial(set, 70.0f, 120.0f, 990.0f, 0.1f, 5, 0, 0.05f);
    // The index such a set gets, built here for a set short enough to render.
    set.timeSlotsPerSecond = Ko_ParSet::kCoarsestTimeSlotsPerSecond;
    set.timeSet = {{0, 1}, {0, 1, 2}};
    constexpr double rate = 8000;  // 512,000 samples a slot

    const auto render = [&](int maxChunk, int& largest) {
        std::vector<float> samples;
        largest = 0;
        SynthesizeWithPhaseSlots(
            set, rate, true,
            [&](const float* x, int count, int64_t, int64_t) {
                samples.insert(samples.end(), x, x + count);
                largest = std::max(largest, count);
                return true;
            },
            maxChunk);
        return samples;
    };
    int largest = 0;
    const std::vector<float> pieces = render(kPhaseChunkSamples, largest);
    EXPECT_LE(largest, kPhaseChunkSamples);
    int whole = 0;
    const std::vector<float> oneSlotAtATime = render(std::numeric_limits<int>::max(), whole);
    EXPECT_EQ(whole, 512000);
    ASSERT_EQ(pieces.size(), size_t(2 * 512000));
    EXPECT_TRUE(pieces == oneSlotAtATime);
    EXPECT_TRUE(render(777, largest) == oneSlotAtATime);
    EXPECT_NE(*std::max_element(pieces.begin(), pieces.end()), 0.0f);
}

TEST(SynthWithPhaseTest, SegmentsOnOneSampleAreSkipped)
{
    Ko_ParSet set(0, true);
    // Points 1 and 2 fall on the same sample; a two-point partial of one
    // sample; a two-point partial of no sample at all.
    AddPartial(set, {{0.1f, 300, 0.5f, 0.0f}, {0.2f, 300, 0.5f, 1.0f}, {0.200001f, 300, 0.5f, 2.0f},
                     {0.3f, 300, 0.5f, 0.5f}, {0.4f, 300, 0.5f, 0.0f}});
    AddPartial(set, {{0.5f, 300, 0.5f, 0.0f}, {0.5f + float(1.0 / kRate), 300, 0.5f, 0.0f}});
    AddPartial(set, {{0.6f, 300, 0.5f, 0.0f}, {0.6000001f, 300, 0.5f, 0.0f}});
    set.UpdateTimeSet();
    const std::vector<double> x = RenderSlots(set);
    for (double v : x)
        ASSERT_TRUE(std::isfinite(v));
    // The partial goes on after the empty segment, from point 2's phase.
    const size_t s = size_t(0.3 * kRate + 0.5);
    EXPECT_NEAR(x[s], 0.5 * std::cos(0.5), 1e-4);
    EXPECT_GT(std::abs(x[size_t(0.25 * kRate)]), 0.0);
}

TEST(SynthWithPhaseTest, WritesAiffWithProgressDialogAndLog)
{
    class DialogCapture : public KoProgressCapture {
    public:
        void OpenDialog(const std::string& title, const std::string& message) override
        {
            opened.push_back(title + "|" + message);
        }
        void CloseDialog() override { ++closed; }
        std::vector<std::string> opened;
        int closed = 0;
    };
    const auto owned = SteadySet(2.0f);
    Ko_ParSet& set = *owned;
    KoTempDir dir;
    KoLogCapture log;
    DialogCapture progress;
    const std::string path = dir.File("out.aiff");
    ASSERT_TRUE(SynthWithPhase(&set, path, 22050.7, true));
    EXPECT_EQ(progress.opened, std::vector<std::string>{"Synthesizing|Synthesizing file..."});
    EXPECT_EQ(progress.closed, 1);
    EXPECT_GT(progress.gaugeUpdates + progress.eventPasses, 0);
    EXPECT_TRUE(log.Contains("Output file opened successfully"));
    EXPECT_TRUE(log.Contains("Closing sound file"));
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, sf_count_t(std::lround(17 / 8.0 * 22050)));
}

// A ".wav" or ".ogg" name holding AIFF bytes misleads every other program:
// the type follows the extension, always mono with the same samples (16-bit
// where the type has a sample size; Ogg Vorbis only keeps the length).
TEST(SynthWithPhaseTest, FileTypeFollowsTheExtension)
{
    const auto owned = SteadySet(0.5f);
    KoTempDir dir;
    constexpr int kPCM16 = SF_FORMAT_PCM_16;
    const struct {
        const char* name;
        int format;
    } cases[] = {
        {"a.aiff", SF_FORMAT_AIFF | kPCM16}, {"b.AIF", SF_FORMAT_AIFF | kPCM16}, {"c.wav", SF_FORMAT_WAV | kPCM16},
        {"d.snd", SF_FORMAT_AU | kPCM16},    {"e.flac", SF_FORMAT_FLAC | kPCM16}, {"f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"g.sound", SF_FORMAT_AIFF | kPCM16}, {"noextension", SF_FORMAT_AIFF | kPCM16},
    };
    TestSound reference;
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(SynthWithPhase(owned.get(), path, 22050, true)) << c.name;
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.name;
        sf_close(file);
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.channels, 1) << c.name;
        EXPECT_EQ(info.samplerate, 22050) << c.name;
        TestSound sound;
        ASSERT_TRUE(ReadTestSound(path, &sound));
        if (reference.samples.empty())
            reference = sound;
        ASSERT_EQ(sound.samples.size(), reference.samples.size()) << c.name;
        if ((c.format & SF_FORMAT_SUBMASK) != kPCM16)
            continue;  // a lossy encoding
        // libsndfile scales floats to FLAC's integers a step apart.
        for (size_t i = 0; i < sound.samples.size(); ++i)
            ASSERT_NEAR(sound.samples[i], reference.samples[i], 1.0f / 32768) << c.name << " " << i;
    }
}

TEST(SynthWithPhaseTest, CancelLeavesAValidShorterFile)
{
    const auto owned = SteadySet(2.0f);
    Ko_ParSet& set = *owned;
    KoTempDir dir;
    KoProgressCapture progress;
    progress.cancelled = true;  // Cancel pressed during the first slot
    const std::string path = dir.File("cancel.aiff");
    ASSERT_TRUE(SynthWithPhase(&set, path, kRate, true));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    EXPECT_EQ(sound.Frames(), 5513);  // round(44100 / 8)
}

TEST(SynthWithPhaseTest, OnlySelectedPartialsWhenAsked)
{
    Ko_ParSet set(0, true);
    AddSteadyPartial(set, 0.0f, 0.5f, 440.0f, 0.5f);
    Ko_Par* chosen = AddSteadyPartial(set, 0.0f, 0.5f, 1320.0f, 0.5f);
    chosen->selection.AddRange(2, 3);
    set.hasSelection = true;
    set.UpdateTimeSet();
    KoTempDir dir;
    const std::string path = dir.File("selected.aiff");
    ASSERT_TRUE(SynthWithPhase(&set, path, kRate, false));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    // The chosen partial sounds whole, the other not at all.
    EXPECT_GT(ToneAmplitude(sound.samples.data(), 1, 4410, 17640, 1320.0, kRate), 0.45);
    EXPECT_LT(ToneAmplitude(sound.samples.data(), 1, 4410, 17640, 440.0, kRate), 0.001);
}

TEST(SynthWithPhaseTest, UncreatableFileIsReported)
{
    const auto owned = SteadySet(0.5f);
    Ko_ParSet& set = *owned;
    KoTempDir dir;
    KoLogCapture log;
    for (double rate : {44100.0, 0.0, -1.0, 1e12, double(NAN)}) {
        const std::string path = rate == 44100.0 ? dir.File("missing/folder/out.aiff") : dir.File("rate.aiff");
        log.Clear();
        EXPECT_FALSE(SynthWithPhase(&set, path, rate, true)) << rate;
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error opening output sound file"}) << rate;
    }
}

}
