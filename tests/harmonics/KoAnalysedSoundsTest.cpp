/*
 * Makes sounds with sox, runs the full analysis on them, and checks the result. For a sawtooth,
 * the estimated fundamental must be voiced only while the sound plays and must be accurate. In a
 * noisy tone, selecting partials shorter than 50 ms and clearing them must remove exactly those
 * partials.
 */
#include "KoHarmonicSets.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "harmonics/KoF0Track.h"
#include "harmonics/KoRuleSelect.h"
#include "model/KoParSetClipboard.h"

#include <algorithm>
#include <vector>

// The fundamental and Select By Rule on the partials the analysis finds in
// sounds made with sox.

namespace {

constexpr float kMinimumPitch = 32.0f;

// Passes sox's -R (repeatable output) and -D (no dither) options, so the same sound is produced
// every run. Output goes to a .log beside the file, and only exit status 0 counts as success.
bool Sox(const std::string& arguments, const std::string& out)
{
    return KoRunCommand("sox -R -D " + arguments, out + ".log", 120) == 0;
}

TEST(KoAnalysedSounds, TheFundamentalOfAnAnalysedSawtooth)
{
    // 220 Hz sawtooth (every harmonic, falling as 1 / h) for 1 s between
    // 0.3 s of silence on each side.
    KoTempDir dir;
    const std::string sound = dir.File("saw.wav");
    ASSERT_TRUE(Sox("-n -r 44100 -b 16 -c 1 " + KoShellQuote(sound) + " synth 1 sawtooth 220 vol 0.5 pad 0.3 0.3",
                    sound));
    KoAnalysisResult analysed;
    ASSERT_TRUE(KoAnalyzeSoundFile(sound, kMinimumPitch, analysed));
    // The hop in seconds is the analysis hop size divided by the sample rate.
    const KoF0Track track = KoEstimateF0Track(*analysed.partials, KoF0HopSeconds(analysed.hopSize, analysed.sampleRate));
    std::vector<double> errors;
    int sounding = 0, gross = 0;
    for (size_t k = 0; k < track.frames.size(); ++k) {
        const double t = track.TimeOf(k);
        // The sound occupies 0.3 to 1.3 s. Frames more than 0.05 s outside it must be unvoiced.
        if (t < 0.25 || t > 1.35) {
            EXPECT_FALSE(track.frames[k].voiced()) << "voiced in silence at " << t;
            continue;
        }
        if (t < 0.35 || t > 1.25)
            continue;  // the analysis window straddles the edges
        ++sounding;
        if (!track.frames[k].voiced())
            continue;
        const double cents = std::abs(1200 * std::log2(track.frames[k].hz / 220.0));
        errors.push_back(cents);
        gross += cents > 50;
    }
    // At least 95% of the sounding frames must be voiced: with 90 sounding frames, 8550 / 100 = 85
    // voiced frames are needed.
    ASSERT_GE(errors.size(), size_t(sounding) * 95 / 100);
    // Errors over 50 cents (a quarter tone) may be at most 1% of the voiced frames.
    EXPECT_LE(gross, int(errors.size()) / 100);
    // Partial sorting is enough to place the median error in the middle slot.
    std::nth_element(errors.begin(), errors.begin() + std::ptrdiff_t(errors.size() / 2), errors.end());
    EXPECT_LT(errors[errors.size() / 2], 5.0);
}

TEST(KoAnalysedSounds, ShortPartialsOfANoisySoundLeaveWithClear)
{
    // A tone in white noise: long partials and many short noise fragments.
    KoTempDir dir;
    const std::string sound = dir.File("noisy.wav");
    ASSERT_TRUE(Sox("-n -r 44100 -b 16 -c 1 " + KoShellQuote(sound) +
                        " synth 1.5 sine 440 synth 1.5 whitenoise mix vol 0.2",
                    sound));
    KoAnalysisResult analysed;
    ASSERT_TRUE(KoAnalyzeSoundFile(sound, kMinimumPitch, analysed));
    Ko_ParSet& set = *analysed.partials;
    std::vector<float> longOnes;
    int shortOnes = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& p = *set.Partial(i);
        // The 50 ms threshold matches the rule duration<0.05, so shortOnes and longOnes split the
        // set exactly as the selection should.
        if (p.endTime - p.startTime < 0.05f)
            ++shortOnes;
        else
            longOnes.push_back(p.startTime);
    }
    ASSERT_GT(shortOnes, 10) << "the noise should leave short fragments";
    ASSERT_GT(longOnes.size(), 0u);

    KoUndoManager undo(nullptr);
    RunRecorded(set, undo, [&] {
        return KoSelectByRule(set, undo, *KoParseRule("duration<0.05").value, KoSelectMode::kReplace);
    });
    ASSERT_TRUE(KoEdit::ClearSelection(set, undo));
    ExpectSetInvariants(set);
    std::vector<float> left;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        left.push_back(set.Partial(i)->startTime);
    // Comparing the start times checks that the long partials survive the clear, in their original
    // order.
    EXPECT_EQ(left, longOnes) << "exactly the partials of 50 ms and more stay, whole and in order";
}

}
