#pragma once

#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <vector>

// The bookkeeping the set-wide commands of KoParSetCommands.h share. Main
// thread. Recording only reads the set, so it needs no lock; the callers
// hold the set's access lock around what changes partials or selections.
namespace KoCommandRecording {

// One undo group: StartRecord in the constructor, StopRecord in the
// destructor, so an exception thrown by a change still closes the group.
class Recording {
public:
    explicit Recording(KoUndoManager& undo) : mUndo(undo) { mUndo.StartRecord(); }
    ~Recording() { mUndo.StopRecord(); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

private:
    KoUndoManager& mUndo;
};

// The state before a change of values in place, into the undo list: the
// selection, then the data of the partials with a selection (all false), or
// the data of every partial (all true, when there is no selection).
void RecordBefore(KoUndoManager& undo, Ko_ParSet& set, bool all);
// The state after it, into the redo list: data, then selection.
void RecordAfter(KoUndoManager& undo, Ko_ParSet& set, bool all);

// The data of the partials at `indices` (ascending) into one list: a record
// per partial when they are few, one record of the whole set when they are
// many (one bulk write is cheaper than many small ones).
void RecordPartials(KoUndoManager& undo, Ko_ParSet& set, const std::vector<int32_t>& indices, int list);

// Appends a partial the change adds to the set: undone by removing it, redone
// by inserting it again. Takes ownership.
void AppendRecorded(KoUndoManager& undo, Ko_ParSet& set, Ko_Par* partial);
// Records the partials from `first` to the end of the set as appended by the
// edit: undo removes them, redo puts them back, each in one operation.
void RecordAppended(KoUndoManager& undo, Ko_ParSet& set, int32_t first);

// The partials a command works on: those with a selection when the set has
// one, every partial otherwise. `all` tells which.
// Partials without points are left out.
std::vector<int32_t> Targets(const Ko_ParSet& set, bool& all);

// Calls visit(point index) for every point of `partial` a command changes:
// all of them (all true) or the selected ones, in ascending order.
template <typename Visit>
void ForEachTargetPoint(const Ko_Par& partial, bool all, Visit visit)
{
    const uint32_t count = uint32_t(partial.PointCount());
    if (all) {
        for (uint32_t i = 0; i < count; ++i)
            visit(int32_t(i));
        return;
    }
    for (const auto& [first, end] : partial.selection) {
        for (uint32_t i = first; i < end && i < count; ++i)
            visit(int32_t(i));
    }
}

}
