#pragma once

#include "model/KoPhase.h"
#include "model/Ko_Par.h"
#include "synth/KoClampToInt.h"

#include <cmath>

// The steps of the real-time engine that the replay of a start in the middle
// (KoPhaseReplay) must take exactly as the engine takes them, so that both
// reach the same phases bit for bit.

// Values of one point the engine reads; wider partials are not played.
constexpr int kKoEngineMaxPointWidth = 64;

// Whether the engine plays `partial` in the block at time t (before its
// values are interpolated and the limit applies).
inline bool KoEnginePlays(const Ko_Par& partial, float t, bool selectedOnly)
{
    const int width = partial.GetDataTypeCount();
    if (t < partial.startTime || t > partial.endTime || width < kParAmplitude + 1 || width > kKoEngineMaxPointWidth)
        return false;
    return !selectedOnly || partial.HasSelection();
}

// The phase at the first sample of a block whose frequency is f (bins), from
// the previous block's frequency and phase (both 0 when the partial did not
// play in it). 2 pi * 352 / 512 and 2 pi * 160 / 512: with them the phase at
// a block's centre advances by the mean of the old and new frequencies over
// one hop. Long steady partials are folded back so the phase keeps its
// precision.
inline double KoNextBlockPhase(double lastPhase, double lastFrequency, double f)
{
    constexpr double kPreviousFrequencyAdvance = 4.31969;
    constexpr double kNewFrequencyBackoff = 1.9634954;
    constexpr double kPhaseFoldLimit = 10000.0;  // radians
    double phase = lastPhase + kPreviousFrequencyAdvance * lastFrequency - kNewFrequencyBackoff * f;
    if (phase > kPhaseFoldLimit || phase < -kPhaseFoldLimit)
        phase = std::fmod(phase, kKoTwoPi);
    return phase;
}

// The position (samples) of the block after the one at `position`, at the
// time stretch `stretch` (1 / speed).
inline int KoNextBlockPosition(int position, int hop, float stretch)
{
    if (stretch == 1.0f)
        return position + hop;
    return KoClampToInt(position + hop * (1.0 / stretch) + 0.5);
}
