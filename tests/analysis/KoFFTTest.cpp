/*
 * Checks the complex FFT against a direct DFT, and the real FFT against the complex one. KoFFT
 * works in place on either the caller's arrays or its own Real/Imag buffers. The tests pin down
 * the negative exponent, the absence of scaling, results that do not depend on the address,
 * estimated plans that repeat bit for bit, and KoRealFFT's interleaved bins 0..n/2 with its input
 * preserved.
 */
#include "analysis/KoFFT.h"
#include "analysis/KoRealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

// The textbook DFT, for comparison.
std::vector<std::complex<double>> NaiveDFT(const std::vector<float>& re, const std::vector<float>& im)
{
    const size_t n = re.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        for (size_t j = 0; j < n; ++j) {
            // k*j is reduced mod n before dividing, so the angle stays in [0, 2π) even for large
            // products. For n=64 and k=j=10, 100 % 64 gives 36.
            const double angle = -2.0 * M_PI * double(k * j % n) / double(n);
            out[k] += std::complex<double>(re[j], im[j]) * std::polar(1.0, angle);
        }
    }
    return out;
}

TEST(KoFFT, SizesBelowTwoAreNotReady)
{
    EXPECT_FALSE(KoFFT(0).Ready());
    EXPECT_FALSE(KoFFT(1).Ready());
    KoFFT fft(512);
    EXPECT_TRUE(fft.Ready());
    // 512 is 2^9.
    EXPECT_EQ(fft.Log2Size(), 9);
}

TEST(KoFFT, ForwardIsTheUnscaledNegativeExponentDFTOnAnyArrays)
{
    const int n = 64;
    KoFFT fft(n);
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i) {
        re[size_t(i)] = std::sin(0.3f * float(i)) + 0.1f * float(i % 5);
        im[size_t(i)] = std::cos(0.7f * float(i));
    }
    const auto expected = NaiveDFT(re, im);

    // Once in vectors, once shifted by one float, once in the object's own arrays.
    std::vector<float> shiftedRe(n + 1), shiftedIm(n + 1);
    std::copy(re.begin(), re.end(), shiftedRe.begin() + 1);
    std::copy(im.begin(), im.end(), shiftedIm.begin() + 1);
    std::copy(re.begin(), re.end(), fft.Real());
    std::copy(im.begin(), im.end(), fft.Imag());
    // In place on the object's own buffers, which the next line copies out before the object is
    // reused for the other two runs.
    fft.DFT(fft.Real(), fft.Imag());
    const std::vector<float> ownRe(fft.Real(), fft.Real() + n), ownIm(fft.Imag(), fft.Imag() + n);
    fft.DFT(re.data(), im.data());
    // Shifting by one float moves the arrays off the alignment their allocation had.
    fft.DFT(shiftedRe.data() + 1, shiftedIm.data() + 1);
    for (int k = 0; k < n; ++k) {
        // The object's own buffers and plain vectors must agree exactly; only the shifted run is
        // given a tolerance.
        EXPECT_EQ(ownRe[size_t(k)], re[size_t(k)]) << k;
        EXPECT_EQ(ownIm[size_t(k)], im[size_t(k)]) << k;
        EXPECT_NEAR(re[size_t(k)], expected[size_t(k)].real(), 1e-3) << k;
        EXPECT_NEAR(im[size_t(k)], expected[size_t(k)].imag(), 1e-3) << k;
        EXPECT_NEAR(shiftedRe[size_t(k) + 1], re[size_t(k)], 1e-4) << k;
        EXPECT_NEAR(shiftedIm[size_t(k) + 1], im[size_t(k)], 1e-4) << k;
    }
}

TEST(KoFFT, EstimatedPlansComputeTheSameTransformEveryTime)
{
    const int n = 256;
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i) {
        re[size_t(i)] = std::sin(0.37f * float(i)) + 0.05f * float(i % 9);
        im[size_t(i)] = std::cos(0.11f * float(i));
    }
    const auto expected = NaiveDFT(re, im);
    std::vector<std::vector<float>> results;
    for (int round = 0; round < 2; ++round) {
        KoFFT fft(n, KoFFTPlanning::Estimate);
        ASSERT_TRUE(fft.Ready());
        std::copy(re.begin(), re.end(), fft.Real());
        std::copy(im.begin(), im.end(), fft.Imag());
        fft.DFT(fft.Real(), fft.Imag());
        results.emplace_back(fft.Real(), fft.Real() + n);
        results.back().insert(results.back().end(), fft.Imag(), fft.Imag() + n);
    }
    // Two objects planned separately must give bit-identical output.
    EXPECT_EQ(results[0], results[1]);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(results[0][size_t(k)], expected[size_t(k)].real(), 1e-3) << k;
        EXPECT_NEAR(results[0][size_t(n + k)], expected[size_t(k)].imag(), 1e-3) << k;
    }
}

TEST(KoFFT, InverseOfForwardIsNTimesTheInput)
{
    // The inputs (i*7919)%101/101 lie in [0,1). A forward then inverse transform multiplies them
    // by n=16384, so dividing by n recovers them. Every 97th sample is checked.
    const int n = 16384;
    KoFFT fft(n);
    std::vector<float> re(n), im(n, 0.0f);
    for (int i = 0; i < n; ++i)
        re[size_t(i)] = float((i * 7919) % 101) / 101.0f;
    const auto original = re;
    fft.DFT(re.data(), im.data());
    fft.IDFT(re.data(), im.data());
    for (int i = 0; i < n; i += 97) {
        EXPECT_NEAR(re[size_t(i)] / float(n), original[size_t(i)], 1e-4) << i;
        EXPECT_NEAR(im[size_t(i)] / float(n), 0.0f, 1e-4) << i;
    }
}

TEST(KoFFT, ACosineAtBinKLandsInBinsKAndMinusK)
{
    const int n = 512;
    KoFFT fft(n);
    std::vector<float> re(n), im(n, 0.0f);
    // Ten whole periods in 512 samples put n/2 = 256 into bin 10 and bin 502, and nothing into bin
    // 11.
    for (int i = 0; i < n; ++i)
        re[size_t(i)] = std::cos(2.0f * float(M_PI) * 10.0f * float(i) / float(n));
    fft.DFT(re.data(), im.data());
    EXPECT_NEAR(re[10], n / 2.0f, 1e-2);
    EXPECT_NEAR(re[n - 10], n / 2.0f, 1e-2);
    EXPECT_NEAR(re[11], 0.0f, 1e-2);
}

}

namespace {

TEST(KoRealFFT, GivesTheComplexTransformsBinsForRealInput)
{
    EXPECT_FALSE(KoRealFFT(1).Ready());
    EXPECT_FALSE(KoRealFFT(15).Ready());
    const int n = 1024;
    KoRealFFT real(n);
    KoFFT complex(n, KoFFTPlanning::Estimate);
    ASSERT_TRUE(real.Ready());
    for (int i = 0; i < n; ++i) {
        real.Input()[i] = std::sin(0.37f * float(i)) + 0.25f * float((i * 7919) % 13) / 13.0f;
        complex.Real()[i] = real.Input()[i];
        complex.Imag()[i] = 0.0f;
    }
    const std::vector<float> input(real.Input(), real.Input() + n);
    real.Forward();
    complex.DFT(complex.Real(), complex.Imag());
    // Bin k sits at Output()[2k] (real) and [2k+1] (imaginary) for k = 0..n/2, which is n + 2
    // floats in all.
    for (int k = 0; k <= n / 2; ++k) {
        EXPECT_NEAR(real.Output()[2 * k], complex.Real()[k], 1e-3) << k;
        EXPECT_NEAR(real.Output()[2 * k + 1], complex.Imag()[k], 1e-3) << k;
    }
    // The input survives, so a frame loop may rewrite only what changes.
    EXPECT_EQ(std::vector<float>(real.Input(), real.Input() + n), input);
}

}
