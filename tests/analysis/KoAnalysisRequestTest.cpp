/*
 * Checks how the analysis driver handles a request's fields. KoAnalysisRefusal must give one
 * sentence per bad start, end, pitch or hop, and KoDerivedHopSize must give the hop that a minimum
 * pitch and rate imply. KoAnalyzeSoundFile is run with a stretch, a typed hop, a maximum pitch and
 * the defaults. The tests that analyse build a synthetic five-harmonic tone in a temporary
 * directory, run it through Analyse and compare the partials' points by time, frequency and
 * amplitude. DigestOf and ExpectSameDigest reduce a partial set to counts and sums, so that a run
 * can be held against stored figures within a relative tolerance.
 */
#include "analysis/KoAnalysisDriver.h"

#include "KoAnalysisTestSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Serves as the untouched dialog's end time and as the starting value of the nearest-frequency
// search, so that any finite frequency is nearer than it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Five harmonics of 220 Hz for 3 s, the tone the README's examples use.
std::string MakeHarmonicTone(const KoTempDir& dir)
{
    // sox's remix sums the five generated sines into one channel, with gains falling from 0.30 for
    // 220 Hz to 0.06 for 1100 Hz.
    return KoMakeTestSound(dir, "tone.wav",
                           "3 sine 220 sine 440 sine 660 sine 880 sine 1100 "
                           "remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06",
                           5, 44100, 16);
}

// EXPECT rather than ASSERT: a failed analysis is recorded but the result is still returned, so
// each caller checks `partials` itself.
KoAnalysisResult Analyse(const std::string& path, const KoAnalysisRequest& request)
{
    KoAnalysisResult result;
    EXPECT_TRUE(KoAnalyzeSoundFile(path, request, result));
    return result;
}

// The frequency of a partial at `time` (linear between points); NaN outside it.
double FrequencyAt(const Ko_Par& partial, double time)
{
    // Walks consecutive pairs of points and takes the first pair whose times bracket `time`. A
    // partial with fewer than two points never matches. Example: points (1.0 s, 440 Hz) and (1.1
    // s, 442 Hz) at 1.05 s give a share of 0.5, so 441 Hz.
    for (int32_t i = 1; i < partial.PointCount(); ++i) {
        const float* a = partial.Row(i - 1);
        const float* b = partial.Row(i);
        if (a[kParTime] <= time && time <= b[kParTime]) {
            // Two points at the same time give a share of 0, which avoids a division by zero.
            const double share = b[kParTime] > a[kParTime] ? (time - a[kParTime]) / (b[kParTime] - a[kParTime]) : 0;
            return a[kParFrequency] + share * (b[kParFrequency] - a[kParFrequency]);
        }
    }
    return NAN;
}

// What stays the same when the same partials are made again: counts, and
// sums of the values (to float rounding).
struct Digest {
    int32_t partials = 0;
    int64_t points = 0;
    // Sums of the float columns, accumulated in double so that thousands of points add up with
    // little loss.
    double times = 0, frequencies = 0, amplitudes = 0;
};

Digest DigestOf(const Ko_ParSet& set)
{
    Digest d;
    d.partials = set.PartialCount();
    for (int32_t p = 0; p < set.PartialCount(); ++p) {
        const Ko_Par& partial = *set.Partial(p);
        d.points += partial.PointCount();
        for (int32_t i = 0; i < partial.PointCount(); ++i) {
            d.times += partial.Row(i)[kParTime];
            d.frequencies += partial.Row(i)[kParFrequency];
            d.amplitudes += partial.Row(i)[kParAmplitude];
        }
    }
    return d;
}

// Counts must match exactly, and sums only relatively. Example: for frequencies summing to
// 429499.896, 1e-6 allows about 0.43 Hz over the whole set. Amplitudes get ten times more room.
void ExpectSameDigest(const Digest& got, const Digest& want)
{
    EXPECT_EQ(got.partials, want.partials);
    EXPECT_EQ(got.points, want.points);
    EXPECT_NEAR(got.times, want.times, 1e-6 * std::abs(want.times));
    EXPECT_NEAR(got.frequencies, want.frequencies, 1e-6 * std::abs(want.frequencies));
    EXPECT_NEAR(got.amplitudes, want.amplitudes, 1e-5 * std::abs(want.amplitudes));
}

}

TEST(AnalysisRequest, RefusesWithASentence)
{
    // A 3 s sound at 44100 Hz. The default minimum pitch (32 Hz) makes a
    // window of 5433 samples: hops of 16 to 2716 samples.
    struct Case {
        double start, end;
        float minimumPitch, maximumPitch;
        std::optional<unsigned> hop;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {0, kInfinity, 32, 20000, {}, ""},                     // the untouched dialog
        {1.0, 2.0, 32, 20000, {}, ""},
        {0, 3.0, 32, 20000, {}, ""},                           // the duration, as the dialog fills it
        {0, 99, 32, 20000, {}, ""},                            // past the end: the end
        {2.999, 3.5, 32, 700, 16, ""},
        {0, 3, 32, 100000, 2716, ""},                          // above half the rate: no limit
        {-0.1, 2, 32, 20000, {}, "The start time cannot be before 0 seconds."},
        {NAN, 2, 32, 20000, {}, "The start time cannot be before 0 seconds."},
        {1, 1, 32, 20000, {}, "The end time must be later than the start time."},
        {2, 1, 32, 20000, {}, "The end time must be later than the start time."},
        {3, 4, 32, 20000, {}, "The start time must be before the end of the sound (3.000 seconds)."},
        {5, 6, 32, 20000, {}, "The start time must be before the end of the sound (3.000 seconds)."},
        {0, 3, 32, 0, {}, "The maximum pitch must be above 0 Hz."},
        {0, 3, 32, -5, {}, "The maximum pitch must be above 0 Hz."},
        {0, 3, 32, 20000, 15,
         "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
        {0, 3, 32, 20000, 0,
         "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
        {0, 3, 32, 20000, 2717,
         "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
        {0, 3, 100, 20000, 870,
         "The hop size must be from 16 to 869 samples (half the window length) for a minimum pitch of 100 Hz."},
        {0, 3, 0.08f, 20000, {}, "Minimum pitch 0.080000 Hz is too low: the analysis FFT would exceed 4194304 points"},
    };
    // Each case fills a fresh request for a sound at 44100 Hz of 3 × 44100 = 132300 frames. An
    // empty refusal means the request is accepted. The hop bounds are 16 and half of 5433, rounded
    // down to 2716; at 100 Hz the window is 1739, so the top hop is 869. A NaN start fails the
    // same check as a negative one.
    for (const Case& c : cases) {
        KoAnalysisRequest request;
        request.startTime = c.start;
        request.endTime = c.end;
        request.minimumPitch = c.minimumPitch;
        request.maximumPitch = c.maximumPitch;
        request.hopSize = c.hop;
        EXPECT_EQ(KoAnalysisRefusal(request, 44100, 3 * 44100), c.refusal) << c.start << " " << c.end;
    }
}

TEST(AnalysisRequest, DerivedHopFollowsTheMinimumPitch)
{
    // Both 32 and 40 Hz give 1024, and 100 Hz gives 256. A pitch of 0 falls back to 512. 0.08 Hz
    // is refused, which shows as a hop of 0.
    const std::pair<float, unsigned> cases[] = {{32, 1024}, {40, 1024}, {100, 256}, {0, 512}, {0.08f, 0}};
    for (const auto& [pitch, hop] : cases)
        EXPECT_EQ(KoDerivedHopSize(pitch, 44100), hop) << pitch;
    // Halving the rate halves the hop: 100 Hz gives 256 at 44100 Hz and 128 at 22050 Hz.
    EXPECT_EQ(KoDerivedHopSize(100, 22050), 128u);
}

TEST(AnalysisRequest, AStretchGivesPartialsInsideItAtTheWholeFilesFrequencies)
{
    KoTempDir dir;
    const std::string path = MakeHarmonicTone(dir);
    const KoAnalysisResult whole = Analyse(path, {});
    KoAnalysisRequest request;
    request.startTime = 1.0;
    request.endTime = 2.0;
    const KoAnalysisResult part = Analyse(path, request);
    ASSERT_TRUE(whole.partials && part.partials);

    // Points within 0.1 s of the stretch's ends are skipped. Each remaining point is held against
    // the nearest frequency that any whole-file partial has at that time, and must lie within 0.05
    // Hz of it.
    int compared = 0;
    for (int32_t p = 0; p < part.partials->PartialCount(); ++p) {
        const Ko_Par& partial = *part.partials->Partial(p);
        EXPECT_GE(partial.startTime, 1.0f);
        EXPECT_LE(partial.endTime, 2.0f);
        // Away from the stretch's edges the windows see what the whole
        // file's windows see there.
        for (int32_t i = 0; i < partial.PointCount(); ++i) {
            const float* point = partial.Row(i);
            if (point[kParTime] < 1.1f || point[kParTime] > 1.9f)
                continue;
            double nearest = kInfinity;
            for (int32_t w = 0; w < whole.partials->PartialCount(); ++w) {
                const double f = FrequencyAt(*whole.partials->Partial(w), point[kParTime]);
                if (std::isfinite(f) && std::abs(f - point[kParFrequency]) < std::abs(nearest - point[kParFrequency]))
                    nearest = f;
            }
            EXPECT_NEAR(point[kParFrequency], nearest, 0.05) << point[kParTime];
            ++compared;
        }
    }
    // Five harmonics, about 34 frames of 1024 samples in 0.8 s.
    EXPECT_GE(compared, 5 * 30);
    // The stretch keeps the default hop that the 32 Hz minimum pitch derives.
    EXPECT_EQ(part.hopSize, 1024);
}

TEST(AnalysisRequest, ATypedHopSpacesTheBreakpoints)
{
    KoTempDir dir;
    const std::string path = MakeHarmonicTone(dir);
    KoAnalysisRequest request;
    request.hopSize = 256;
    const KoAnalysisResult result = Analyse(path, request);
    ASSERT_TRUE(result.partials);
    EXPECT_EQ(result.hopSize, 256);
    int steps = 0;
    for (int32_t p = 0; p < result.partials->PartialCount(); ++p) {
        const Ko_Par& partial = *result.partials->Partial(p);
        for (int32_t i = 1; i < partial.PointCount(); ++i) {
            // The gap is worked out in double from float times, then turned into samples. The
            // 0.02-sample tolerance covers the rounding of float times up to 3 s.
            const double samples = (double(partial.Row(i)[kParTime]) - partial.Row(i - 1)[kParTime]) * 44100;
            EXPECT_NEAR(samples, 256, 0.02);
            ++steps;
        }
    }
    // 132300 / 256 gives about 516 frames per harmonic, so about 515 steps each and about 2575 for
    // five. That is above 2500.
    EXPECT_GT(steps, 5 * 500);
}

TEST(AnalysisRequest, AMaximumPitchKeepsThePartialsBelowIt)
{
    KoTempDir dir;
    const std::string path = MakeHarmonicTone(dir);
    KoAnalysisRequest request;
    request.maximumPitch = 700;
    const KoAnalysisResult result = Analyse(path, request);
    ASSERT_TRUE(result.partials);
    // Each long partial is represented by the midpoint of its minimum and maximum frequency.
    std::vector<double> longOnes;  // mean frequencies of the partials longer than 2 s
    for (int32_t p = 0; p < result.partials->PartialCount(); ++p) {
        const Ko_Par& partial = *result.partials->Partial(p);
        EXPECT_LE(partial.maxFreq, 700.0f);
        if (partial.endTime - partial.startTime > 2.0f)
            longOnes.push_back(0.5 * (partial.minFreq + partial.maxFreq));
    }
    std::sort(longOnes.begin(), longOnes.end());
    // Of the five harmonics, only 220, 440 and 660 Hz lie under 700 Hz, so 880 and 1100 Hz must
    // leave no long partial.
    ASSERT_EQ(longOnes.size(), 3u);
    EXPECT_NEAR(longOnes[0], 220, 1);
    EXPECT_NEAR(longOnes[1], 440, 1);
    EXPECT_NEAR(longOnes[2], 660, 1);
}

// The partials the analysis wrote before the dialog's fields reached it
// (korvo-cli analyze with its defaults, byte for byte the same SDIF file
// then), as digests. A maximum pitch at the default or at or above half
// the rate changes nothing.
TEST(AnalysisRequest, DefaultsGiveTheSamePartialsAsBefore)
{
    KoTempDir dir;
    const struct {
        std::string path;
        Digest before;
    } cases[] = {
        {MakeHarmonicTone(dir), {11, 651, 976.352651, 429499.896, 87.9416063}},
        {std::string(KORVO_EXAMPLES_DIR) + "/chord.wav", {1432, 8718, 19729.7169, 94439669.6, 55.9290735}},
    };
    for (const auto& c : cases) {
        // Each case must give the stored digest four times: with the default request, with two
        // maximum pitches and with an end time past the sound's end.
        const Digest got = DigestOf(*Analyse(c.path, {}).partials);
        ExpectSameDigest(got, c.before);
        // 22050 is half the tone's 44100 Hz rate, and 1e9 is far above it. Per the refusal table,
        // a maximum at or above half the rate sets no limit.
        for (float maximumPitch : {22050.0f, 1e9f}) {
            KoAnalysisRequest request;
            request.maximumPitch = maximumPitch;
            ExpectSameDigest(DigestOf(*Analyse(c.path, request).partials), c.before);
        }
        KoAnalysisRequest stretch;
        // An end far past the sound is taken as the sound's end, so it must analyse the whole
        // file.
        stretch.endTime = 1000;
        ExpectSameDigest(DigestOf(*Analyse(c.path, stretch).partials), c.before);
    }
}
