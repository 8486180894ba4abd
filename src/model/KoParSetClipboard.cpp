#include "model/KoParSetClipboard.h"

namespace {

// One undo group for the scope; an exception still closes it, so that undo
// does not stay refused for the rest of the run.
class RecordedGroup {
public:
    explicit RecordedGroup(KoUndoManager& undo) : mUndo(undo) { mUndo.StartRecord(); }
    ~RecordedGroup() { mUndo.StopRecord(); }
    RecordedGroup(const RecordedGroup&) = delete;
    RecordedGroup& operator=(const RecordedGroup&) = delete;

private:
    KoUndoManager& mUndo;
};

bool HasSelection(const Ko_ParSet& set)
{
    return set.PartialCount() > 0 && set.hasSelection;
}

// Takes the selection out of the set into dst (null: deleted; the set
// itself: sliced), recorded as one group.
void Split(Ko_ParSet& set, Ko_ParSet* dst, KoUndoManager& undo)
{
    smLocker locker(set.accessLock);
    RecordedGroup group(undo);
    set.SplitSelectionInto(dst, &undo);
}

}

namespace KoEdit {

std::shared_ptr<Ko_ParSet> CopySelection(const Ko_ParSet& set)
{
    if (!HasSelection(set))
        return nullptr;
    auto copy = std::make_shared<Ko_ParSet>(0, true);
    copy->CopyFrom(set, true, false, false, 0, false);
    return copy;
}

std::shared_ptr<Ko_ParSet> CutSelection(Ko_ParSet& set, KoUndoManager& undo)
{
    if (!HasSelection(set))
        return nullptr;
    auto cut = std::make_shared<Ko_ParSet>(0, true);
    Split(set, cut.get(), undo);
    return cut;
}

bool ClearSelection(Ko_ParSet& set, KoUndoManager& undo)
{
    if (!HasSelection(set))
        return false;
    Split(set, nullptr, undo);
    return true;
}

bool SliceSelection(Ko_ParSet& set, KoUndoManager& undo)
{
    if (!HasSelection(set))
        return false;
    Split(set, &set, undo);
    return true;
}

bool Paste(Ko_ParSet& set, const Ko_ParSet& clip, float markerTime, KoUndoManager& undo)
{
    if (clip.PartialCount() == 0 || &clip == &set)
        return false;
    smLocker locker(set.accessLock);
    RecordedGroup group(undo);
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    const int32_t first = set.PartialCount();
    set.CopyFrom(clip, false, true, markerTime >= 0, markerTime, true);
    // The copies are appended and are the whole selection now: undo removes
    // them (performed last to first, after nothing else), redo inserts them
    // again and then selects them.
    undo.DoRecordRemovePartials(set, first, set.PartialCount() - first, KoUndoManager::kUndoList);
    undo.DoRecordInsertSelected(set, KoUndoManager::kRedoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return true;
}

}
