#pragma once

#include "appkit/KoTransportLogic.h"

#include <vector>

// The transport sliders at their edges and at a step beside the middle: the
// value label and the engine value each position gives.
struct KoTransportCase {
    KoTransportControl control;
    int position;
    const char* label;
    float engineValue;  // mTimeStretch, mPitchFactor or mVolume
};

inline const std::vector<KoTransportCase>& KoTransportEdgeCases()
{
    using C = KoTransportControl;
    static const std::vector<KoTransportCase> cases = {
        {C::kSpeed, 0, "0.125x", 8.0f},
        {C::kSpeed, 16, "0.222x", 4.5f},
        {C::kSpeed, 64, "8.000x", 0.125f},
        {C::kPitch, 0, "-24.00 semitones", 0.25f},
        {C::kPitch, 50, "1.00 semitones", 1.0594631f},
        {C::kPitch, 96, "24.00 semitones", 4.0f},
        {C::kVolume, 0, "-24.00 dB", 0.0630957f},
        {C::kVolume, 96, "24.00 dB", 15.848932f},
    };
    return cases;
}
