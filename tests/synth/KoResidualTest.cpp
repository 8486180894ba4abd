// The residual: a sound minus the phase-accurate synthesis of its partials,
// on sounds made with sox and analysed as the user analyses them.

#include "KoSynthTestUtil.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "model/Ko_ParSet.h"
#include "synth/KoPlaybackSound.h"
#include "synth/KoResidual.h"
#include "synth/SynthFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kSeconds = 3;
// The harmonics of the tone and their amplitudes.
const double kHarmonics[][2] = {{220, 0.30}, {440, 0.15}, {660, 0.10}, {880, 0.075}, {1100, 0.06}};
// The onset and the end are the residual's by nature (the partials fade in
// and out over an analysis frame): the measures keep this far from them.
constexpr double kMargin = 0.25;  // seconds

std::string Q(const std::string& path)
{
    return KoShellQuote(path);
}

class KoResidualTest : public testing::Test {
protected:
    // A steady five-harmonic tone, 3 s, 16 bits, with sox -D.
    std::string Tone()
    {
        const std::string path = mTemp.File("tone.wav");
        const std::string sox = "sox -D -r 44100 -c 5 -n -b 16 " + Q(path) +
            " synth 3 sine 220 sine 440 sine 660 sine 880 sine 1100 remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06";
        EXPECT_EQ(KoRunCommand(sox, mTemp.File("sox.log")), 0);
        return path;
    }

    // The tone plus white noise 34 dB below it (the noise alone in *noise).
    std::string ToneWithNoise(std::string* noise)
    {
        const std::string tone = Tone();
        *noise = mTemp.File("noise.wav");
        // The tone's RMS is 0.256; uniform noise of peak p has RMS p / sqrt(3).
        const double peak = 0.256 * std::pow(10.0, -34.0 / 20.0) * std::sqrt(3.0);
        EXPECT_TRUE(KoMakeSound(*noise, "3 whitenoise vol " + std::to_string(peak)));
        const std::string mixed = mTemp.File("mixed.wav");
        const std::string sox = "sox -D -m -v 1 " + Q(tone) + " -v 1 " + Q(*noise) + " -b 16 " + Q(mixed);
        EXPECT_EQ(KoRunCommand(sox, mTemp.File("sox.log")), 0);
        return mixed;
    }

    static std::unique_ptr<Ko_ParSet> Analysed(const std::string& path)
    {
        KoAnalysisResult result;
        EXPECT_TRUE(KoAnalyzeSoundFile(path, KoAnalysisRequest{}, result));
        return std::move(result.partials);
    }

    static KoSoundStretch Read(const std::string& path, double start = 0,
                               double end = std::numeric_limits<double>::infinity())
    {
        KoSoundStretch stretch;
        EXPECT_TRUE(KoReadSoundStretch(path, start, end, stretch)) << path;
        return stretch;
    }

    static double Rms(const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t n = from; n < to; ++n)
            sum += double(x[n]) * double(x[n]);
        return std::sqrt(sum / double(to - from));
    }

    // Energy of one second of x from `from` within 100 Hz of hz: the sum of
    // that second's DFT bins (1 Hz apart) there.
    static double BandEnergy(const std::vector<float>& x, size_t from, double hz)
    {
        const size_t to = from + size_t(kRate);
        double energy = 0;
        for (double f = hz - 100; f <= hz + 100; f += 1) {
            // Goertzel: the squared magnitude of one bin, as amplitude.
            const double coefficient = 2 * std::cos(kTestTwoPi * f / kRate);
            double s1 = 0, s2 = 0;
            for (size_t n = from; n < to; ++n) {
                const double s0 = double(x[n]) + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            energy += power * std::pow(2.0 / double(to - from), 2);
        }
        return energy;
    }

    KoTempDir mTemp;
};

TEST_F(KoResidualTest, OfAnUneditedAnalysisOfASteadyToneIsFortyDecibelsBelowIt)
{
    const std::string tone = Tone();
    const std::unique_ptr<Ko_ParSet> partials = Analysed(tone);
    ASSERT_TRUE(partials);
    const KoSoundStretch sound = Read(tone);
    KoSoundStretch residual = sound;
    ASSERT_TRUE(KoSubtractPartials(*partials, residual));
    const size_t from = size_t(kMargin * kRate);
    const size_t to = size_t((kSeconds - kMargin) * kRate);
    const double belowDb = 20 * std::log10(Rms(sound.samples, from, to) / Rms(residual.samples, from, to));
    RecordProperty("ResidualBelowToneDb", std::to_string(belowDb));
    EXPECT_GE(belowDb, 40.0);
}

TEST_F(KoResidualTest, OfAToneWithNoiseHoldsTheNoiseAndNothingOfTheTone)
{
    std::string noisePath;
    const std::string mixed = ToneWithNoise(&noisePath);
    const std::unique_ptr<Ko_ParSet> partials = Analysed(mixed);
    ASSERT_TRUE(partials);
    const KoSoundStretch noise = Read(noisePath);
    KoSoundStretch residual = Read(mixed);
    ASSERT_TRUE(KoSubtractPartials(*partials, residual));

    // Around each harmonic the residual has the noise's energy there: the
    // tone is gone (it stands 20 dB and more above the noise in these
    // bands), and the partials took little of the noise (under 1 dB: the
    // slow wobble of their amplitude and frequency that the noise causes).
    const size_t from = size_t(1.0 * kRate);
    for (const auto& harmonic : kHarmonics) {
        const double noiseEnergy = BandEnergy(noise.samples, from, harmonic[0]);
        const double residualEnergy = BandEnergy(residual.samples, from, harmonic[0]);
        const double toneEnergy = harmonic[1] * harmonic[1];
        EXPECT_GT(10 * std::log10(toneEnergy / noiseEnergy), 20.0) << harmonic[0];
        EXPECT_NEAR(10 * std::log10(residualEnergy / noiseEnergy), 0.0, 1.5) << harmonic[0] << " Hz";
    }

    // Residual plus resynthesis, each a 16-bit file, give back the sound
    // within the two files' rounding.
    const std::string residualFile = mTemp.File("residual.wav");
    const std::string synthFile = mTemp.File("synth.wav");
    ASSERT_TRUE(KoWriteResidual(*partials, mixed, 0, kSeconds, residualFile));
    ASSERT_TRUE(SynthWithPhase(partials.get(), synthFile, kRate, true));
    const KoSoundStretch sound = Read(mixed);
    const KoSoundStretch writtenResidual = Read(residualFile);
    const KoSoundStretch synthesis = Read(synthFile);
    ASSERT_EQ(writtenResidual.samples.size(), sound.samples.size());
    float worst = 0;
    for (size_t n = 0; n < sound.samples.size(); ++n) {
        const float synthesised = n < synthesis.samples.size() ? synthesis.samples[n] : 0.0f;
        worst = std::max(worst, std::fabs(writtenResidual.samples[n] + synthesised - sound.samples[n]));
    }
    EXPECT_LE(worst, 1.0f / 32768.0f);
}

TEST_F(KoResidualTest, OfAnEmptySetIsTheSoundItself)
{
    const std::string tone = Tone();
    const Ko_ParSet empty(0, true);
    const struct {
        double start, end;  // seconds: the analysed stretch
    } cases[] = {{0, kSeconds}, {0.5, 1.5}, {2.5, 10}};
    for (const auto& c : cases) {
        const std::string out = mTemp.File("empty.wav");
        ASSERT_TRUE(KoWriteResidual(empty, tone, c.start, c.end, out));
        const KoSoundStretch sound = Read(tone, c.start, c.end);
        const KoSoundStretch residual = Read(out);
        EXPECT_EQ(residual.sampleRate, 44100);
        EXPECT_EQ(sound.firstFrame, int64_t(std::llround(c.start * kRate)));
        EXPECT_EQ(residual.samples, sound.samples) << c.start;
    }
}

TEST_F(KoResidualTest, ReadsOnlyWhatIsThere)
{
    const std::string tone = Tone();
    KoSoundStretch stretch;
    stretch.sampleRate = 7;
    const struct {
        std::string path;
        double start, end;
    } refused[] = {
        {mTemp.File("nothing.wav"), 0, 1},  // no such file
        {tone, 3, 4},                       // past the end
        {tone, 1, 1},                       // empty
        {tone, -1, 1},                      // before the start
        {tone, std::nan(""), 1},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(KoReadSoundStretch(c.path, c.start, c.end, stretch)) << c.path << " " << c.start;
        EXPECT_EQ(stretch.sampleRate, 7);  // left as it was
    }
    const std::string garbage = mTemp.File("garbage.wav");
    ASSERT_TRUE(KoWriteFileBytes(garbage, std::vector<char>(1000, 'x')));
    EXPECT_FALSE(KoReadSoundStretch(garbage, 0, 1, stretch));
}

TEST_F(KoResidualTest, PlaybackTakesTheSoundsOwnSamplesAtTheEnginesRate)
{
    const std::string tone = Tone();
    const Ko_ParSet empty(0, true);
    std::vector<float> samples;
    double start = 0;
    ASSERT_TRUE(KoPreparePlaybackSound(KoPlaybackSoundKind::kOriginal, empty, tone, 1, 2, samples, &start));
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(samples, Read(tone, 1, 2).samples);

    // The residual: the stretch with the partials subtracted.
    const std::unique_ptr<Ko_ParSet> partials = Analysed(tone);
    ASSERT_TRUE(partials);
    ASSERT_TRUE(KoPreparePlaybackSound(KoPlaybackSoundKind::kResidual, *partials, tone, 1, 2, samples, &start));
    KoSoundStretch residual = Read(tone, 1, 2);
    ASSERT_TRUE(KoSubtractPartials(*partials, residual));
    EXPECT_EQ(samples, residual.samples);

    // From 22050 Hz every other sample is new, halfway between two.
    const std::string low = mTemp.File("low.wav");
    ASSERT_TRUE(KoMakeSound(low, "1 sine 300", 22050));
    const KoSoundStretch lowSound = Read(low);
    const std::vector<float> raised = KoAtEngineRate(lowSound);
    ASSERT_EQ(raised.size(), 2 * lowSound.samples.size() - 1);
    for (size_t n = 0; n + 1 < lowSound.samples.size(); n += 997) {
        EXPECT_EQ(raised[2 * n], lowSound.samples[n]);
        EXPECT_FLOAT_EQ(raised[2 * n + 1], (lowSound.samples[n] + lowSound.samples[n + 1]) / 2);
    }
}

}
