/*
 * Builds a repeatable random partial set for tests: one generator, seeded from the argument, draws
 * every value, so the same arguments give the same partials. Each partial gets a random start,
 * frequency and length, then drifts in frequency from point to point.
 */
#pragma once

#include "model/Ko_ParSet.h"

#include <memory>
#include <random>

// A dense random set like an analysis gives: partials of 3 to 60 breakpoints
// 5.8 ms apart, varied amplitudes, some selected points.
inline void FillDenseSet(Ko_ParSet& set, int partials, float seconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> start(0, seconds), freq(50, 1500), amp(0, 0.05f);
    std::uniform_int_distribution<int> length(3, 60);
    for (int i = 0; i < partials; ++i) {
        auto partial = std::make_unique<Ko_Par>(3, 0);
        float t = start(random), f = freq(random);
        const int n = length(random);
        for (int k = 0; k < n; ++k) {
            const float point[3] = {t, f, amp(random)};
            partial->AppendElem(point, 3);
            t += 0.0058f;
            // The amplitude distribution is reused for the drift: (0..0.05 - 0.025) * 0.2 gives a
            // factor between 0.995 and 1.005 per point.
            f *= 1.0f + (amp(random) - 0.025f) * 0.2f;
        }
        partial->UpdateStats();
        // Partials 0, 7, 14 and so on get their middle third selected; for n = 9 this is the range
        // 3 to 5.
        if (i % 7 == 0)
            partial->selection.AddRange(uint32_t(n / 3), uint32_t(n / 2 + 1));
        set.AppendElem(partial.release());
    }
    set.minTimeSpan = 0.0058f;
    set.UpdateTimeSet();
}

