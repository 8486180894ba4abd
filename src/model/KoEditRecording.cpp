#include "model/KoEditRecording.h"

#include "model/KoEditProgress.h"

namespace {

// What a nudge group must share with the next nudge to take it in: the key,
// the partials recorded besides the selected ones, and the selection itself
// (partial index and point ranges). Proportional to the selected ranges, like
// the selection records themselves.
std::vector<uint32_t> NudgeTag(const Ko_ParSet& set, int nudgeKey, const std::vector<int32_t>& alsoChanged)
{
    std::vector<uint32_t> tag{uint32_t(nudgeKey), uint32_t(alsoChanged.size())};
    tag.insert(tag.end(), alsoChanged.begin(), alsoChanged.end());
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_ParSelection& selection = set.Partial(i)->selection;
        if (selection.empty())
            continue;
        tag.push_back(uint32_t(i));
        tag.push_back(uint32_t(selection.size()));
        for (const auto& [first, end] : selection) {
            tag.push_back(first);
            tag.push_back(end);
        }
    }
    return tag;
}

}

namespace KoEdit {

void RecordEditUndo(KoUndoManager& undo, Ko_ParSet& set, bool all, const std::vector<int32_t>& alsoChanged)
{
    undo.StartRecord();
    if (all) {
        undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
        return;
    }
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.DoRecordEditSelection(set, KoUndoManager::kUndoList);
    if (!alsoChanged.empty())
        undo.DoRecordEditPartials(set, alsoChanged, KoUndoManager::kUndoList);
}

void RecordEditRedo(KoUndoManager& undo, Ko_ParSet& set, bool all, const std::vector<int32_t>& alsoChanged)
{
    if (all) {
        undo.DoRecordEditAll(set, KoUndoManager::kRedoList);
    } else {
        // Redo runs its group first to last: the partials come back before
        // their selection.
        undo.DoRecordEditSelection(set, KoUndoManager::kRedoList);
        if (!alsoChanged.empty())
            undo.DoRecordEditPartials(set, alsoChanged, KoUndoManager::kRedoList);
        undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    }
    undo.StopRecord();
}

void RecordNudgeUndo(KoUndoManager& undo, Ko_ParSet& set, int nudgeKey, const std::vector<int32_t>& alsoChanged)
{
    std::vector<uint32_t> tag = NudgeTag(set, nudgeKey, alsoChanged);
    // A press that took long (it may have run under a progress dialog) keeps
    // the next press out of its group, so that the next one, as long, has a
    // group of its own that its Cancel can take back exactly.
    if (KoEditProgress::LastWasQuick() && undo.ResumeRecord(tag))
        return;
    RecordEditUndo(undo, set, false, alsoChanged);
    if (undo.IsRecording())
        undo.SetMergeTag(std::move(tag));
}

}
