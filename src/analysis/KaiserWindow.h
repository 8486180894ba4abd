#pragma once

#include <vector>

// Kaiser window design for spectrum analysis, with the Kaiser-Schafer
// formulas: the shape (alpha) follows from the wanted side-lobe attenuation,
// the length from the wanted main-lobe width.
class KaiserWindow {
public:
    // alpha for a side-lobe attenuation of `attenuation` dB (positive, e.g. 90).
    static double computeShape(double attenuation);

    // Window length in samples for a main-lobe width `width`, given as a
    // fraction of the sample rate (2 x 32 Hz / 44100 Hz for the analysis at a
    // minimum pitch of 32 Hz). Truncated towards zero; lengths beyond the int
    // range saturate and a NaN gives 0, so the caller can refuse them.
    static int computeLength(double width, double alpha);

    // Fills `window`, which already has the wanted length, symmetrically:
    // 1 at the centre, 1 / I0(alpha) at both ends (a length of 1 is just 1).
    static void create(std::vector<double>& window, double alpha);

    // I0(x), the zeroth-order modified Bessel function of the first kind, by
    // its power series to a relative precision of 1e-6 of the last term.
    static double zeroethOrderBessel(double x);

    // p! for whole p; 1 for p <= 1.
    static double factorial(double p);
};
