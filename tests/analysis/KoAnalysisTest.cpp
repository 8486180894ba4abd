/*
 * Tests three things: the analysis settings derived from a minimum pitch, the refusals
 * AnalyzeAndTrack makes before it allocates, and the partials KoAnalyzeSoundFile finds in sounds
 * made with sox. The sounds cover steady sines, harmonics, close sines, a glide, stereo, silence
 * and short sounds, and the tests also check the log lines written. The AnalysisTest fixture
 * supplies a temporary directory and an Analyze that always leaves a set to dereference.
 * LongPartials sets aside the brief tracks that a sound's abrupt edges can leave. Several tests
 * call AnalyzeAndTrack directly on an open libsndfile handle with the 32 Hz settings from
 * kSettings. CancelTest replaces the clock for the length of each test.
 */
#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoAnalyzeLP.h"
#include "analysis/KoSoundFile.h"
#include "base/KoClock.h"

#include "KoAllocationCounter.h"
#include "KoAnalysisTestSounds.h"
#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Amplitude ratio in decibels: a ratio of 1 gives 0 dB, and 1.00115 gives about 0.01 dB.
double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Settings for the minimum pitches of the edge-case table, at 44100 Hz.
struct SettingsCase {
    float pitch;
    unsigned fftSize, windowLength, hopSize;
    double alpha;
    const char* kaiserLine;  // null: none logged
};

// For 0, negative and NaN pitches the settings fall back to an FFT of 8192, a window of 4095, a
// hop of 512 and alpha 8.0, and no Kaiser line is logged.
const SettingsCase kSettings[] = {
    {32.0f, 16384, 5433, 1024, 11.977794, "Kasier -90dB alpha is 11.977794, width 64.000000 Hz, length 5433 samples"},
    {100.0f, 4096, 1739, 256, 11.977794, "Kasier -90dB alpha is 11.977794, width 200.000000 Hz, length 1739 samples"},
    {40.0f, 16384, 4347, 1024, 11.977794, "Kasier -90dB alpha is 11.977794, width 80.000000 Hz, length 4346 samples"},
    {0.0f, 8192, 4095, 512, 8.0, nullptr},
    {-5.0f, 8192, 4095, 512, 8.0, nullptr},
    {NAN, 8192, 4095, 512, 8.0, nullptr},
};

TEST(AnalysisSettings, FromTheMinimumPitch)
{
    // Each pitch must give these exact settings. The captured log must hold only the Kaiser line
    // (when there is one) and then the fftsize line.
    for (const SettingsCase& c : kSettings) {
        KoLogCapture log;
        KoAnalysisSettings settings;
        ASSERT_TRUE(KoAnalysisSettingsFor(c.pitch, 44100, settings)) << c.pitch;
        EXPECT_EQ(settings.fftSize, c.fftSize) << c.pitch;
        EXPECT_EQ(settings.windowLength, c.windowLength) << c.pitch;
        EXPECT_EQ(settings.hopSize, c.hopSize) << c.pitch;
        EXPECT_NEAR(settings.alpha, c.alpha, 1e-6) << c.pitch;
        std::vector<std::string> expected;
        if (c.kaiserLine)
            expected.push_back(c.kaiserLine);
        expected.push_back("fftsize " + std::to_string(c.fftSize) + ", windsize " + std::to_string(c.windowLength)
                           + ", hopsize " + std::to_string(c.hopSize));
        EXPECT_EQ(log.Lines(), expected) << c.pitch;
    }
}

TEST(AnalysisSettings, RefusesPitchesThatNeedAnFFTAbove2To22PointsOrNoHop)
{
    KoAnalysisSettings settings;
    // 0.1 Hz still fits: a window just under 2^21 samples, an FFT of 2^22.
    ASSERT_TRUE(KoAnalysisSettingsFor(0.1f, 44100, settings));
    // kMaxAnalysisFFTSize is the 4194304-point (2^22) limit that the refusal messages name.
    EXPECT_EQ(settings.fftSize, kMaxAnalysisFFTSize);

    const std::pair<float, const char*> refused[] = {
        {0.08f, "Minimum pitch 0.080000 Hz is too low: the analysis FFT would exceed 4194304 points"},
        {1e-30f, "Minimum pitch 0.000000 Hz is too low: the analysis FFT would exceed 4194304 points"},
        {1e6f, "Minimum pitch 1000000.000000 Hz is too high for a sampling rate of 44100 Hz: the hop size would be 0"},
    };
    for (const auto& [pitch, reason] : refused) {
        KoLogCapture log;
        KoAnalysisSettings untouched;
        // A value no real setting would have, so that a refused call is seen to leave the output
        // untouched.
        untouched.fftSize = 7;
        EXPECT_FALSE(KoAnalysisSettingsFor(pitch, 44100, untouched)) << pitch;
        EXPECT_EQ(untouched.fftSize, 7u);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back(), reason);
    }
}

TEST(AnalyzeAndTrack, RefusesSettingsItCannotRunWithoutAllocating)
{
    struct Case {
        unsigned fftSize, windowLength, hopSize, rate, channels;
        const char* reason;
    };
    const Case cases[] = {
        {1u << 23, 4095, 512, 44100, 1, "FFT size 8388608 exceeds the largest analysis FFT of 4194304 points"},
        {4096, 4097, 256, 44100, 1,
         "Analysis settings out of range: fftsize 4096, windsize 4097, hopsize 256, rate 44100, channels 1"},
        {4096, 4095, 0, 44100, 1,
         "Analysis settings out of range: fftsize 4096, windsize 4095, hopsize 0, rate 44100, channels 1"},
        {4096, 4095, 256, 44100, 0,
         "Analysis settings out of range: fftsize 4096, windsize 4095, hopsize 256, rate 44100, channels 0"},
    };
    for (const Case& c : cases) {
        KoLogCapture log;
        // The sound handle is null and the frame count is 10. Each case must therefore be refused
        // before anything is read.
        Ko_ParSet set(0, true);
        const int64_t before = KoAllocationCount();
        EXPECT_FALSE(AnalyzeAndTrack(c.fftSize, c.windowLength, 8.0, 0.0f, c.hopSize, c.rate, 10, nullptr, c.channels,
                                     0, 10000, set));
        // Fewer than 10 allocations in all: the refusal must come before the analysis sets up its
        // buffers.
        EXPECT_LT(KoAllocationCount() - before, 10);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.reason});
    }
}

// Points of all partials, with the sound's own times.
struct Point {
    float time, frequency, amplitude, phase;
};

// Copies each row's four columns into a Point, keeping the partial's order.
std::vector<Point> PointsOf(const Ko_Par& partial)
{
    std::vector<Point> points;
    for (int k = 0; k < partial.PointCount(); ++k) {
        const float* row = partial.Row(k);
        points.push_back({row[kParTime], row[kParFrequency], row[kParAmplitude], row[kParPhase]});
    }
    return points;
}

class AnalysisTest : public ::testing::Test {
protected:
    // Analyses with the driver, failing the test when it does not succeed.
    KoAnalysisResult Analyze(const std::string& path, float minimumPitch = 32.0f)
    {
        KoAnalysisResult result;
        EXPECT_TRUE(KoAnalyzeSoundFile(path, minimumPitch, result)) << path;
        // A failed analysis may leave `partials` null. An empty set lets the tests fail on counts
        // instead of dereferencing null.
        if (!result.partials)
            result.partials = std::make_unique<Ko_ParSet>(0, true);
        return result;
    }
    // Partials lasting longer than `seconds`.
    static std::vector<const Ko_Par*> LongPartials(const Ko_ParSet& set, float seconds)
    {
        std::vector<const Ko_Par*> partials;
        for (int i = 0; i < set.PartialCount(); ++i) {
            // Strictly longer: a partial lasting exactly `seconds` is left out.
            if (set.Partial(i)->endTime - set.Partial(i)->startTime > seconds)
                partials.push_back(set.Partial(i));
        }
        return partials;
    }

    KoTempDir dir;
};

// A steady sine of amplitude 0.5, away from both ends of the sound (half a
// window), keeps its amplitude within 0.01 dB and its frequency within
// 0.01 Hz, whatever its place between two bins.
class SteadySineTest : public AnalysisTest, public ::testing::WithParamInterface<double> {};

TEST_P(SteadySineTest, IsFoundWithItsAmplitudeAndFrequency)
{
    const double frequency = GetParam();
    const std::string path = KoMakeTestSound(dir, "sine.wav", "1.5 sine " + std::to_string(frequency) + " vol 0.5");
    KoLogCapture log;
    const KoAnalysisResult result = Analyze(path);
    EXPECT_EQ(result.sampleRate, 44100);
    const Ko_ParSet& set = *result.partials;
    // Only the sine's own track lasts beyond 1 s; the edge splatter is at most two points.
    const auto longest = LongPartials(set, 1.0f);
    ASSERT_EQ(longest.size(), 1u) << log.Joined();
    const std::vector<Point> points = PointsOf(*longest[0]);
    // 1.5 s = 66150 frames: 64 frames of 1024, the partial alive to the last.
    ASSERT_EQ(points.size(), 64u);
    // The sine starts and stops dead at the centre of the first frame and
    // inside the last frame's window: its splatter may pass the threshold
    // there, and only there.
    for (int i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        if (&partial != longest[0]) {
            EXPECT_LE(partial.PointCount(), 2) << i;
            EXPECT_TRUE(partial.startTime == 0.0f || partial.startTime == points.back().time) << i;
        }
    }
    // 2716 samples is about 0.0616 s. Points nearer than this to either end are not checked for
    // accuracy.
    const float halfWindow = 2716.0f / 44100.0f;
    int checked = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const Point& p = points[k];
        // The time must equal, exactly, the frame's position computed in double and then rounded
        // to float. Example: k = 43 gives 44032 / 44100, about 0.99846 s.
        EXPECT_EQ(p.time, float(double(k) * 1024.0 / 44100.0));
        EXPECT_TRUE(std::isfinite(p.frequency) && std::isfinite(p.amplitude) && std::isfinite(p.phase));
        if (p.time < halfWindow || p.time > 1.5f - halfWindow)
            continue;
        EXPECT_NEAR(Db(p.amplitude / 0.5), 0.0, 0.01) << p.time;
        EXPECT_NEAR(p.frequency, frequency, 0.01) << p.time;
        ++checked;
    }
    // Frames 3 to 61 fall inside the half-window margins, which makes 59 checked points.
    EXPECT_GT(checked, 50);
    // Frame 0 is centred on the first sample: half its window reads zeros.
    EXPECT_NEAR(points[0].amplitude, 0.25, 0.01);
    // Frame 0 sees only half its window, so its frequency is held only to 1 Hz.
    EXPECT_NEAR(points[0].frequency, frequency, 1.0);
}

// 1000 Hz lies half a bin off (bins are 2.69 Hz wide), 2691.65 Hz almost on one.
INSTANTIATE_TEST_SUITE_P(Frequencies, SteadySineTest, ::testing::Values(440.0, 1000.0, 2691.65, 7777.7, 15000.0));

TEST_F(AnalysisTest, ALongSteadySineIsOnePartialWithFinitePredictions)
{
    // Twelve seconds of an unchanging partial: Burg's later stages see their
    // errors vanish; the track must neither break nor produce NaN.
    const std::string path = KoMakeTestSound(dir, "long.wav", "12 sine 3000 vol 0.5", 1, 44100, 16);
    const KoAnalysisResult result = Analyze(path);
    ASSERT_EQ(result.partials->PartialCount(), 1);
    const Ko_Par& partial = *result.partials->Partial(0);
    // 529200 / 1024 = 516.8, so 516 frames, and the partial must cover all of them.
    EXPECT_EQ(partial.PointCount(), 12 * 44100 / 1024);
    for (const Point& p : PointsOf(partial))
        ASSERT_TRUE(std::isfinite(p.frequency) && std::isfinite(p.amplitude) && std::isfinite(p.phase));
    // Both extremes within 0.5 Hz of 3000 Hz: the frequency never drifts over the twelve seconds.
    EXPECT_NEAR(partial.minFreq, 3000.0f, 0.5f);
    EXPECT_NEAR(partial.maxFreq, 3000.0f, 0.5f);
}

TEST_F(AnalysisTest, AHarmonicToneGivesOnePartialPerHarmonic)
{
    const std::string path = KoMakeTestSound(
        dir, "tone.wav", "2 sine 220 sine 440 sine 660 sine 880 sine 1100 remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06", 5);
    const KoAnalysisResult result = Analyze(path);
    const auto partials = LongPartials(*result.partials, 1.5f);
    ASSERT_EQ(partials.size(), 5u);
    // The remix gains, which are the amplitudes each harmonic should be found at.
    const double amplitudes[] = {0.30, 0.15, 0.10, 0.075, 0.06};
    // Births go from the highest peak down.
    for (size_t h = 0; h < 5; ++h) {
        // Partial 4 is the 220 Hz harmonic and partial 0 is the 1100 Hz one.
        const Ko_Par& partial = *partials[4 - h];
        const double frequency = 220.0 * double(h + 1);
        for (const Point& p : PointsOf(partial)) {
            if (p.time < 0.1f || p.time > 1.9f)
                continue;
            EXPECT_NEAR(p.frequency, frequency, 0.01) << h << " " << p.time;
            EXPECT_NEAR(Db(p.amplitude / amplitudes[h]), 0.0, 0.05) << h << " " << p.time;
        }
    }
}

TEST_F(AnalysisTest, TwoCloseSinesStayApart)
{
    // 65 Hz apart: just over the main lobe of the 32 Hz analysis.
    const std::string path =
        KoMakeTestSound(dir, "two.wav", "2 sine 440 sine 505 remix 1v0.25,2v0.25", 2);
    const KoAnalysisResult result = Analyze(path);
    const auto partials = LongPartials(*result.partials, 1.5f);
    ASSERT_EQ(partials.size(), 2u);
    // In the set's order the 505 Hz track comes first.
    const double frequencies[] = {505.0, 440.0};
    for (size_t i = 0; i < 2; ++i) {
        for (const Point& p : PointsOf(*partials[i])) {
            if (p.time > 0.1f && p.time < 1.9f) {
                EXPECT_NEAR(p.frequency, frequencies[i], 0.01) << i << " " << p.time;
            }
        }
    }
}

TEST_F(AnalysisTest, TheSameSoundGivesTheSamePartialsEveryTime)
{
    const std::string path = KoMakeTestSound(dir, "tone.wav", "1 sine 440 sine 660 remix 1v0.3,2v0.2", 2);
    const KoAnalysisResult first = Analyze(path);
    const KoAnalysisResult second = Analyze(path);
    ASSERT_EQ(first.partials->PartialCount(), second.partials->PartialCount());
    for (int i = 0; i < first.partials->PartialCount(); ++i) {
        const Ko_Par& a = *first.partials->Partial(i);
        const Ko_Par& b = *second.partials->Partial(i);
        ASSERT_EQ(a.PointCount(), b.PointCount()) << i;
        // Four floats per point are compared. std::equal uses float ==, so a NaN anywhere would
        // count as a difference.
        EXPECT_TRUE(std::equal(a.data, a.data + 4 * a.PointCount(), b.data)) << i;
    }
}

TEST_F(AnalysisTest, AGlideIsOnePartialFollowingItsFrequency)
{
    // sox's ':' sweep is linear: 300 Hz to 600 Hz in 3 s.
    const std::string path = KoMakeTestSound(dir, "glide.wav", "3 sine 300:600 vol 0.5");
    const KoAnalysisResult result = Analyze(path);
    const auto partials = LongPartials(*result.partials, 2.5f);
    ASSERT_EQ(partials.size(), 1u);
    int checked = 0;
    for (const Point& p : PointsOf(*partials[0])) {
        if (p.time < 0.1f || p.time > 2.9f)
            continue;
        // The linear sweep rises 100 Hz per second. Example: at 1.5 s the track should be at 450
        // Hz, within 0.1 Hz.
        EXPECT_NEAR(p.frequency, 300.0 + 100.0 * p.time, 0.1) << p.time;
        ++checked;
    }
    // 2.8 s of checked points at one per 1024 samples makes about 120.
    EXPECT_GT(checked, 100);
}

TEST_F(AnalysisTest, StereoIsTheSumOfItsChannels)
{
    // Two sines mixed into one channel, and the same mix in both channels.
    const std::string monoSum = KoMakeTestSound(dir, "sum.wav", "1 sine 440 sine 1234 remix 1v0.25,2v0.25", 2);
    const std::string stereo = KoMakeTestSound(dir, "stereo.wav", "1 sine 440 sine 1234 remix 1v0.25,2v0.25 1v0.25,2v0.25", 2);
    const KoAnalysisResult single = Analyze(monoSum);
    const KoAnalysisResult both = Analyze(stereo);
    ASSERT_EQ(both.partials->PartialCount(), single.partials->PartialCount());
    ASSERT_GE(single.partials->PartialCount(), 2);
    for (int i = 0; i < single.partials->PartialCount(); ++i) {
        const std::vector<Point> a = PointsOf(*single.partials->Partial(i));
        const std::vector<Point> b = PointsOf(*both.partials->Partial(i));
        ASSERT_EQ(a.size(), b.size()) << i;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(b[k].time, a[k].time);
            EXPECT_NEAR(b[k].frequency, a[k].frequency, 1e-3) << i << " " << k;
            // Both channels carry the full mix and are summed, so every amplitude doubles while
            // times and frequencies stay.
            EXPECT_NEAR(b[k].amplitude / a[k].amplitude, 2.0, 1e-4) << i << " " << k;
        }
    }
}

TEST_F(AnalysisTest, AFinalPartHopIsNotAnalysed)
{
    // Five hops and a half: five frames, at 0, 1, ... 4 hops.
    const std::string path = KoMakeTestSound(dir, "short.wav", "5620s sine 1000 vol 0.5");
    const KoAnalysisResult result = Analyze(path);
    ASSERT_GE(result.partials->PartialCount(), 1);
    const std::vector<Point> points = PointsOf(*result.partials->Partial(0));
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.back().time, float(4.0 * 1024.0 / 44100.0));
    EXPECT_GT(points.back().amplitude, 0.0f);  // alive at the last frame: no end point
}

TEST_F(AnalysisTest, DigitalSilenceGivesNoPartials)
{
    // A volume of 0 writes all-zero samples, so no peak can pass the threshold.
    const std::string path = KoMakeTestSound(dir, "silence.wav", "1 sine 440 vol 0", 1, 44100, 16);
    const KoAnalysisResult result = Analyze(path);
    EXPECT_EQ(result.partials->PartialCount(), 0);
}

TEST_F(AnalysisTest, ASoundShorterThanOneHopGivesAnEmptySet)
{
    // 1000 samples is less than one 1024-sample hop, so there are no frames. The analysis must
    // still succeed and log its full summary for an empty set.
    const std::string path = KoMakeTestSound(dir, "blip.wav", "1000s sine 1000 vol 0.5", 1, 44100, 16);
    KoLogCapture log;
    KoAnalysisResult result;
    ASSERT_TRUE(KoAnalyzeSoundFile(path, 32.0f, result));
    ASSERT_TRUE(result.partials);
    EXPECT_EQ(result.partials->PartialCount(), 0);
    EXPECT_EQ(result.sampleRate, 44100);
    const std::vector<std::string> expected = {
        "Kasier -90dB alpha is 11.977794, width 64.000000 Hz, length 5433 samples",
        "fftsize 16384, windsize 5433, hopsize 1024",
        "Window sum is 1945.766557",
        "Masked peak count is 0",
        "Total partials: 0    Total points 0",
        "Elements per point 0",
        "Storage is 0.000065 MB",
        "Minimum length partial: 0 pts.",
        "Maximum length partial: 0 pts.",
        "0 partials less than 0.500000 seconds",
        "0 partials between 0.500000 and 1.000000 seconds",
        "0 partials greater then 1.000000 seconds",
        "Closing sound file",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(AnalysisTest, SummaryAndStatisticsOfTheResult)
{
    // 440 Hz throughout, 3000 Hz for the first half second only.
    const std::string a = KoMakeTestSound(dir, "a.wav", "2 sine 440 vol 0.25");
    const std::string b = KoMakeTestSound(dir, "b.wav", "0.5 sine 3000 vol 0.25");
    const std::string mixed = dir.File("mixed.wav");
    // sox -m mixes the 2 s and 0.5 s files, so the mix lasts 2 s and 3000 Hz is present only in
    // its first half second.
    ASSERT_EQ(KoRunCommand("sox -D -m -v 1 " + KoShellQuote(a) + " -v 1 " + KoShellQuote(b) + " " + KoShellQuote(mixed),
                           mixed + ".log"),
              0);
    KoLogCapture log;
    const KoAnalysisResult result = Analyze(mixed);
    const Ko_ParSet& set = *result.partials;
    int64_t points = 0;
    int shortest = INT32_MAX, longest = 0;
    for (int i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        points += partial.PointCount();
        shortest = std::min(shortest, partial.PointCount());
        longest = std::max(longest, partial.PointCount());
        // Each partial's startTime must equal its first point's time, which shows its statistics
        // were recomputed after tracking.
        EXPECT_EQ(partial.startTime, partial.Row(0)[kParTime]);  // stats are up to date
    }
    // The shortest time step in the set is one hop: 1024 / 44100, about 0.02322 s.
    EXPECT_NEAR(set.minTimeSpan, 1024.0 / 44100.0, 1e-6);
    // 88200 samples give 86 frames, numbered 0 to 85, so the last time is 85 × 1024 / 44100, about
    // 1.9737 s.
    EXPECT_NEAR(set.maxTime, 85.0f * 1024.0f / 44100.0f, 1e-4);
    EXPECT_FALSE(set.timeSet.empty());
    EXPECT_TRUE(log.Contains("Total partials: " + std::to_string(set.PartialCount()) + "    Total points "
                             + std::to_string(points)));
    EXPECT_TRUE(log.Contains("Elements per point 4"));
    EXPECT_TRUE(log.Contains("Minimum length partial: " + std::to_string(shortest) + " pts."));
    EXPECT_TRUE(log.Contains("Maximum length partial: " + std::to_string(longest) + " pts."));
    // Only the 440 Hz track lasts beyond 1 s; the 3000 Hz one ends after half a second.
    EXPECT_TRUE(log.Contains("1 partials greater then 1.000000 seconds")) << log.Joined();
    EXPECT_EQ(log.Lines().back(), "Closing sound file");
}

TEST_F(AnalysisTest, ASoundThatDoesNotOpenFailsQuietly)
{
    const std::string text = dir.File("text.wav");
    // 100 bytes of 'a' make a file that libsndfile cannot open as sound. The second call uses a
    // path that does not exist.
    ASSERT_TRUE(KoWriteFileBytes(text, std::vector<char>(100, 'a')));
    KoLogCapture log;
    KoAnalysisResult result;
    EXPECT_FALSE(KoAnalyzeSoundFile(text, 32.0f, result));
    EXPECT_FALSE(KoAnalyzeSoundFile(dir.File("none.wav"), 32.0f, result));
    EXPECT_FALSE(result.partials);
    EXPECT_TRUE(log.Lines().empty()) << log.Joined();
}

TEST_F(AnalysisTest, ARefusedMinimumPitchClosesTheFile)
{
    const std::string path = KoMakeTestSound(dir, "a.wav", "0.1 sine 440");
    KoLogCapture log;
    KoAnalysisResult result;
    // 0.01 Hz is below the 0.1 Hz that still fits, so the refusal comes after the file has been
    // opened. The file must then be closed.
    EXPECT_FALSE(KoAnalyzeSoundFile(path, 0.01f, result));
    EXPECT_FALSE(result.partials);
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[log.Lines().size() - 2].find("is too low"), std::string::npos);
    EXPECT_EQ(log.Lines().back(), "Closing sound file");
}

// Counts this process's open descriptors through /proc. The same count is taken before and after a
// run, so only the difference matters.
size_t OpenFileCount()
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Every progress call sees 200 ms pass, so each frame processes events.
class CancelTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        // Each clock read advances the fixture's `now` by 200 ms. TearDown restores the real clock
        // with an empty function.
        KoSetClockForTesting([this] { return now += 200; });
        path = KoMakeTestSound(dir, "tone.wav", "3 sine 440 sine 660 remix 1v0.3,2v0.2", 2);
    }
    void TearDown() override { KoSetClockForTesting({}); }

    uint64_t now = 0;
    std::string path;
};

TEST_F(CancelTest, StopsTheFrameLoopAndKeepsWhatItAppended)
{
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    ASSERT_TRUE(sound);
    KoProgressCapture progress;
    progress.cancelAfterEvents = 6;
    KoLogCapture log;
    Ko_ParSet set(0, true);
    // 3 s at 44100 Hz gives 132300 / 1024 = 129 whole hops.
    const unsigned frames = unsigned(info.frames) / 1024;
    EXPECT_FALSE(AnalyzeAndTrack(16384, 5433, 11.977794, 32.0f, 1024, 44100, frames, sound.Get(), 1, 0,
                                 unsigned(info.frames), set));
    EXPECT_EQ(log.Lines().back(), "Cancelled");
    // The summary that follows the frame loop is skipped on cancel.
    EXPECT_FALSE(log.Contains("Masked peak count"));
    EXPECT_EQ(progress.eventPasses, 6);
    // Frames 0 to 4 were tracked; the set keeps the partials they started.
    ASSERT_EQ(set.PartialCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(set.Partial(i)->PointCount(), 5) << i;
}

TEST_F(CancelTest, TheDriverDiscardsTheSetLeavesTheResultAndClosesTheFile)
{
    KoAnalysisResult result;
    // The result is prefilled with a set holding one empty partial and a 22050 Hz rate, so that a
    // cancelled run is seen to leave all of it alone.
    result.partials = std::make_unique<Ko_ParSet>(0, true);
    result.partials->AppendElem(new Ko_Par(4, 1));
    result.sampleRate = 22050;
    Ko_ParSet* earlier = result.partials.get();

    const size_t filesBefore = OpenFileCount();
    KoProgressCapture progress;
    progress.cancelAfterEvents = 10;
    KoLogCapture log;
    EXPECT_FALSE(KoAnalyzeSoundFile(path, 32.0f, result));
    EXPECT_EQ(result.partials.get(), earlier);
    EXPECT_EQ(result.partials->PartialCount(), 1);
    EXPECT_EQ(result.sampleRate, 22050);
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[log.Lines().size() - 2], "Cancelled");
    EXPECT_EQ(log.Lines().back(), "Closing sound file");
    EXPECT_FALSE(log.Contains("Total partials"));
    // The descriptor count must be back where it was, so the sound file was closed on cancel.
    EXPECT_EQ(OpenFileCount(), filesBefore);
}

TEST_F(AnalysisTest, AReadFailureStopsTheAnalysis)
{
    // Told the file is longer than it is, the loop reaches past its end.
    const std::string path = KoMakeTestSound(dir, "a.wav", "0.5 sine 440 vol 0.5");
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    ASSERT_TRUE(sound);
    KoLogCapture log;
    KoErrorBoxCapture boxes;
    Ko_ParSet set(0, true);
    // One second more than the file holds. The frame loop asks for samples that are not there, and
    // the partials from earlier frames must remain in the set.
    const unsigned claimed = unsigned(info.frames) + 44100;
    EXPECT_FALSE(AnalyzeAndTrack(16384, 5433, 11.977794, 32.0f, 1024, 44100, claimed / 1024, sound.Get(), 1, 0,
                                 claimed, set));
    EXPECT_EQ(log.Lines().back(), "Read file failed!");
    EXPECT_GT(set.PartialCount(), 0);
}

TEST_F(AnalysisTest, TheFrameLoopAllocatesOnlyAsPartialsGrow)
{
    // Twice the frames of one steady partial: the extra frames may only grow
    // the partial's storage (by doubling), not allocate per frame.
    const std::string path = KoMakeTestSound(dir, "a.wav", "6 sine 1000 vol 0.5");
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    ASSERT_TRUE(sound);
    const auto allocations = [&](unsigned frames) {
        Ko_ParSet set(0, true);
        const int64_t before = KoAllocationCount();
        EXPECT_TRUE(AnalyzeAndTrack(16384, 5433, 11.977794, 32.0f, 1024, 44100, frames, sound.Get(), 1, 0,
                                    unsigned(info.frames), set));
        EXPECT_EQ(set.PartialCount(), 1);
        return KoAllocationCount() - before;
    };
    // This first run's count is discarded; only the runs of 120 and 240 frames are compared.
    allocations(10);
    const int64_t few = allocations(120);
    const int64_t many = allocations(240);
    // The extra 120 frames of one steady partial may add at most two allocations, which leaves
    // room for storage that doubles (for example from 128 to 256 points).
    EXPECT_LE(many - few, 2) << few << " " << many;
}

}
