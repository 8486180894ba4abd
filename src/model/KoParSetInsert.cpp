/*
 * Inserts the clipboard's partials at the marker and pushes aside what is there. It refuses a bad
 * marker time, an empty clipboard, or the set itself as the clipboard. Every non-empty partial
 * starting at or after the marker moves later by the clipboard's length, and then the clipboard is
 * copied in. Undo records the selection and the moved partials before the edit, and the appended
 * and moved partials after it.
 */
#include "model/KoParSetCommands.h"

#include "model/KoCommandRecording.h"

#include <cmath>
#include <vector>

// Insert: the ripple paste that makes room for what it pastes.

KoEditResult KoInsertPartials(Ko_ParSet& set, KoUndoManager& undo, const Ko_ParSet& clip, float time)
{
    if (!std::isfinite(time) || time < 0)
        return KoEditResult::Refused("Place the marker where the partials go in first.");
    if (clip.PartialCount() == 0)
        return KoEditResult::Refused("The clipboard holds no partials to insert.");
    if (&clip == &set)
        return KoEditResult::Refused("A document cannot be inserted into itself.");

    // The shift equals the clipboard's time span; a clip from 1.0 to 3.5 s moves later partials by
    // 2.5 s.
    const float length = clip.maxTime - clip.minTime;
    std::vector<int32_t> moved;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        // Partials with no points are left alone, and a partial starting exactly at the marker
        // moves too.
        if (partial.PointCount() > 0 && partial.startTime >= time)
            moved.push_back(i);
    }

    KoCommandRecording::Recording recording(undo);
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    KoCommandRecording::RecordPartials(undo, set, moved, KoUndoManager::kUndoList);
    // The pasted partials are appended, so the count before copying is the index of the first one;
    // RecordAppended uses it.
    const int32_t firstPasted = set.PartialCount();
    {
        // The lock covers both the shift and the copy, so no reader sees the moved partials
        // without the pasted ones.
        smLocker locker(set.accessLock);
        for (const int32_t i : moved)
            set.Partial(i)->TimeShift(length);
        set.CopyFrom(clip, false, true, true, time, true);
    }
    // The redo side is recorded after the edit, in the reverse order of the undo side.
    KoCommandRecording::RecordAppended(undo, set, firstPasted);
    KoCommandRecording::RecordPartials(undo, set, moved, KoUndoManager::kRedoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}
