#pragma once

#include "model/KoParSetCommands.h"
#include "model/KoPiecewiseMap.h"

#include <cstdint>

class KoUndoManager;
class Ko_ParSet;

// Time Warp, Frequency Warp and Frequency Modulate: the commands that bend
// the time or frequency axis of the selected points (of every partial when
// nothing is selected). Each keeps the contract of KoParSetCommands.h: the
// set's access lock held for the whole change, every partial's times kept
// strictly increasing, the cached ranges, time index and selection bounds
// brought up to date, exactly one undo group recorded, and a refusal (with
// the sentence for the user) changing and recording nothing. The amounts a
// set cannot hold are refused with the sentences of KoEditLimits.h.
// Main thread only.

// Every targeted breakpoint's time t becomes map(t). The other values stay,
// phases included, as the other time edits leave them. A selected point that
// the map would move onto or past an unselected point of its partial is
// refused (select the whole partial instead), as is a time before 0 s or
// beyond the set's latest time.
KoEditResult KoTimeWarp(Ko_ParSet& set, KoUndoManager& undo, const KoPiecewiseMap& map);

// Every targeted breakpoint's frequency f (Hz) becomes map(f); phases stay,
// as the other frequency transforms leave them.
KoEditResult KoFrequencyWarp(Ko_ParSet& set, KoUndoManager& undo, const KoPiecewiseMap& map);

enum class KoModulationShape { kSine, kRandom };

// A vibrato: the frequency is multiplied by 2^(m(t) / 1200), m(t) in cents
// following the shape at `rateHz`, at most `depthCents` either way, its depth
// rising linearly from 0 over `fadeInSeconds` from the start of the
// selection (of the set without one). Every partial follows the same m(t),
// so harmonics stay harmonic. The random shape is a smooth curve through a
// value drawn in [-1, 1] every 1 / rateHz seconds, the same for the same
// seed.
struct KoModulation {
    float rateHz = 5;
    float depthCents = 50;
    KoModulationShape shape = KoModulationShape::kSine;
    float fadeInSeconds = 0;
    uint32_t seed = 1;
};

// The highest rate Frequency Modulate takes, Hz: a fast vibrato, and still
// few enough added breakpoints per second.
constexpr float kKoMaxModulationRate = 100;
constexpr float kKoMaxModulationDepth = 2400;  // cents, two octaves either way

// Why a modulation cannot be made on any set (its amounts), as a sentence;
// empty when it can.
std::string KoModulationAmountRefusal(const KoModulation& modulation);

// Modulates the targeted breakpoints. Between two targeted breakpoints of a
// partial further apart than 1 / (8 rateHz) it first adds evenly spaced
// breakpoints, so each period has eight or more; their values (time,
// frequency, amplitude, noise) are interpolated linearly and they are
// selected when the points around them are. Phases follow the new
// frequencies: each modulated point's phase is the previous point's advanced
// by the mean of their frequencies over the time between them, and the
// unmodulated points after it keep their phase differences. Refused for the
// amounts of KoModulationAmountRefusal and when the result would pass what a
// set can hold.
KoEditResult KoFrequencyModulate(Ko_ParSet& set, KoUndoManager& undo, const KoModulation& modulation);
