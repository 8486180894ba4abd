#pragma once

#include <cstdint>

// What the user chooses of a spectrogram: the analysis window's length and
// the range of levels the colours span. Levels are dB relative to a full-scale
// sine (a sine of amplitude 1 peaks at 0 dB whatever the window).
struct KoSonogramSettings {
    static constexpr int kMinWindowLength = 64;      // samples
    static constexpr int kMaxWindowLength = 16384;   // samples
    static constexpr int kDefaultWindowLength = 2048;
    // Speech and music at ordinary levels: their harmonics fall between
    // -90 and -20 dB, quiet noise below.
    static constexpr float kDefaultFloorDb = -96;
    static constexpr float kDefaultCeilingDb = -24;

    int windowLength = kDefaultWindowLength;  // samples, even
    float floorDb = kDefaultFloorDb;          // white at and below
    float ceilingDb = kDefaultCeilingDb;      // the darkest colour at and above

    // An even window length within the limits, finite levels, the floor
    // below the ceiling.
    bool Usable() const;
    bool operator==(const KoSonogramSettings& s) const
    {
        return windowLength == s.windowLength && floorDb == s.floorDb && ceilingDb == s.ceilingDb;
    }
};

// A column holds one byte a bin: the level quantised in steps of
// kKoLevelStepDb from kKoLevelCodeFloorDb (code 0, and silence) up
// (code 255, about +9 dB). The colours are chosen at drawing time, so a new
// floor or ceiling needs no new columns.
constexpr float kKoLevelCodeFloorDb = -150;
constexpr float kKoLevelStepDb = 0.625f;

uint8_t KoLevelCode(float db);
float KoLevelOfCode(uint8_t code);
