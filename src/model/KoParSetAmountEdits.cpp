/*
 * Turns a Transform-menu amount into a checked, undoable edit of a Ko_ParSet. KoApplyAmountEdit
 * checks three things in order: the amount's own rule (KoAmountEditRefusal), whether there are
 * partials to target, and whether the result stays inside the set's limits (LimitRefusal). Only
 * after all three pass does RecordedEdit record the state before, run the matching KoEdit call and
 * record the state after, all in one undo group. KoFlipFrequencies follows the same recording path
 * for the selection-only flip.
 */
#include "model/KoParSetAmountEdits.h"

#include "model/KoEditLimits.h"
#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"
#include "model/KoUndoManager.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A factor that scales data without zeroing, reversing or overflowing it.
bool UsableFactor(double factor)
{
    // The test runs on the float the factor becomes, so a factor too large for float, or small
    // enough to round to 0, is refused: a -2000 dB change gives 10^-100, which is 0 as a float.
    return std::isfinite(float(factor)) && float(factor) > 0;
}

std::string WithAmount(const char* format, float amount)
{
    char text[256];
    // snprintf cuts the sentence at 255 characters; %g reads the amount as a double.
    std::snprintf(text, sizeof text, format, double(amount));
    return text;
}

// Records the state before, runs the edit and records the state after, as
// one group; the group is closed also when the edit throws (an open group
// would refuse every later undo).
bool RecordedEdit(Ko_ParSet& set, KoUndoManager& undo, bool all, const std::vector<int32_t>& alsoChanged,
                  const std::function<bool()>& edit)
{
    // The closer's destructor ends the group on every way out: after RecordEditRedo on a normal
    // return, and at once when edit() throws.
    struct GroupCloser {
        KoUndoManager& undo;
        ~GroupCloser() { undo.StopRecord(); }
    } closer{undo};
    KoEdit::RecordEditUndo(undo, set, all, alsoChanged);
    const bool done = edit();
    KoEdit::RecordEditRedo(undo, set, all, alsoChanged);
    return done;
}

}

namespace {

// Why the result of the edit would leave what the set can hold; empty when
// it stays inside.
std::string LimitRefusal(const Ko_ParSet& set, KoAmountEdit edit, float amount, bool all)
{
    // Each case passes the same arguments its KoEdit call gets in KoApplyAmountEdit. A
    // transposition is checked as its frequency factor; kTimeStretch is checked with ripple on and
    // kTimeStretchInPlace with it off.
    switch (edit) {
    case KoAmountEdit::kTranspose:
        return KoEdit::TransposeRefusal(set, KoSemitoneFactor(amount), all);
    case KoAmountEdit::kChangeAmplitude:
        return KoEdit::ScaleAmpRefusal(set, amount, all);
    case KoAmountEdit::kTimeStretch:
        return KoEdit::ScaleTimeRefusal(set, amount, true, all);
    case KoAmountEdit::kTimeStretchInPlace:
        return KoEdit::ScaleTimeRefusal(set, amount, false, all);
    case KoAmountEdit::kTimeOffset:
        return KoEdit::ShiftTimeRefusal(set, amount, all);
    case KoAmountEdit::kFrequencyShift:
        return KoEdit::ShiftFreqRefusal(set, amount, all);
    }
    return {};
}

}

float KoSemitoneFactor(float semitones)
{
    // Worked: 12 semitones gives 2, -12 gives 0.5, and 7 gives about 1.498.
    return float(std::exp2(double(semitones) / 12));
}

std::string KoAmountEditRefusal(KoAmountEdit edit, float amount)
{
    if (!std::isfinite(amount))
        return "The amount must be a finite number.";
    switch (edit) {
    case KoAmountEdit::kTranspose:
        if (!UsableFactor(KoSemitoneFactor(amount)))
            return WithAmount("A transposition of %g semitones gives frequencies the set cannot hold.", amount);
        return {};
    case KoAmountEdit::kChangeAmplitude:
        if (amount == 0)
            return "A change of 0 dB changes nothing.";
        // 0.05 * dB is dB / 20, so 20 dB gives a factor of 10 and -6 dB about 0.501.
        if (!UsableFactor(std::pow(10.0, 0.05 * double(amount))))
            return WithAmount("A change of %g dB gives amplitudes the set cannot hold.", amount);
        return {};
    case KoAmountEdit::kTimeStretch:
    case KoAmountEdit::kTimeStretchInPlace:
        // The negated test refuses 0 and negatives; non-finite amounts were already turned away
        // above.
        if (!(amount > 0))
            return "The time scaling must be above 0.";
        if (amount == 1)
            return "A time scaling of 1 changes nothing.";
        return {};
    case KoAmountEdit::kTimeOffset:
        if (amount == 0)
            return "A time offset of 0 seconds changes nothing.";
        return {};
    case KoAmountEdit::kFrequencyShift:
        if (amount == 0)
            return "A frequency shift of 0 Hz changes nothing.";
        return {};
    }
    return "Unknown transform.";
}

bool KoAmountEditMovesTime(KoAmountEdit edit)
{
    return edit == KoAmountEdit::kTimeStretch || edit == KoAmountEdit::kTimeStretchInPlace
           || edit == KoAmountEdit::kTimeOffset;
}

KoEditResult KoApplyAmountEdit(Ko_ParSet& set, KoUndoManager& undo, KoAmountEdit edit, float amount)
{
    std::string refusal = KoAmountEditRefusal(edit, amount);
    if (!refusal.empty())
        return KoEditResult::Refused(refusal);
    bool all = true;
    // all starts true, so without a selection every partial is targeted; with one, Targets sets it
    // false and only selected points change.
    if (!KoEdit::Targets(set, all))
        return KoEditResult::Refused("There are no partials to change.");
    refusal = LimitRefusal(set, edit, amount, all);
    if (!refusal.empty())
        return KoEditResult::Refused(refusal);
    // A ripple stretch of a selection also moves later partials whole.
    const std::vector<int32_t> rippled =
        edit == KoAmountEdit::kTimeStretch && !all ? KoEdit::RippledPartials(set) : std::vector<int32_t>();
    const bool done = RecordedEdit(set, undo, all, rippled, [&] {
        switch (edit) {
        case KoAmountEdit::kTranspose:
            return KoEdit::Transpose(set, KoSemitoneFactor(amount), all);
        case KoAmountEdit::kChangeAmplitude:
            return KoEdit::ScaleAmp(set, amount, all);
        case KoAmountEdit::kTimeStretch:
            return KoEdit::ScaleTime(set, amount, true, true, all);
        case KoAmountEdit::kTimeStretchInPlace:
            return KoEdit::ScaleTime(set, amount, true, false, all);
        case KoAmountEdit::kTimeOffset:
            return KoEdit::ShiftTime(set, amount, true, all);
        case KoAmountEdit::kFrequencyShift:
            return KoEdit::ShiftFreq(set, amount, all);
        }
        return false;
    });
    // A false from the KoEdit call becomes this general refusal; by now the undo group is already
    // closed.
    if (!done)
        return KoEditResult::Refused("The partials could not be changed by that amount.");
    return KoEditResult::Done();
}

KoEditResult KoFlipFrequencies(Ko_ParSet& set, KoUndoManager& undo)
{
    if (set.PartialCount() == 0 || !set.hasSelection)
        return KoEditResult::Refused("Frequency Flip needs a selection.");
    // Past the check above, FlipFreq returns false only when no partial holds selected points, so
    // the same sentence applies.
    if (!RecordedEdit(set, undo, false, {}, [&] { return KoEdit::FlipFreq(set); }))
        return KoEditResult::Refused("Frequency Flip needs a selection.");
    return KoEditResult::Done();
}
