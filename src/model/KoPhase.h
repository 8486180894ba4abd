#pragma once

#include <cmath>

// Phases of partial points, radians.
constexpr double kKoTwoPi = 6.283185307179586476925286766559;

// The phase wrapped into (-pi, pi].
inline float KoWrapPhase(double phase)
{
    phase = std::remainder(phase, kKoTwoPi);  // [-pi, pi]
    return float(phase <= -kKoTwoPi / 2 ? phase + kKoTwoPi : phase);
}
