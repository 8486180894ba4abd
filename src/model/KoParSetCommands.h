#pragma once

#include <optional>
#include <string>
#include <utility>

class KoUndoManager;
class Ko_ParSet;

// The set-wide editing commands beyond the point transforms: split, join,
// fix selection gaps, ripple insert, time reverse, frequency smoothing and
// amplitude flattening.
//
// Every command works on the partials with a selection when the set has one
// (its hasSelection flag) and on every partial otherwise, unless its comment
// says otherwise. It holds the set's access lock for its whole change (the
// undo recording around the change only reads the set, so playback goes on
// while the cache files are written), keeps every partial's times strictly
// increasing, updates the partials' cached ranges, the time index (when
// times change) and the selection bounds, and records exactly one undo group
// into `undo`: the state before (selection, then data) into the undo list,
// partials it adds as removals there and as insertions into the redo list,
// and the state after (data, then selection) into the redo list. Undo and
// redo restore each state exactly.
//
// A command that cannot act returns a refusal with a sentence for the user;
// it then changed nothing and recorded nothing. Main thread only.

// What a command did: done, or refused with the reason to show.
struct KoEditResult {
    bool done = false;
    std::string reason;  // empty when done

    static KoEditResult Done() { return {true, {}}; }
    static KoEditResult Refused(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return done; }
};

// Cuts every partial that sounds at `time` (seconds) into two: the first
// ends and the second starts at `time`, both with the same values there.
// At a breakpoint both pieces share it; between breakpoints the new ends
// interpolate time, frequency, amplitude and noise linearly, and the phase
// (4- and 5-value partials) continues the earlier breakpoint's phase along
// the interpolated frequency, wrapped to (-pi, pi]. A partial sounds at
// `time` when its first point lies before and its last point after it, so
// one-point partials and a marker on a partial's first or last point split
// nothing. The first piece keeps the partial's index; the second pieces are
// appended in index order. Selected points stay selected; the new ends are
// selected when the points around them were.
// Refused when no (selected) partial sounds at `time`.
KoEditResult KoSplitPartialsAt(Ko_ParSet& set, KoUndoManager& undo, float time);

// Joins the partials with a selection, taken in time order, into one: each
// gap between a partial's last point and the next partial's first point
// becomes the straight segment between them. Partials that touch (one ends
// where the next starts) share that instant: the earlier partial's point is
// kept. The joined partial takes the lowest index of the joined ones, the
// width of the partial that was there (others are converted: extra values
// dropped, missing ones 0) and the selection of the points that were
// selected; the others leave the set.
// Refused without a selection, with fewer than two selected partials, and
// when two of them overlap in time.
KoEditResult KoJoinPartials(Ko_ParSet& set, KoUndoManager& undo);

// Inside each partial with a selection, selects every point between its
// first and last selected point. Records a selection-only undo step.
// Refused without a selection and when the selection has no gaps.
KoEditResult KoFixSelectionGaps(Ko_ParSet& set, KoUndoManager& undo);

// A ripple paste: every partial of `set` that starts at or after `time`
// (seconds) moves later by the pasted length (clip's maxTime - minTime),
// then copies of all of clip's partials are appended, moved so that clip's
// minTime lands on `time`, and become the selection (as Paste does; clip's
// minTime and maxTime must be current). Works on every partial whatever the
// selection. Refused when clip has no partials, is `set` itself, or `time`
// is negative or not finite (no marker).
KoEditResult KoInsertPartials(Ko_ParSet& set, KoUndoManager& undo, const Ko_ParSet& clip, float time);

// Mirrors the selected points in time within the selection's time span
// [s0, s1] (with no selection: every partial whole, within the set's span),
// t -> s0 + s1 - t. In each partial the block from its first to its last
// selected point moves as a whole (unselected points inside it come along),
// in reverse order so the times keep increasing; each moved point keeps its
// frequency, amplitude and noise, and its phase is negated: the phase of a
// sinusoid played backwards, which keeps the phases consistent with the
// reversed frequency track (and an increasing running phase increasing).
// A block whose mirror image would not fit between the unselected points
// around it is reversed in place, within its own time span, instead.
// Reversing twice gives the original (to float rounding of the times).
// Refused for an empty set or an empty selection.
KoEditResult KoTimeReverse(Ko_ParSet& set, KoUndoManager& undo);

// Frequency Smooth's width: finite and above 0 ms. Flatten Amplitude's
// level: -200 to 100 dB relative to amplitude 1 (room for readers that scale
// amplitudes to 16-bit sample values). The dialogs and korvo-cli edit take
// these limits and sentences from here.
constexpr float kKoFlattenLowestDb = -200;
constexpr float kKoFlattenHighestDb = 100;
// Why a smoothing width or a flatten level (none: each partial's mean) is
// refused, as a sentence; empty when accepted.
std::string KoSmoothWidthRefusal(float widthMs);
std::string KoFlattenLevelRefusal(std::optional<float> levelDb);

// Replaces each selected frequency by the time average of its partial's
// frequency track (linear between points) over a window of `widthMs`
// milliseconds centred on the point and cut at the partial's ends. A steady
// track is unchanged; a vibrato loses depth. Phases are left as they are,
// as the other frequency transforms leave them.
// Refused for a width KoSmoothWidthRefusal refuses, and when no targeted
// partial has two points.
KoEditResult KoFrequencySmooth(Ko_ParSet& set, KoUndoManager& undo, float widthMs);

// Sets the selected amplitudes to `levelDb` (dB relative to amplitude 1:
// -20 dB is 0.1), or, with no level, each partial's targeted amplitudes to
// their own arithmetic mean.
// Refused for a level KoFlattenLevelRefusal refuses and when there is nothing
// to set.
KoEditResult KoFlattenAmplitude(Ko_ParSet& set, KoUndoManager& undo, std::optional<float> levelDb);
