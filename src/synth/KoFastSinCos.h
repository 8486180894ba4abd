#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Cosine and sine of many angles at once for the synthesis kernel: written
// without branches or calls so the compiler computes several per
// instruction, where the C library's sincosf computes one per call. The
// angle's quarter turns are taken off in double precision, then minimax
// polynomials on [-pi/4, pi/4] (as in Cephes' sinf and cosf) give cosine and
// sine within 2^-23 of the true values. Angles that are not finite or are
// 10^9 radians or more give cos 1 and sin 0. Real-time safe.
inline void KoFastSinCos(const float* angles, int count, float* cosines, float* sines)
{
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kHalfPi = 1.57079632679489661923;
    // Added and taken off again, it rounds a double below 2^51 to an integer.
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    auto value = [](uint32_t word) {
        float number;
        std::memcpy(&number, &word, sizeof number);
        return number;
    };
    for (int i = 0; i < count; ++i) {
        // Selections by bit masks rather than branches keep the loop one
        // straight run of instructions.
        const uint32_t usable = 0u - uint32_t(std::fabs(angles[i]) < 1e9f);
        const float angle = value(bits(angles[i]) & usable);
        const double turns = (double(angle) * kTwoOverPi + kRoundingShift) - kRoundingShift;
        const uint32_t quadrant = uint32_t(int(turns));
        const float x = float(double(angle) - turns * kHalfPi);
        const float x2 = x * x;
        const float s = x + x * x2 * (-1.6666654611e-1f + x2 * (8.3321608736e-3f + x2 * -1.9515295891e-4f));
        const float c = 1.0f - 0.5f * x2
            + x2 * x2 * (4.166664568298827e-2f + x2 * (-1.388731625493765e-3f + x2 * 2.443315711809948e-5f));
        // Quadrants 1 and 3 swap sine and cosine; the sine is negative in
        // quadrants 2 and 3, the cosine in 1 and 2.
        const uint32_t swap = 0u - (quadrant & 1u);
        const uint32_t sine = (bits(c) & swap) | (bits(s) & ~swap);
        const uint32_t cosine = (bits(s) & swap) | (bits(c) & ~swap);
        sines[i] = value(sine ^ ((quadrant & 2u) << 30));
        cosines[i] = value(cosine ^ (((quadrant + 1u) & 2u) << 30));
    }
}
