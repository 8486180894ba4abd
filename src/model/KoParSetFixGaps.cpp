/*
 * Fills each partial's selection gaps: a selection holding more than one run becomes one run from
 * the first run's start to the last run's end, recorded as a selection-only undo step.
 */
#include "model/KoParSetCommands.h"

#include "model/KoCommandRecording.h"

// Fix Selection Gaps: a selection-only edit.

KoEditResult KoFixSelectionGaps(Ko_ParSet& set, KoUndoManager& undo)
{
    if (!set.hasSelection)
        return KoEditResult::Refused("Nothing is selected.");
    bool gaps = false;
    for (int32_t i = 0; i < set.PartialCount() && !gaps; ++i)
        gaps = set.Partial(i)->selection.size() > 1;
    if (!gaps)
        return KoEditResult::Refused("The selection has no gaps to fill.");

    KoCommandRecording::Recording recording(undo);
    // The before and after selection records sit outside the lock; only the rewrite of the runs
    // holds it.
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    {
        smLocker locker(set.accessLock);
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            Ko_ParSelection& selection = set.Partial(i)->selection;
            if (selection.size() > 1) {
                // Example: runs 2–4 and 7–9 become one run from 2 to 9.
                const uint32_t first = selection.begin()->first;
                const uint32_t end = selection.rbegin()->second;
                selection.clear();
                selection.AddRange(first, end);
            }
        }
    }
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}
