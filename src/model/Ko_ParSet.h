#pragma once

#include "model/KoAccessLock.h"
#include "model/KoSetChanges.h"
#include "model/Ko_Par.h"
#include "model/MDataArray.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

class KoUndoManager;

// The partials of one document (row i is partial i), with the time bounds of
// the set and of its selection, the smallest point spacing, the time index
// the synthesis engine uses to find the partials alive at a time, and the
// access lock shared with the audio thread.
//
// Threads: only the main thread changes a set. It holds accessLock around
// every change of partials or selections; the audio thread reads partials and
// the time index only while it holds the lock through try_lock. Main-thread
// reads need no lock.
class Ko_ParSet : public MDataArray<Ko_Par*> {
public:
    static constexpr float kTimeSlotsPerSecond = 8.0f;
    // The index halves its rate, down to this, until it fits the allowance:
    // a slot of 64 s keeps any span the edits allow (a day) within the
    // allowance of any set whose partials have two points or more.
    static constexpr float kCoarsestTimeSlotsPerSecond = 1.0f / 64;

    float minTimeSpan = 0;  // seconds; smallest positive point spacing, 0 when unknown
    // Slot k lists, in ascending order, every partial touching
    // [k / rate, (k + 1) / rate) seconds, rate being timeSlotsPerSecond.
    // The slot vector only grows while the rate stays.
    std::vector<std::vector<uint32_t>> timeSet;
    float timeSlotsPerSecond = kTimeSlotsPerSecond;
    // Counts the rebuilds of timeSet: a reader that saw partials move past
    // the index knows when it holds them again.
    uint64_t timeSetBuilds = 0;
    // The rows put in and taken out and the partials edited, for the view's
    // overview; looking at them is no change of the set.
    mutable KoSetChanges changes;
    KoAccessLock accessLock;
    float minTime = 0;     // earliest startTime, seconds
    float maxTime = 0;     // latest endTime, seconds
    float selMinTime = 0;  // earliest selected time, seconds
    float selMaxTime = 0;  // latest selected time, seconds
    bool hasSelection = false;
    bool partialsOwned = true;  // the destructor deletes the partials

    Ko_ParSet(int32_t initialStorage, bool ownsPartials);
    ~Ko_ParSet();

    Ko_Par* Partial(int32_t i) const { return data[i]; }
    int32_t PartialCount() const { return elemCount; }
    int32_t AppendElem(Ko_Par* partial);
    // Removes row i without deleting the partial and returns it.
    Ko_Par* TakePartial(int32_t i);

    // Takes the selected points out of their partials: dst null deletes them
    // (clear), dst == this makes every selected run a partial of its own
    // (slice), another set receives them (cut). Records into `undo` (when not
    // null and recording); the one-argument form into the current manager.
    void SplitSelectionInto(Ko_ParSet* dst, KoUndoManager* undo);
    void SplitSelectionInto(Ko_ParSet* dst);

    // Removes the rows at the given strictly ascending indices in one pass,
    // without deleting their partials.
    void RemoveRows(const std::vector<int32_t>& ascending);
    // Inserts each partial so that it ends at its index, the indices strictly
    // ascending and each at most the count before it plus the entries before
    // it; one pass. The set owns the partials after.
    void InsertRows(std::vector<std::pair<int32_t, Ko_Par*>> ascending);

    // Appends copies of src's partials (or of each selected run of them),
    // shifted so that src's minTime lands on `time` when moveToTime.
    void CopyFrom(const Ko_ParSet& src, bool selectedOnly, bool updateTimeSet,
                  bool moveToTime, float time, bool selectCopies);

    // Reads n flattened records and puts each partial at its stored index:
    // replacing the partial there (replace: the index must lie below the
    // count on entry) or inserting before it (the index may be the current
    // count). Records whose index does not fit are read and discarded. Returns the number of
    // records read; stops at the first that fails. Does not rebuild the time
    // index.
    int32_t UnFlattenInsertReplace(FILE* file, int32_t n, bool replace);

    void SelectAll();
    void SelectNone();

    // Rebuilds the time index and recomputes minTime, maxTime and
    // minTimeSpan.
    void UpdateTimeSet();
    // Recomputes minTimeSpan only.
    void UpdateMinTimeSpan();

    // The time index entries a partial spanning [start, end] seconds takes
    // at `slotsPerSecond`, and the entries any set of `points` breakpoints
    // is granted. UpdateTimeSet takes the finest rate, from 8 slots a
    // second down to the coarsest, whose entries fit the allowance.
    static int64_t TimeIndexEntries(double start, double end, double slotsPerSecond);
    static int64_t TimeIndexAllowance(int64_t points);
    // Whether the index of the partials fits the allowance at the coarsest
    // rate; otherwise logs why. The readers refuse a set that does not.
    bool TimeIndexFits() const;
    // Recomputes minTime and maxTime only; takes no lock.
    void UpdateMinMaxTime();
};
