#pragma once

#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"

#include <memory>

// The set-level halves of Cut, Copy, Paste, Clear and Slice. The ones that
// change the document's set hold its access lock for the whole change and
// record one undo group into the given manager (the document's own). The
// clipboard sets they make or read own their partials and are never played.
// After a change the caller updates the view's time range, repaints and
// marks the document dirty.
//
// Main thread only.
namespace KoEdit {

// A new set holding copies of the selected runs, each a partial of its own
// with no selection; null without a selection. The source is unchanged.
std::shared_ptr<Ko_ParSet> CopySelection(const Ko_ParSet& set);

// Moves the selected points out of the set into a new set (null without a
// selection).
std::shared_ptr<Ko_ParSet> CutSelection(Ko_ParSet& set, KoUndoManager& undo);

// Deletes the selected points; false without a selection.
bool ClearSelection(Ko_ParSet& set, KoUndoManager& undo);

// Makes every selected run a partial of its own inside the set; false
// without a selection.
bool SliceSelection(Ko_ParSet& set, KoUndoManager& undo);

// Appends copies of every partial of `clip`, moved so that its earliest
// start lands on markerTime when markerTime >= 0 (seconds); the copies become
// the selection. Undo removes them and brings the old selection back. False
// when clip is empty or is the set itself.
bool Paste(Ko_ParSet& set, const Ko_ParSet& clip, float markerTime, KoUndoManager& undo);

}
