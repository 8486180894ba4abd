#include "harmonics/KoF0Estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kMismatchP = 0.5f;
constexpr float kMismatchQ = 1.4f;
constexpr float kMismatchR = 0.5f;
constexpr float kMismatchRho = 0.33f;

// The loudest settings.peakCount peaks within settings.rangeDb of the
// loudest, in ascending frequency; peaks without frequency or amplitude are
// dropped.
void KeepLoudest(std::vector<KoSpectralPeak>& peaks, const KoF0Settings& settings)
{
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(),
                               [](const KoSpectralPeak& p) {
                                   return !(p.hz > 0 && p.amplitude > 0 && std::isfinite(p.hz) &&
                                            std::isfinite(p.amplitude));
                               }),
                peaks.end());
    const auto louder = [](const KoSpectralPeak& a, const KoSpectralPeak& b) { return a.amplitude > b.amplitude; };
    const size_t keep = std::min(peaks.size(), size_t(std::max(settings.peakCount, 1)));
    std::partial_sort(peaks.begin(), peaks.begin() + std::ptrdiff_t(keep), peaks.end(), louder);
    peaks.resize(keep);
    if (!peaks.empty()) {
        const float quietest = peaks.front().amplitude * std::pow(10.0f, -settings.rangeDb / 20.0f);
        while (!peaks.empty() && peaks.back().amplitude < quietest)
            peaks.pop_back();
    }
    std::sort(peaks.begin(), peaks.end(), [](const KoSpectralPeak& a, const KoSpectralPeak& b) { return a.hz < b.hz; });
}

// f^-p, for the mismatch's p = 0.5 without a call of pow.
float InversePower(float hz)
{
    static_assert(kMismatchP == 0.5f);
    return 1.0f / std::sqrt(hz);
}

// The two-way mismatch error of candidate f0 (lower is better). magnitude[k]
// is peak k's amplitude relative to the loudest.
float MismatchError(float f0, const std::vector<KoSpectralPeak>& peaks, const std::vector<float>& magnitude)
{
    const size_t count = peaks.size();
    // Predicted to measured: the first `count` harmonics, each against its
    // nearest peak (peaks are in ascending frequency).
    float predicted = 0;
    size_t nearest = 0;
    for (size_t h = 1; h <= count; ++h) {
        const float harmonic = f0 * float(h);
        while (nearest + 1 < count && std::abs(peaks[nearest + 1].hz - harmonic) <= std::abs(peaks[nearest].hz - harmonic))
            ++nearest;
        const float weighted = std::abs(peaks[nearest].hz - harmonic) * InversePower(harmonic);
        predicted += weighted + magnitude[nearest] * (kMismatchQ * weighted - kMismatchR);
    }
    // Measured to predicted: each peak against its nearest harmonic.
    float measured = 0;
    for (size_t k = 0; k < count; ++k) {
        const float h = std::max(1.0f, std::round(peaks[k].hz / f0));
        const float weighted = std::abs(peaks[k].hz - h * f0) * InversePower(peaks[k].hz);
        measured += magnitude[k] * (weighted + magnitude[k] * (kMismatchQ * weighted - kMismatchR));
    }
    return predicted / float(count) + kMismatchRho * measured / float(count);
}

// Harmonic number of `hz` over f0 when it lies on one within the tolerance,
// else 0.
int HarmonicOf(float hz, float f0, const KoF0Settings& settings)
{
    const float h = std::round(hz / f0);
    if (h < 1)
        return 0;
    const float off = std::abs(hz - h * f0);
    const float centsTolerance = h * f0 * (std::exp2(settings.matchCents / 1200.0f) - 1.0f);
    return off <= std::min(centsTolerance, settings.matchShareOfF0 * f0) ? int(h) : 0;
}

}

KoF0Estimate KoEstimateF0(std::vector<KoSpectralPeak>& peaks, const KoF0Settings& settings)
{
    KeepLoudest(peaks, settings);
    if (peaks.empty())
        return {};
    float loudest = 0;
    for (const KoSpectralPeak& peak : peaks)
        loudest = std::max(loudest, peak.amplitude);
    std::vector<float> magnitude(peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k)
        magnitude[k] = peaks[k].amplitude / loudest;

    // Among the candidates whose harmonics explain enough of the peaks'
    // amplitude, the one of least mismatch: a peak pair like 440 and 660 Hz
    // then gives its missing fundamental 220 Hz, which the mismatch alone
    // (a few predicted harmonics) would rank below 440 Hz.
    double total = 0;
    for (const KoSpectralPeak& peak : peaks)
        total += peak.amplitude;
    const auto explainedShare = [&](float f0) {
        double explained = 0;
        for (const KoSpectralPeak& peak : peaks) {
            if (HarmonicOf(peak.hz, f0, settings) != 0)
                explained += peak.amplitude;
        }
        return float(explained / total);
    };
    float best = 0;
    float bestError = std::numeric_limits<float>::infinity();
    float bestShare = 0;
    for (const KoSpectralPeak& peak : peaks) {
        for (int n = 1; n <= settings.maxDivisor; ++n) {
            const float candidate = peak.hz / float(n);
            if (candidate > settings.maxHz)
                continue;
            if (candidate < settings.minHz)
                break;
            const float share = explainedShare(candidate);
            bestShare = std::max(bestShare, share);
            if (share < settings.minConfidence)
                continue;
            const float error = MismatchError(candidate, peaks, magnitude);
            if (error < bestError) {
                bestError = error;
                best = candidate;
            }
        }
    }
    KoF0Estimate estimate;
    if (best <= 0) {
        estimate.confidence = bestShare;
        return estimate;
    }

    // Least squares of hz ~ h f0 over the peaks on the winner's harmonics,
    // weighted by amplitude.
    double numerator = 0, denominator = 0;
    for (const KoSpectralPeak& peak : peaks) {
        const int h = HarmonicOf(peak.hz, best, settings);
        numerator += double(peak.amplitude) * h * peak.hz;
        denominator += double(peak.amplitude) * h * h;
    }
    const float refined = float(numerator / denominator);
    estimate.confidence = explainedShare(best);
    if (refined >= settings.minHz && refined <= settings.maxHz)
        estimate.hz = refined;
    return estimate;
}
