#pragma once

#include <vector>

// One sinusoid alive at an instant: frequency in Hz, linear amplitude.
struct KoSpectralPeak {
    float hz = 0;
    float amplitude = 0;
};

// The fundamental found at one instant. hz is 0 when unvoiced; confidence in
// [0, 1] is the share of the considered peaks' amplitude that lies on
// harmonics of hz.
struct KoF0Estimate {
    float hz = 0;
    float confidence = 0;
    bool voiced() const { return hz > 0; }
};

// The estimator's knobs. The mismatch weights are Maher and Beauchamp's
// two-way mismatch values (as sms-tools uses them).
struct KoF0Settings {
    float minHz = 40;              // lowest fundamental considered
    float maxHz = 2000;            // highest fundamental considered
    int peakCount = 10;            // loudest peaks the fit uses
    int maxDivisor = 10;           // candidates are peak / 1 ... peak / maxDivisor
    float rangeDb = 60;            // peaks further below the loudest are ignored
    float minConfidence = 0.8f;    // voiced at and above this confidence
    float matchCents = 50;         // a peak lies on harmonic h within this many cents ...
    float matchShareOfF0 = 0.2f;   // ... and within this share of the fundamental
};

// Estimates the fundamental of the harmonic series the peaks fit best: the
// candidates are integer divisors of the loudest peaks (so a missing
// fundamental is found); those whose harmonics explain at least
// settings.minConfidence of the peaks' amplitude are ranked by the two-way
// mismatch error, and the winner is refined by an amplitude-weighted
// least-squares fit of the peaks on its harmonics. Unvoiced (with the best
// share found as confidence) when no candidate qualifies. Reorders `peaks`.
KoF0Estimate KoEstimateF0(std::vector<KoSpectralPeak>& peaks, const KoF0Settings& settings);
