/*
 * Tests PickPeaks on a 32-bin power spectrum built from a map of bin levels in dB, with every
 * other bin at a floor. A peak must be a strict local maximum away from the first and last bins.
 * It must also lie above a threshold set by the loudest bin and a fixed quiet floor, with per-bin
 * weights shifting that threshold. Parabolic refinement of frequency, amplitude and phase is
 * checked too. ReadMonoWindow is tested on a stereo ramp: frames outside the sound or before the
 * first analysed frame must read as zeros, through buffers of several sizes.
 */
#include "analysis/KoAnalyzeLP.h"

#include "KoAnalysisTestSounds.h"
#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr size_t kBins = 32;  // a 64-point FFT
// About 689.06 Hz per bin; used both as input to PickPeaks and to turn the returned frequencies
// back into bins.
constexpr double kBinWidth = 44100.0 / 64.0;
// Lies below both the relative and the -90 dB thresholds, so floor bins never qualify as peaks.
constexpr double kFloorDb = -120.0;

struct PeakCase {
    const char* name;
    std::map<size_t, double> levels;  // bin -> dB; other bins sit at the floor
    std::vector<size_t> peaks;        // bins picked
};

double PowerOf(double dB)
{
    // Converts dB to a power ratio: -10 dB gives 0.1 and -20 dB gives 0.01.
    return std::pow(10.0, dB / 10.0);
}

// Runs PickPeaks on a spectrum of the given levels (zero weights unless
// given) and returns the bins of the peaks found.
std::vector<size_t> PickedBins(const std::map<size_t, double>& levels, double floorDb = kFloorDb,
                               const std::vector<double>& weights = std::vector<double>(kBins, 0.0))
{
    // A floor of -INFINITY stands for digital silence and maps straight to zero power.
    std::vector<double> power(kBins, floorDb == -INFINITY ? 0.0 : PowerOf(floorDb));
    for (const auto& [bin, dB] : levels)
        power[bin] = PowerOf(dB);
    // Flat re = 1, im = 0 at every bin, since these cases only check which bins are picked.
    std::vector<float> re(kBins, 1.0f), im(kBins, 0.0f);
    std::vector<MagPeak> peaks(3);  // stale content must go
    PickPeaks(power.data(), weights.data(), re.data(), im.data(), kBins, kBinWidth, 1.0, peaks);
    std::vector<size_t> bins;
    for (const MagPeak& peak : peaks)
        bins.push_back(size_t(std::lround(peak.frequency / kBinWidth)));
    return bins;
}

// Expected bins are in increasing order. With a 0 dB loudest bin, a bin 51 dB down misses and one
// 49 dB down passes. When the loudest bin is only -45 dB, the -90 dB floor decides instead.
const PeakCase kPeakCases[] = {
    {"single", {{10, 0.0}, {9, -6.0}, {11, -6.0}}, {10}},
    {"several in increasing order", {{20, -10.0}, {4, 0.0}, {12, -20.0}}, {4, 12, 20}},
    {"flat top of two bins", {{10, 0.0}, {11, 0.0}}, {}},
    {"equal left neighbour", {{10, 0.0}, {9, 0.0}, {11, -3.0}}, {}},
    {"bin 1 above bins 0 and 2", {{0, -20.0}, {1, 0.0}, {2, -10.0}}, {1}},
    {"bin 0 is never a peak", {{0, 0.0}, {1, -10.0}}, {}},
    {"bin N/2 - 1 is never a peak", {{31, 0.0}, {30, -10.0}}, {}},
    {"bin N/2 - 2 can be", {{30, 0.0}, {29, -10.0}, {31, -10.0}}, {30}},
    {"50 dB down is below the threshold", {{5, 0.0}, {20, -51.0}}, {5}},
    {"49 dB down passes", {{5, 0.0}, {20, -49.0}}, {5, 20}},
    {"quiet frame: -90 dB floor decides", {{5, -45.0}, {20, -89.0}}, {5, 20}},
    {"quiet frame: below -90 dB", {{5, -45.0}, {20, -91.0}}, {5}},
};

TEST(PickPeaks, PicksStrictLocalMaximaAboveTheThreshold)
{
    for (const PeakCase& c : kPeakCases)
        EXPECT_EQ(PickedBins(c.levels), c.peaks) << c.name;
}

TEST(PickPeaks, SilenceAndFlatSpectraHaveNoPeaks)
{
    EXPECT_TRUE(PickedBins({}, -INFINITY).empty());  // digital silence: every level is -inf
    EXPECT_TRUE(PickedBins({}).empty());
}

TEST(PickPeaks, TheFrequencyWeightingLowersTheThresholdForHighBins)
{
    // The weighting runs from -6 at 0 Hz to +6 at 20 kHz and rises in between.
    EXPECT_NEAR(PeakThresholdWeighting(0.0), -6.0, 1e-12);
    EXPECT_NEAR(PeakThresholdWeighting(20000.0), 6.0, 1e-12);
    EXPECT_LT(PeakThresholdWeighting(1000.0), PeakThresholdWeighting(2000.0));

    std::vector<double> weights(kBins, 0.0);
    // Weight adds to the level: -55 + 6 = -49 clears the -50 threshold, while -45 - 6 = -51 does
    // not.
    weights[20] = 6.0;
    EXPECT_EQ(PickedBins({{5, 0.0}, {20, -55.0}}, kFloorDb, weights), (std::vector<size_t>{5, 20}));
    weights[20] = -6.0;
    EXPECT_EQ(PickedBins({{5, 0.0}, {20, -45.0}}, kFloorDb, weights), (std::vector<size_t>{5}));
}

TEST(PickPeaks, APeakExactlyAtTheThresholdIsNotPicked)
{
    // Loudest 0 dB: threshold -50 dB. Find a level whose sum with the weight
    // is exactly -50 in double precision.
    const double weight = 0.75;
    double power = PowerOf(-50.0 - weight);
    // Steps one ulp at a time toward -50, up when below and down when above, until level plus
    // weight hits it exactly; at most 10000 steps.
    for (int i = 0; i < 10000 && 10.0 * std::log10(power) + weight != -50.0; ++i)
        power = std::nextafter(power, 10.0 * std::log10(power) + weight < -50.0 ? 1.0 : 0.0);
    ASSERT_EQ(10.0 * std::log10(power) + weight, -50.0);

    std::vector<double> weights(kBins, weight), levels(kBins, PowerOf(kFloorDb));
    levels[5] = 1.0;
    std::vector<float> re(kBins, 1.0f), im(kBins, 0.0f);
    std::vector<MagPeak> peaks;
    const auto pick = [&](double p) {
        levels[20] = p;
        PickPeaks(levels.data(), weights.data(), re.data(), im.data(), kBins, kBinWidth, 1.0, peaks);
        return peaks.size();
    };
    // Only bin 5 is picked, because a level exactly at the threshold fails the strict comparison.
    EXPECT_EQ(pick(power), 1u);
    double above = power;
    // The smallest power whose weighted level passes -50 dB, which must add a second peak.
    while (10.0 * std::log10(above) + weight <= -50.0)
        above = std::nextafter(above, 1.0);
    EXPECT_EQ(pick(above), 2u);
}

TEST(PickPeaks, ParabolicInterpolationOfLevelsAndSpectrum)
{
    // Levels -10, 0, -20 dB around bin 10: the vertex lies 1/6 bin below it.
    std::vector<double> power(kBins, PowerOf(kFloorDb)), weights(kBins, 0.0);
    // Parabola offset 0.5(a - c)/(a - 2b + c) with a = -10, b = 0, c = -20 gives 0.5 × 10 / -30 =
    // -1/6.
    power[9] = PowerOf(-10.0);
    power[10] = 1.0;
    power[11] = PowerOf(-20.0);
    std::vector<float> re(kBins, 0.0f), im(kBins, 0.0f);
    re[9] = 1.0f;
    im[10] = 2.0f;
    re[11] = 0.5f;
    std::vector<MagPeak> peaks;
    // The 0.5 argument scales the amplitude, as the expected 0.5 × |z| shows.
    PickPeaks(power.data(), weights.data(), re.data(), im.data(), kBins, kBinWidth, 0.5, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    const double offset = -1.0 / 6.0;
    // Z = X[10] - offset / 4 (X[9] - X[11]) = (1/48, 2).
    const std::complex<double> z(-0.25 * offset * 0.5, 2.0);
    EXPECT_NEAR(peaks[0].frequency, (10.0 + offset) * kBinWidth, 1e-3);
    EXPECT_NEAR(peaks[0].amplitude, 0.5 * std::abs(z), 1e-6);
    EXPECT_NEAR(peaks[0].phase, std::arg(z), 1e-6);
    // A newly picked peak is attached to no track yet.
    EXPECT_EQ(peaks[0].track, nullptr);
}

TEST(PickPeaks, ASilentNeighbourLeavesThePeakOnItsBin)
{
    // Bin 9 has zero power, so no parabola is fitted; the peak stays exactly on bin 10, with
    // amplitude 2 × 0.5.
    std::vector<double> power(kBins, 0.0), weights(kBins, 0.0);
    power[10] = 1.0;
    power[11] = 0.5;
    std::vector<float> re(kBins, 0.0f), im(kBins, 0.0f);
    re[10] = 0.5f;
    std::vector<MagPeak> peaks;
    PickPeaks(power.data(), weights.data(), re.data(), im.data(), kBins, kBinWidth, 2.0, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].frequency, float(10 * kBinWidth));
    EXPECT_EQ(peaks[0].amplitude, 1.0f);
}

class ReadMonoWindowTest : public KoStereoRampTest {
protected:
    // The window of `length` frames from `start`, read through a buffer of
    // bufferFrames stereo frames.
    std::vector<float> Read(int64_t start, unsigned length, unsigned firstFrame = 0, unsigned bufferFrames = 64,
                            unsigned totalFrames = kFrames)
    {
        // mono is prefilled with -1, so any sample ReadMonoWindow leaves unwritten differs from
        // the expected values.
        std::vector<float> buffer(2 * size_t(bufferFrames)), mono(length, -1.0f);
        ok = ReadMonoWindow(sound, start, length, 2, firstFrame, totalFrames, buffer, mono.data());
        return mono;
    }
    static std::vector<float> Expected(int64_t start, unsigned length, unsigned firstFrame = 0)
    {
        std::vector<float> values;
        for (int64_t frame = start; frame < start + int64_t(length); ++frame)
            values.push_back(frame >= int64_t(firstFrame) && frame < kFrames ? float(frame) / 256.0f : 0.0f);
        return values;
    }

    bool ok = false;
};

TEST_F(ReadMonoWindowTest, FramesOutsideTheSoundReadAsZeros)
{
    const std::pair<int64_t, unsigned> windows[] = {
        {-5, 20},   // the first frames: zeros before the start
        {90, 20},   // the last frames: zeros after the end
        {-30, 20},  // wholly before
        {120, 20},  // wholly after
        {-10, 130}, // longer than the sound
        {40, 21},
    };
    for (const auto& [start, length] : windows) {
        EXPECT_EQ(Read(start, length), Expected(start, length)) << start;
        EXPECT_TRUE(ok) << start;
        // A three-frame buffer forces the window to be read in several pieces, which must give the
        // same samples.
        EXPECT_EQ(Read(start, length, 0, 3), Expected(start, length)) << start << " in pieces";
    }
}

TEST_F(ReadMonoWindowTest, FramesBeforeTheFirstAnalysedFrameReadAsZeros)
{
    EXPECT_EQ(Read(5, 10, 10), Expected(5, 10, 10));
    // Frames 5 to 9 come before firstFrame 10 and read as zeros, even through a one-frame buffer.
    EXPECT_EQ(Read(5, 10, 10, 1), Expected(5, 10, 10));
}

TEST_F(ReadMonoWindowTest, AFileShorterThanItsFrameCountFailsTheRead)
{
    // A totalFrames of 200 claims more than the file holds, so reading frames 95 to 114 comes up
    // short.
    Read(95, 20, 0, 64, 200);
    EXPECT_FALSE(ok);
}

}
