/*
 * Builds sets of partials from synthetic harmonic sounds with AddHarmonicSound and tracks the
 * fundamental with a 0.01 s hop. For each of six pitches and six kinds of sound, the median error
 * must be under 5 cents, at least 95% of the sounding frames must be voiced, and at most 1% may be
 * off by more than 50 cents. Further tests check that inharmonic partials stay unvoiced, and cover
 * an empty set and hops that cannot be used.
 */
#include "KoHarmonicSets.h"

#include "harmonics/KoF0Track.h"

#include <algorithm>
#include <string>
#include <vector>

// The fundamental from the partials of synthetic harmonic sounds: 10
// harmonics, 80 to 1000 Hz, steady, with vibrato, gliding, without their
// fundamental and with every other harmonic 20 dB down; 0.3 s of silence
// before and after each.

namespace {

// A label for SCOPED_TRACE, paired with the sound it describes.
struct AccuracyCase {
    std::string name;
    KoHarmonicSound sound;
};

// The amplitude of harmonic h: 0.1 for h = 1, and 0.01 for h = 10.
double RollOff(int h) { return 0.1 / h; }

std::vector<AccuracyCase> Cases()
{
    std::vector<AccuracyCase> cases;
    // Six pitches times six kinds of sound gives 36 cases.
    for (double f : {80.0, 150.0, 220.0, 440.0, 700.0, 1000.0}) {
        const std::string at = std::to_string(int(f));
        cases.push_back({"steady " + at, {[f](double) { return f; }, RollOff}});
        cases.push_back({"vibrato " + at, {[f](double t) {
                                               // Five vibrato cycles a second, swinging up to one
                                               // semitone either side (a factor of 2 to the power
                                               // of plus or minus 1/12). The swing starts from f at
                                               // 0.3 s, where the sine is zero.
                                               return f * std::exp2(std::sin(kTwoPi * 5 * (t - 0.3)) / 12);
                                           },
                                           RollOff}});
        // An octave up from the lower ones, down from the higher ones.
        const double to = f <= 500 ? 2 * f : f / 2;
        // The frequency is f at 0.3 s and reaches `to` one second later. For example, 220 Hz
        // glides to 440 Hz by 1.3 s.
        cases.push_back({"glide " + at, {[f, to](double t) { return f * std::pow(to / f, t - 0.3); }, RollOff}});
        KoHarmonicSound missing{[f](double) { return f; }, RollOff};
        // Starts at the second harmonic, so the fundamental is missing, yet the expected estimate
        // is still f.
        missing.firstHarmonic = 2;
        cases.push_back({"missing fundamental " + at, missing});
        // For odd h, h % 2 is 1, so the odd harmonics, fundamental included, are 0.01 against 0.1:
        // 20 dB down.
        cases.push_back({"odd harmonics -20 dB " + at, {[f](double) { return f; }, [](int h) {
                                                              return h % 2 ? 0.01 : 0.1;
                                                          }}});
        cases.push_back({"even harmonics -20 dB " + at, {[f](double) { return f; }, [](int h) {
                                                               return h % 2 ? 0.1 : 0.01;
                                                           }}});
    }
    return cases;
}

TEST(KoF0Accuracy, SyntheticHarmonicSoundsWithinFiveCentsMedian)
{
    for (const AccuracyCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Ko_ParSet set(0, true);
        AddHarmonicSound(set, c.sound);
        const KoF0Track track = KoEstimateF0Track(set, 0.01f);
        std::vector<double> errors;
        int sounding = 0, gross = 0;
        for (size_t k = 0; k < track.frames.size(); ++k) {
            const double t = track.TimeOf(k);
            const KoF0Estimate& frame = track.frames[k];
            // The 1e-6 margin keeps frames that fall exactly on the start or end inside the sound.
            if (t < c.sound.start - 1e-6 || t > c.sound.end + 1e-6) {
                EXPECT_FALSE(frame.voiced()) << "voiced in silence at " << t;
                continue;
            }
            ++sounding;
            if (!frame.voiced())
                continue;
            // The error is in cents against the true fundamental at that frame's time.
            const double cents = std::abs(1200 * std::log2(frame.hz / c.sound.f0(t)));
            errors.push_back(cents);
            gross += cents > 50;
        }
        ASSERT_GE(errors.size(), size_t(sounding) * 95 / 100) << "voiced hops";
        EXPECT_LE(gross, int(errors.size()) / 100) << "gross errors";
        std::nth_element(errors.begin(), errors.begin() + std::ptrdiff_t(errors.size() / 2), errors.end());
        EXPECT_LT(errors[errors.size() / 2], 5.0) << "median error in cents";
    }
}

TEST(KoF0Accuracy, NoiseLikePartialsStayUnvoiced)
{
    // Partials at unrelated frequencies (powers of an irrational ratio),
    // equally loud: no harmonic series explains them.
    Ko_ParSet set(0, true);
    for (int i = 0; i < 10; ++i) {
        // Successive partials are a factor of 1.37 apart: 173 Hz, then about 237 Hz, and so on,
        // with no whole-number ratios between them.
        const double hz = 173.0 * std::pow(1.37, i);
        AddHarmonicSound(set, {[hz](double) { return hz; }, [](int) { return 0.05; }, 1});
    }
    const KoF0Track track = KoEstimateF0Track(set, 0.01f);
    int voiced = 0;
    for (const KoF0Estimate& frame : track.frames)
        voiced += frame.voiced();
    // At most 1% of the frames may be voiced.
    EXPECT_LE(voiced, int(track.frames.size()) / 100);
}

TEST(KoF0Accuracy, EmptySetAndUnusableHopGiveEmptyOrDefaultTracks)
{
    Ko_ParSet set(0, true);
    EXPECT_TRUE(KoEstimateF0Track(set, 0.01f).Empty());
    AddHarmonicSound(set, {[](double) { return 200.0; }, RollOff});
    // A negative hop falls back to kDefaultHop.
    const KoF0Track track = KoEstimateF0Track(set, -1.0f);
    EXPECT_EQ(track.hop, KoF0Track::kDefaultHop);
    // Inside the sound the track gives 200 Hz. At 0.1 s (before the sound) and at 100 s (past the
    // track) it gives 0.
    EXPECT_NEAR(track.HzAt(0.8f), 200.0f, 0.1f);
    EXPECT_EQ(track.HzAt(0.1f), 0.0f);
    EXPECT_EQ(track.HzAt(100.0f), 0.0f);
    // 512 samples at 44100 Hz is about 0.0116 s. A zero rate or a NaN size falls back to the
    // default hop.
    EXPECT_EQ(KoF0HopSeconds(512, 44100), float(512.0 / 44100));
    EXPECT_EQ(KoF0HopSeconds(512, 0), KoF0Track::kDefaultHop);
    EXPECT_EQ(KoF0HopSeconds(std::nan(""), 44100), KoF0Track::kDefaultHop);
}

}
