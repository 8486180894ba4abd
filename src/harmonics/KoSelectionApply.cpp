#include "harmonics/KoSelectionApply.h"

#include "model/KoCommandRecording.h"
#include "model/KoParSetEdit.h"

namespace {

Ko_ParSelection Intersection(const Ko_ParSelection& a, const Ko_ParSelection& b)
{
    Ko_ParSelection both;
    for (const auto& [first, end] : a) {
        for (auto it = b.upper_bound(first) == b.begin() ? b.begin() : std::prev(b.upper_bound(first));
             it != b.end() && it->first < end; ++it) {
            const uint32_t lo = std::max(first, it->first);
            const uint32_t hi = std::min(end, it->second);
            if (lo < hi)
                both.AddRange(lo, hi);
        }
    }
    return both;
}

}

KoEditResult KoApplyFoundPoints(Ko_ParSet& set, KoUndoManager& undo, KoFoundPoints found,
                                KoSelectionMode mode, const char* nothingFound)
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
            Ko_ParSelection& selection = set.Partial(i)->selection;
            const bool hit = next < found.partials.size() && found.partials[next] == i;
            Ko_ParSelection* points = hit ? &found.points[next++] : nullptr;
            switch (mode) {
            case KoSelectionMode::kReplace:
                if (points)
                    selection = std::move(*points);
                else if (!selection.empty())
                    selection.clear();
                break;
            case KoSelectionMode::kAdd:
                if (points && selection.empty()) {
                    selection = std::move(*points);
                } else if (points) {
                    for (const auto& [first, end] : *points)
                        selection.AddRange(first, end);
                }
                break;
            case KoSelectionMode::kRemove:
                if (points) {
                    for (const auto& [first, end] : *points)
                        selection.erase_range(first, end);
                }
                break;
            case KoSelectionMode::kWithin:
                selection = points ? Intersection(selection, *points) : Ko_ParSelection();
                break;
            }
        }
        KoEdit::UpdateSelectionBounds(set);
    }
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}
