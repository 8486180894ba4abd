/*
 * Pairs the undo manager's record calls into the before and after records that set-wide commands
 * make around a change. Callers open a Recording, record before, change the set under its lock,
 * and record after. RecordPartials chooses single or whole-set records by share, and Targets picks
 * the partials a command works on.
 */
#include "model/KoCommandRecording.h"

#include <algorithm>

namespace KoCommandRecording {

namespace {

// Below this share of the set, partials are recorded one by one; above it
// one record of the whole set is cheaper (each single record costs a flush
// and a seek of the cache file).
constexpr int32_t kSinglesPerWholeSet = 4;

}

void RecordBefore(KoUndoManager& undo, Ko_ParSet& set, bool all)
{
    if (all) {
        undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
        return;
    }
    // The selection is recorded before the data; RecordAfter records the two in the opposite
    // order.
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.DoRecordEditSelection(set, KoUndoManager::kUndoList);
}

void RecordAfter(KoUndoManager& undo, Ko_ParSet& set, bool all)
{
    if (all) {
        undo.DoRecordEditAll(set, KoUndoManager::kRedoList);
        return;
    }
    undo.DoRecordEditSelection(set, KoUndoManager::kRedoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
}

void RecordPartials(KoUndoManager& undo, Ko_ParSet& set, const std::vector<int32_t>& indices, int list)
{
    // With 100 partials, 25 indices give 25 × 4 = 100 ≥ 100 and one whole-set record, while 24
    // indices give 24 single records. The int64 product cannot overflow.
    if (int64_t(indices.size()) * kSinglesPerWholeSet >= int64_t(set.PartialCount())) {
        undo.DoRecordEditAll(set, list);
        return;
    }
    for (const int32_t i : indices)
        undo.DoRecordEditPartial(set, i, list);
}

void AppendRecorded(KoUndoManager& undo, Ko_ParSet& set, Ko_Par* partial)
{
    // AppendElem returns the new partial's index, which both records use.
    const int32_t index = set.AppendElem(partial);
    undo.DoRecordRemovePartial(set, index, KoUndoManager::kUndoList);
    undo.DoRecordInsertPartial(set, index, KoUndoManager::kRedoList);
}

void RecordAppended(KoUndoManager& undo, Ko_ParSet& set, int32_t first)
{
    // When nothing was appended, no record is made.
    if (first >= set.PartialCount())
        return;
    // The appended partials are contiguous from first to the end, so one removal of that count
    // undoes them.
    undo.DoRecordRemovePartials(set, first, set.PartialCount() - first, KoUndoManager::kUndoList);
    std::vector<int32_t> appended;
    for (int32_t i = first; i < set.PartialCount(); ++i)
        appended.push_back(i);
    undo.DoRecordInsertPartials(set, appended, KoUndoManager::kRedoList);
}

std::vector<int32_t> Targets(const Ko_ParSet& set, bool& all)
{
    // A set without a selection targets every partial that has points.
    all = !set.hasSelection;
    std::vector<int32_t> targets;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        if (partial.PointCount() > 0 && (all || partial.HasSelection()))
            targets.push_back(i);
    }
    return targets;
}

}
