#include "sonogram/KoSonogramSettings.h"

#include <cmath>

// The window length must be even so that it matches what KoSonogramColumns accepts.
bool KoSonogramSettings::Usable() const
{
    return windowLength >= kMinWindowLength && windowLength <= kMaxWindowLength && windowLength % 2 == 0 &&
           std::isfinite(floorDb) && std::isfinite(ceilingDb) && floorDb < ceilingDb;
}

uint8_t KoLevelCode(float db)
{
    // For example, -24 dB gives (126 / 0.625) = 201.6, which rounds to 202.
    const float code = std::round((db - kKoLevelCodeFloorDb) / kKoLevelStepDb);
    if (!(code > 0))  // also NaN, and -infinity for silence
        return 0;
    return code >= 255 ? 255 : uint8_t(code);
}

float KoLevelOfCode(uint8_t code)
{
    // Gives the centre of the code's step: code 255 is -150 + 159.375 = 9.375 dB.
    return kKoLevelCodeFloorDb + kKoLevelStepDb * float(code);
}
