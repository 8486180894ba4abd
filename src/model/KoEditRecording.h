#pragma once

#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <vector>

// The undo bracket around one edit of a document's set, recorded into that
// document's own manager (never into whichever manager happens to be
// current):
//
//     bool all = true;
//     if (KoEdit::Targets(set, all)) {
//         KoEdit::RecordEditUndo(undo, set, all);
//         KoEdit::Transpose(set, factor, all);
//         KoEdit::RecordEditRedo(undo, set, all);
//     }
//
// `all` is the value KoEdit::Targets left: every partial is recorded, or the
// selection and the partials with selected points. `alsoChanged` names
// further partials the edit changes as a whole (KoEdit::RippledPartials for a
// ripple time stretch of a selection), taken before the change and passed
// to both calls.
//
// Main thread only.
namespace KoEdit {

// Opens a group and records the state before the edit.
void RecordEditUndo(KoUndoManager& undo, Ko_ParSet& set, bool all,
                    const std::vector<int32_t>& alsoChanged = {});

// Records the state after the edit and closes the group.
void RecordEditRedo(KoUndoManager& undo, Ko_ParSet& set, bool all,
                    const std::vector<int32_t>& alsoChanged = {});

// The state before a keyboard nudge of the selection; `nudgeKey` names the
// key (the same number for the same key and modifiers). When the last group
// was a nudge with the same key, of the same selection, touching the same
// partials, nothing was recorded or undone since, and that press was quick
// (KoEditProgress::LastWasQuick), the nudge joins that group: one undo then
// takes back the whole run of presses. Follow with the
// change and RecordEditRedo(undo, set, false, alsoChanged).
void RecordNudgeUndo(KoUndoManager& undo, Ko_ParSet& set, int nudgeKey,
                     const std::vector<int32_t>& alsoChanged = {});

}
