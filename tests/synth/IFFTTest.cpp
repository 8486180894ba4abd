#include "KoKernelRig.h"
#include "KoSynthTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace {

constexpr int N = KoKernelRig::N;

double Rms(const std::vector<float>& x, int from, int to)
{
    double sum = 0;
    for (int n = from; n < to; ++n)
        sum += double(x[size_t(n)]) * double(x[size_t(n)]);
    return std::sqrt(sum / (to - from));
}

// Projection of a block on tri[n] cos(2 pi f n / N + phase), normalised so a
// sinusoid of amplitude a projects to a.
double SineProjection(const KoKernelRig& rig, const std::vector<float>& block, float f, float phase)
{
    double dot = 0;
    double norm = 0;
    for (int n = 0; n < N; ++n) {
        const double basis = rig.triangle[n] * std::cos(kTestTwoPi * f * n / N + phase);
        dot += block[size_t(n)] * basis;
        norm += basis * basis;
    }
    return dot / norm;
}

class KernelTest : public ::testing::Test {
protected:
    static KoKernelRig& Rig()
    {
        static KoKernelRig rig;
        return rig;
    }
};

TEST_F(KernelTest, TablesHaveTheirStatedShape)
{
    KoKernelRig& rig = Rig();
    // Window spectrum: centre entry is the window's sum (N * 0.54), real.
    EXPECT_NEAR(rig.tableReal[160], 0.54 * N, 1e-3);
    EXPECT_EQ(rig.tableImag[160], 0.0f);
    // W(-x) = conj(W(x)).
    for (int c = 1; c < 160; ++c) {
        EXPECT_NEAR(rig.tableReal[160 - c], rig.tableReal[160 + c], 1e-3) << c;
        EXPECT_NEAR(rig.tableImag[160 - c], -rig.tableImag[160 + c], 1e-3) << c;
    }
    // Triangle: 0 before 64, i / 192 rising, peak 1 at 256, 0 from 448.
    EXPECT_EQ(rig.triangle[63], 0.0f);
    EXPECT_FLOAT_EQ(rig.triangle[64 + 96], 0.5f);
    EXPECT_FLOAT_EQ(rig.triangle[256], 1.0f);
    EXPECT_FLOAT_EQ(rig.triangle[256 + 96], 0.5f);
    EXPECT_EQ(rig.triangle[448], 0.0f);
    // Overlap-added at the hop the triangles sum to 1.
    for (int j = 0; j < 192; ++j)
        EXPECT_NEAR(rig.triangle[256 + j] + rig.triangle[64 + j], 1.0f, 1e-6f);
    EXPECT_NEAR(rig.inverse[256], 1.0 / N, 1e-9);  // window peak 0.54 + 0.46 = 1
    EXPECT_NEAR(rig.inverse[64 + 96], 0.5 / (N * (0.54 - 0.46 * std::cos(kTestTwoPi * 160 / N))), 1e-9);
}

TEST_F(KernelTest, NoiseTableIsConjugateSymmetricWithTheStatedLevel)
{
    double sumSquares = 0;
    for (int k = 0; k < kNoiseTableSize; ++k) {
        sumSquares += noise_real_table[k] * noise_real_table[k] + noise_imag_table[k] * noise_imag_table[k];
        if (k > 0) {
            EXPECT_FLOAT_EQ(noise_real_table[k], noise_real_table[kNoiseTableSize - k]) << k;
            EXPECT_FLOAT_EQ(noise_imag_table[k], -noise_imag_table[kNoiseTableSize - k]) << k;
        }
    }
    EXPECT_EQ(noise_imag_table[0], 0.0f);
    EXPECT_EQ(noise_imag_table[256], 0.0f);
    EXPECT_NEAR(std::sqrt(sumSquares / kNoiseTableSize), 0.057, 1e-4);
}

TEST_F(KernelTest, NoiseFilterFollowsTheLowPass)
{
    auto at = [](double bins) {
        const int m = kNoiseFilterCentre + int(std::lround(bins * kNoiseFilterPerBin));
        return std::complex<double>(noise_filter_real[m], noise_filter_imag[m]);
    };
    EXPECT_EQ(at(0), std::complex<double>(1.0, 0.0));
    for (double bins = -5; bins <= 5; bins += 0.125) {
        EXPECT_GE(std::abs(at(bins)), 0.89) << bins;
        EXPECT_LE(std::abs(at(bins)), 1.0 + 1e-6) << bins;
    }
    const struct {
        double bins;
        double magnitude;
    } kPoints[] = {{7, 0.50}, {-7, 0.50}, {8, 0.30}, {10, 0.13}, {-16, 0.026}};
    for (const auto& point : kPoints)
        EXPECT_NEAR(std::abs(at(point.bins)), point.magnitude, 0.015) << point.bins;
    // Phase falls by about 24.25 degrees per bin near the centre.
    EXPECT_NEAR(std::arg(at(1)) * 180.0 / M_PI, -24.25, 0.5);
}

TEST_F(KernelTest, BlockIsTheTriangleWindowedSinusoid)
{
    KoKernelRig& rig = Rig();
    const struct {
        float f;
        // On a whole bin the block is exact. Between bins the table is read at
        // the nearest 1/32 bin (a phase drift of up to 0.09 rad across the
        // block, which the engine's block-to-block phases absorb) and the
        // kernel is cut to 9 bins.
        float tolerance;
    } kCases[] = {{10.0f, 1e-5f}, {10.25f, 0.08f}, {10.5f, 0.08f}, {40.3f, 0.08f}, {200.7f, 0.08f}};
    for (const auto& c : kCases) {
        const float phase = 0.3f;
        const std::vector<float> block = rig.Block1(c.f, phase, 0.8f);
        for (int n = 0; n < N; ++n) {
            const double exact = 0.8 * rig.triangle[n] * std::cos(kTestTwoPi * c.f * n / N + phase);
            ASSERT_NEAR(block[size_t(n)], exact, c.tolerance) << "f " << c.f << " n " << n;
        }
    }
}

// Steady cosine, overlap-added block after block with the engine's phase
// advance: the SNR against the exact cosine of amplitude 1. Above 400 Hz the
// 9-bin kernel stays above 50 dB (worst between bins, best on them); at 100
// Hz the kernel is cut at bin 0.
TEST_F(KernelTest, OverlappedBlocksGiveASteadyCosine)
{
    KoKernelRig& rig = Rig();
    const struct {
        double hz;
        double minimumDb;
    } kCases[] = {{100, 44}, {441, 55}, {1000, 50}, {1234.5, 50}, {5000, 60}, {10000, 55}, {15000, 50}};
    for (const auto& c : kCases) {
        const std::vector<double> out = rig.Steady(c.hz, 120);
        EXPECT_GE(SinusoidSnrDb(out, 1000, out.size(), c.hz, SynthModel::kSampleRate, 1.0), c.minimumDb)
            << c.hz << " Hz";
    }
}

TEST_F(KernelTest, SilentAmplitudesContributeNothing)
{
    KoKernelRig& rig = Rig();
    for (float a : {0.0f, -0.5f}) {
        for (float noise : {0.0f, 1.0f}) {
            const std::vector<float> block = rig.Block1(30.2f, 0.1f, a, noise);
            EXPECT_EQ(Rms(block, 0, N), 0.0) << a << " " << noise;
        }
    }
}

TEST_F(KernelTest, FullNoiseShareLeavesOnlyNoise)
{
    KoKernelRig& rig = Rig();
    const float f = 40.4f;
    const float a = 0.5f;
    double projection = 0;
    double noisePower = 0;
    constexpr int kRenders = 400;
    for (int i = 0; i < kRenders; ++i) {
        const std::vector<float> block = rig.Block1(f, 0.0f, a, 1.0f);
        projection += SineProjection(rig, block, f, 0.0f);
        noisePower += Rms(block, 224, 288) * Rms(block, 224, 288);
    }
    // No sinusoid left: the projections average out.
    EXPECT_LT(std::abs(projection / kRenders), 0.05 * a);
    // A noise band of amplitude a * sqrt(2): about the power of such a sinusoid.
    const double noiseRms = std::sqrt(noisePower / kRenders);
    const double sineRms = a * std::sqrt(2.0) / std::sqrt(2.0);
    EXPECT_GT(noiseRms, 0.7 * sineRms);
    EXPECT_LT(noiseRms, 1.4 * sineRms);
}

TEST_F(KernelTest, FrequenciesOutsideTheBandWrapOrFallAway)
{
    KoKernelRig& rig = Rig();
    // Above N/2 (256 bins) only kernel bins up to N/2 are drawn.
    EXPECT_EQ(Rms(rig.Block1(300.0f, 0.0f, 1.0f), 0, N), 0.0);
    EXPECT_GT(Rms(rig.Block1(258.0f, 0.0f, 1.0f), 0, N), 0.0);
    // Negative frequencies are wrapped by adding N: -492 sounds as 20.
    const std::vector<float> wrapped = rig.Block1(-492.0f, 0.2f, 1.0f);
    const std::vector<float> direct = rig.Block1(20.0f, 0.2f, 1.0f);
    for (int n = 0; n < N; ++n)
        ASSERT_NEAR(wrapped[size_t(n)], direct[size_t(n)], 1e-5f) << n;
    EXPECT_EQ(Rms(rig.Block1(-10.0f, 0.0f, 1.0f), 0, N), 0.0);
    // Absurd values neither hang nor touch memory outside the tables.
    for (float f : {1e30f, -1e30f, INFINITY, NAN})
        EXPECT_TRUE(std::isfinite(Rms(rig.Block1(f, 0.0f, 1.0f, 0.5f), 0, N))) << f;
}

TEST_F(KernelTest, TwoRendersDifferOnlyInTheirNoise)
{
    KoKernelRig& rig = Rig();
    const float f[2] = {12.3f, 57.8f};
    const float phase[2] = {0.4f, -1.0f};
    const float a[2] = {0.5f, 0.3f};
    const float noNoise[2] = {0.0f, 0.0f};
    const float noise[2] = {0.0f, 0.6f};
    EXPECT_EQ(rig.Block(f, phase, a, noNoise, 2), rig.Block(f, phase, a, noNoise, 2));
    const std::vector<float> first = rig.Block(f, phase, a, noise, 2);
    const std::vector<float> second = rig.Block(f, phase, a, noise, 2);
    EXPECT_NE(first, second);
    // The difference holds no trace of either sinusoid.
    std::vector<float> difference(N);
    for (int n = 0; n < N; ++n)
        difference[size_t(n)] = first[size_t(n)] - second[size_t(n)];
    EXPECT_NEAR(SineProjection(rig, difference, f[0], phase[0]), 0.0, 0.02);
}

}
