/*
 * Merges a found-points list into the selection of every partial inside one undo group. The
 * selection before the change goes into the undo list, the partials change under the set's access
 * lock, and the selection after goes into the redo list. The Recording object's destructor closes
 * the group when the function returns.
 */
#include "harmonics/KoSelectionApply.h"

#include "model/KoCommandRecording.h"
#include "model/KoEditProgress.h"
#include "model/KoParSetEdit.h"
#include "model/KoParSetSelect.h"
#include "model/KoPrefetch.h"

KoEditResult KoApplyFoundPoints(Ko_ParSet& set, KoUndoManager& undo, KoFoundPoints found,
                                KoSelectMode mode, const char* nothingFound)
{
    if (found.partials.empty())
        return KoEditResult::Refused(nothingFound);

    KoCommandRecording::Recording recording(undo);
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    {
        smLocker locker(set.accessLock);
        size_t next = 0;
        const int32_t count = set.PartialCount();
        for (int32_t i = 0; i < count; ++i) {
            if (i + kKoPrefetchAhead < count)
                __builtin_prefetch(set.Partial(i + kKoPrefetchAhead));
            KoEditProgress::Advance();
            Ko_ParSelection& selection = set.Partial(i)->selection;
            // One cursor walks found.partials alongside i, so it relies on their ascending order:
            // an index out of order or repeated is never matched.
            const bool hit = next < found.partials.size() && found.partials[next] == i;
            Ko_ParSelection* points = hit ? &found.points[next++] : nullptr;
            // kReplace clears partials that were not found, touching only non-empty selections.
            // kAdd moves the found ranges in when nothing was selected and merges them otherwise.
            // kRemove erases the found ranges. kWithin keeps only the overlap, so a partial that
            // was not found ends empty.
            switch (mode) {
            case KoSelectMode::kReplace:
                if (points)
                    selection = std::move(*points);
                else if (!selection.empty())
                    selection.clear();
                break;
            case KoSelectMode::kAdd:
                if (points && selection.empty()) {
                    selection = std::move(*points);
                } else if (points) {
                    for (const auto& [first, end] : *points)
                        selection.AddRange(first, end);
                }
                break;
            case KoSelectMode::kRemove:
                if (points) {
                    for (const auto& [first, end] : *points)
                        selection.erase_range(first, end);
                }
                break;
            case KoSelectMode::kWithin:
                selection = points ? KoSelectionIntersection(selection, *points) : Ko_ParSelection();
                break;
            }
        }
        // The bounds are recomputed while the lock is still held, before the redo record reads the
        // selection.
        KoEdit::UpdateSelectionBounds(set);
    }
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}
