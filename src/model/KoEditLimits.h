#pragma once

#include "model/Ko_ParSet.h"

#include <string>
#include <vector>

class KoPiecewiseMap;

// The values a set can hold, and the checks that keep every edit inside
// them, so that whatever an edit makes is saved and read back as the same
// set. Times lie in [0, kKoMaxEditTime] seconds, as the readers require;
// frequencies and amplitudes stay finite and within the magnitudes below;
// a stretch keeps every partial's times in order.
//
// Each ...Refusal function says, as a sentence for the user, why the edit
// with that amount cannot be made, naming the limit; it returns an empty
// string when the edit can be made (or has nothing to work on, which the
// edit itself reports). `all` is as for the edits of KoParSetEdit.h. The
// edits refuse the same amounts; the document shows the sentence, and
// korvo-cli can print it. Main thread only.
namespace KoEdit {

constexpr float kKoMaxEditTime = 86400;      // seconds: one day, the readers' limit
constexpr float kKoMaxFrequency = 1.0e6f;    // Hz, either sign
constexpr float kKoMaxAmplitude = 1.0e6f;    // linear, either sign (+120 dB over full scale)

std::string TransposeRefusal(const Ko_ParSet& set, float factor, bool all);
std::string ScaleAmpRefusal(const Ko_ParSet& set, float dB, bool all);
std::string ShiftFreqRefusal(const Ko_ParSet& set, float hertz, bool all);
std::string ShiftTimeRefusal(const Ko_ParSet& set, float seconds, bool all);
// ripple as for KoEdit::ScaleTime.
std::string ScaleTimeRefusal(const Ko_ParSet& set, float factor, bool ripple, bool all);

// map as for KoTimeWarp and KoFrequencyWarp (KoWarpCommands.h).
std::string TimeWarpRefusal(const Ko_ParSet& set, const KoPiecewiseMap& map, bool all);
std::string FrequencyWarpRefusal(const Ko_ParSet& set, const KoPiecewiseMap& map, bool all);

// The times a time warp gives the targeted points of `partial` (every point
// with `all`, the selected ones otherwise), in point order, into `times`;
// two points the float rounding would put at one time are kept a step
// apart. False when they would not keep the partial's times strictly
// increasing against its unselected points.
bool WarpedTimes(const Ko_Par& partial, const KoPiecewiseMap& map, bool all, std::vector<float>& times);

// The part of a time shift that keeps the moved partials within
// [0, kKoMaxEditTime]: the keyboard nudges and the drags stop at the limit
// instead of refusing.
float ClampTimeShift(const Ko_ParSet& set, float seconds, bool all);

}
