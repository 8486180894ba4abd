#pragma once

#include <cstdint>

class Ko_Par;

// The values of a partial at time t for the real-time engine, exactly as
// Ko_Par::FastInterpAllValues gives them, found from a remembered point
// instead of a binary search. The engine plays a partial block after block at
// increasing times, so the point it needs is the one it used in the previous
// block or the next: remembering it spares the walk through the partial's
// points, which on a dense set misses the cache at every step.
//
// *point is the hint on entry (any value) and, whenever the partial has
// points, the index of the point at or after t on return (pass it back at
// the next block). Same preconditions and results as FastInterpAllValues:
// startTime <= t <= endTime; with onlySelected, false unless the point at or
// after t is selected. Real-time safe: no allocation, no lock.
bool KoHintedInterpAllValues(const Ko_Par& partial, float t, int32_t* point, float* out, bool onlySelected);

// What the engine plays of a partial at time t: the same values as
// KoHintedInterpAllValues gives, handed back in registers rather than
// through a row of floats the caller clears and reads back (on the audio
// thread, at every partial of every block).
struct KoPlayedValues {
    float frequency = 0;  // Hz
    float amplitude = 0;  // linear
    float noise = 0;      // noise share; 0 when the partial has none
    bool plays = false;   // false where KoHintedInterpAllValues returns false
};
KoPlayedValues KoHintedPlayedValues(const Ko_Par& partial, float t, int32_t* point, bool onlySelected);
