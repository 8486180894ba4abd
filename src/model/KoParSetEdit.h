#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <vector>

// The set-level edits behind the document's transform commands, its keyboard
// nudges and the view's drag tools.
//
// Each holds the set's access lock for its whole change, so the audio thread
// renders a silent block instead of a half-changed set, and returns false,
// changing nothing, when there is nothing to work on or the amount is
// unusable (not finite, or a factor that would reverse or collapse time or
// frequency), or its result would leave what a set can hold (the
// ...Refusal functions of KoEditLimits.h say why). A zero shift and a time
// factor of 1 change nothing and return false, but with updateIndex still
// rebuild as FinishDrag does. None records undo data (the caller brackets it with
// KoEditRecording.h), marks a document dirty or touches a view: after a true
// result the caller marks its document dirty and repaints; after ScaleTime,
// ShiftTime or ShiftTimeFreq with updateIndex and a time change it also lets
// the view recompute its time range.
//
// `all` is the caller's starting value: with a selection an edit works on the
// selected points only (all becomes false); without one it works on every
// partial when all is true and does nothing when it is false (the keyboard
// and the drag tools pass false).
//
// Main thread only.
namespace KoEdit {

// What an edit works on: false when the set has no partials, or no selection
// and `all` is false. With a selection `all` becomes false.
bool Targets(const Ko_ParSet& set, bool& all);

// Frequencies times factor (> 0; 1 still counts as an edit).
bool Transpose(Ko_ParSet& set, float factor, bool all);

// Amplitudes times 10^(dB / 20).
bool ScaleAmp(Ko_ParSet& set, float dB, bool all);

// Time stretch by factor (> 0 and not 1). Every partial: every time t
// becomes minTime + factor (t - minTime), so onsets move with the sound.
// Selection: each selected run is stretched about its start; with ripple the
// first run about the selection's start, and every unselected partial that
// starts after the selection's old end moves by as much as that end moved.
// updateIndex rebuilds the time index (the drag tools rebuild it at the end).
bool ScaleTime(Ko_ParSet& set, float factor, bool updateIndex, bool ripple, bool all);

// Moves whole partials by `seconds` (also in selection mode: every partial
// with a selection) and the selected points (or every point) by `hertz`.
// updateIndex rebuilds the time index and the selection's time bounds.
bool ShiftTimeFreq(Ko_ParSet& set, float seconds, float hertz, bool updateIndex, bool all);
bool ShiftTime(Ko_ParSet& set, float seconds, bool updateIndex, bool all);
bool ShiftFreq(Ko_ParSet& set, float hertz, bool all);

// Mirrors the selected frequencies within the range [lo, hi] of the partials
// that have a selection: f becomes lo + hi - f. Needs a selection.
bool FlipFreq(Ko_ParSet& set);

// The end of a change made in steps without updateIndex (a drag, at its
// release) or of one that changed nothing: the selection's time bounds, the
// time index, minTime, maxTime and minTimeSpan rebuilt from the points.
void FinishDrag(Ko_ParSet& set);

// The selection's time bounds (selMinTime, selMaxTime, hasSelection) from
// the selected points themselves, for code that changed the selections.
void UpdateSelectionBounds(Ko_ParSet& set);

// Selects every point; false for a set without partials. No undo step.
bool SelectAll(Ko_ParSet& set);

// The partials a ripple stretch of the selection moves as a whole: those
// without a selection that start after the selection ends. Taken before the
// change, for the undo records (KoEdit::RecordEditUndo's alsoChanged).
std::vector<int32_t> RippledPartials(const Ko_ParSet& set);

}
