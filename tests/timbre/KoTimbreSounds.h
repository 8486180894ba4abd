#pragma once

#include "model/Ko_ParSet.h"

#include <cmath>
#include <functional>
#include <memory>

// The level of a linear amplitude, dB.
inline float DbOf(float amplitude)
{
    return float(20 * std::log10(double(amplitude)));
}

// Synthetic harmonic sounds: `harmonics` partials of a steady fundamental
// over [start, start + seconds], a breakpoint every 10 ms, each harmonic at
// the level levelDb(frequency, time).
inline std::unique_ptr<Ko_ParSet> KoHarmonicSound(float f0, int harmonics, const std::function<float(float, float)>& levelDb,
                                                  float start = 0, float seconds = 1, int width = 4)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    const int points = int(std::lround(seconds / 0.01f)) + 1;
    for (int h = 1; h <= harmonics; ++h) {
        auto p = std::make_unique<Ko_Par>(width, points);
        for (int k = 0; k < points; ++k) {
            const float t = start + 0.01f * float(k);
            const float hz = f0 * float(h);
            const float point[5] = {t, hz, float(std::pow(10.0, levelDb(hz, t) / 20)), 0.1f * float(k), 0};
            p->AppendElem(point, width);
        }
        p->UpdateStats();
        set->AppendElem(p.release());
    }
    set->UpdateTimeSet();
    return set;
}

// A tilt of `dbPerOctave` through `referenceDb` at 100 Hz.
inline std::function<float(float, float)> KoTilt(float dbPerOctave, float referenceDb = -6)
{
    return [=](float hz, float) { return referenceDb + dbPerOctave * float(std::log2(hz / 100.0)); };
}
