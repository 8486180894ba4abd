#pragma once

#include "model/KoParSetCommands.h"

#include <string>

class KoUndoManager;
class Ko_ParSet;

// The Transform menu's commands that take an amount, and Frequency Flip, as
// whole commands: the amount's rule, the partials the edit works on, the
// undo group and the edit itself (KoParSetEdit.h). The document's menu
// commands and korvo-cli edit both run them. Main thread only.

// The transforms that take an amount, with the amount's unit.
enum class KoAmountEdit {
    kTranspose,        // semitones
    kChangeAmplitude,  // dB
    kTimeStretch,      // a factor; a selection ripples (the menu's command)
    kTimeStretchInPlace,  // a factor; a selection does not ripple (the keys with Alt)
    kTimeOffset,       // seconds
    kFrequencyShift,   // Hz
};

// The frequency factor of a transposition by `semitones`: 2^(semitones / 12).
float KoSemitoneFactor(float semitones);

// Why an amount is refused, as a sentence for the user; empty when it is
// accepted. Refused: amounts that are not finite, a transposition or an
// amplitude change whose factor is not a usable number above 0, a change of
// 0 dB, a stretch factor not above 0 or of 1, an offset or shift of 0.
std::string KoAmountEditRefusal(KoAmountEdit edit, float amount);

// Whether the edit changes times (the time index and the view's range follow).
bool KoAmountEditMovesTime(KoAmountEdit edit);

// Applies the transform to the selected points, or to every partial when
// nothing is selected, as one undo group: a selection's kTimeStretch
// ripples (later unselected partials move with the selection's end).
// Refused, with nothing changed or recorded, for a refused amount or an
// empty set, and when the edit itself refuses.
KoEditResult KoApplyAmountEdit(Ko_ParSet& set, KoUndoManager& undo, KoAmountEdit edit, float amount);

// Mirrors the selected frequencies (KoEdit::FlipFreq) as one undo group.
// Refused without a selection.
KoEditResult KoFlipFrequencies(Ko_ParSet& set, KoUndoManager& undo);
