/*
 * Keeps a list of partial pointers together with the state derived from it: the time bounds, the
 * smallest point spacing, a per-slot time index and the selection bounds. Edits that restructure
 * partials take accessLock and change rows through RemoveRows, InsertRows, AppendElem or AddElems,
 * reporting row changes to changes. Afterwards they either rebuild the index through UpdateTimeSet
 * or leave that to the caller. SplitSelectionInto also records undo and redo steps around its
 * edits, adjusting indices so that redo replays against the list as it stands at that point.
 */
#include "model/Ko_ParSet.h"

#include "base/KoLog.h"
#include "model/KoEditProgress.h"
#include "model/KoPrefetch.h"
#include "model/KoSelectionProgress.h"
#include "model/KoUndoManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// A time index this long (about 580 hours) is far beyond any sound; slots are
// clamped to it so an absurd time cannot exhaust memory.
constexpr int64_t kMaxTimeSlots = int64_t(1) << 24;

// Maps a time already multiplied by the slot rate to a slot by truncation, so 2.7 gives slot 2.
// Zero, negatives and NaN (which fails the > test) give 0, and anything at or past kMaxTimeSlots
// gives kMaxTimeSlots.
int64_t SlotOf(double scaledTime)
{
    if (!(scaledTime > 0))
        return 0;
    return scaledTime >= double(kMaxTimeSlots) ? kMaxTimeSlots : int64_t(scaledTime);
}

// Builds a new partial with dstWidth values per point from src's points [first, end), converting
// widths through scratch, which must hold at least the larger width. Stats are refreshed before
// returning.
std::unique_ptr<Ko_Par> CopyOfPoints(const Ko_Par& src, int32_t first, int32_t end,
                                     int32_t dstWidth, float* scratch)
{
    auto copy = std::make_unique<Ko_Par>(dstWidth, 0);
    CopyPartialData(copy.get(), &src, first, end, dstWidth, src.dataTypeCount, scratch);
    copy->UpdateStats();
    return copy;
}

// For a loop over the selections of many partials: the point count and the
// selection may lie in different cache lines.
void PrefetchSelection(const Ko_Par& partial)
{
    __builtin_prefetch(&partial);
    __builtin_prefetch(&partial.selection);
}

void SelectAllPoints(Ko_Par& partial)
{
    partial.selection.clear();
    partial.selection.AddRange(0, uint32_t(partial.PointCount()));
}

}

Ko_ParSet::Ko_ParSet(int32_t initialStorage, bool ownsPartials)
    : MDataArray<Ko_Par*>(1, initialStorage), partialsOwned(ownsPartials)
{
}

Ko_ParSet::~Ko_ParSet()
{
    // Only an owning set deletes its partials; the base destructor frees the pointer block in
    // either case.
    if (partialsOwned) {
        for (int32_t i = 0; i < elemCount; ++i)
            delete data[i];
    }
}

// Returns the new row's index, which the base reports as the insertion position, and reports that
// one row to changes.
int32_t Ko_ParSet::AppendElem(Ko_Par* partial)
{
    const int32_t count = MDataArray<Ko_Par*>::AppendElem(&partial, 1);
    changes.Inserted(elemCount - 1, 1);
    return count;
}

// No range check: data[i] is read before RemoveElem, so i must be a valid row.
Ko_Par* Ko_ParSet::TakePartial(int32_t i)
{
    Ko_Par* partial = data[i];
    RemoveElem(i);
    changes.Removed(i, 1);
    return partial;
}

void Ko_ParSet::UpdateMinMaxTime()
{
    // An empty set has both bounds at 0.
    if (elemCount == 0) {
        minTime = maxTime = 0;
        return;
    }
    float low = data[0]->startTime;
    float high = data[0]->endTime;
    for (int32_t i = 1; i < elemCount; ++i) {
        low = std::min(low, data[i]->startTime);
        high = std::max(high, data[i]->endTime);
    }
    minTime = low;
    maxTime = high;
}

// Counts slots from the one holding start through the one holding end; the 1.0 added before SlotOf
// makes the end slot count. At 8 slots a second, start 0.3 and end 1.0 give slots 2 (2.4) up to 9
// (9.0) exclusive, so 7 entries.
int64_t Ko_ParSet::TimeIndexEntries(double start, double end, double slotsPerSecond)
{
    const int64_t s = SlotOf(start * slotsPerSecond);
    const int64_t e = SlotOf(1.0 + end * slotsPerSecond);
    return e > s ? e - s : 0;
}

int64_t Ko_ParSet::TimeIndexAllowance(int64_t points)
{
    // Real analyses have several breakpoints per slot; a few breakpoints
    // spanning hours get coarser slots instead of memory out of all
    // proportion to the data.
    constexpr int64_t kAnySet = int64_t(1) << 22;
    // A fixed 2^22 entries plus 16 per breakpoint: 1000 points are granted 4,194,304 + 16,000
    // entries.
    constexpr int64_t kPerPoint = 16;
    return kAnySet + kPerPoint * points;
}

namespace {

// Sums TimeIndexEntries over every partial at one rate. When points is given, each partial's point
// count is added to it, without resetting it first.
int64_t EntriesAt(const Ko_ParSet& set, double slotsPerSecond, int64_t* points)
{
    int64_t entries = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        entries += Ko_ParSet::TimeIndexEntries(partial.startTime, partial.endTime, slotsPerSecond);
        if (points)
            *points += partial.PointCount();
    }
    return entries;
}

// The partials whose span starts (or ends) at each slot, ascending, bucketed
// in one pass: [first, end) slot spans of partials 0, 1, ...; empty spans
// list nowhere.
class KoSlotChanges {
public:
    using Spans = std::vector<std::pair<int64_t, int64_t>>;
    // edge picks which end of a span to bucket on. This is a counting sort: counts go two places
    // up, and the running sums make mFirst[e + 1] bucket e's start. The placing pass then advances
    // that value to bucket e's end, which is bucket e + 1's start. Spans {(0,2),(1,3),(0,1)} with
    // 3 slots, bucketed on first, end with mFirst [0,2,3,3,3]: slot 0 holds partials 0 and 2, and
    // slot 1 holds partial 1.
    KoSlotChanges(const Spans& spans, int64_t slots, int64_t std::pair<int64_t, int64_t>::*edge)
        : mFirst(size_t(slots) + 2, 0)
    {
        for (const auto& span : spans) {
            // A leave exactly at the slot count is dropped, because the sweep never reaches that
            // slot.
            if (span.first < span.second && span.*edge < slots)
                ++mFirst[size_t(span.*edge) + 2];
        }
        for (size_t k = 2; k < mFirst.size(); ++k)
            mFirst[k] += mFirst[k - 1];
        mPartials.resize(mFirst.back());
        // Visiting spans in index order keeps each bucket ascending, which the sweep's
        // set_difference and merge need.
        for (size_t i = 0; i < spans.size(); ++i) {
            const auto& span = spans[i];
            if (span.first < span.second && span.*edge < slots)
                mPartials[mFirst[size_t(span.*edge) + 1]++] = uint32_t(i);
        }
    }

    // slot must lie in [0, slots].
    std::pair<const uint32_t*, const uint32_t*> At(int64_t slot) const
    {
        return {mPartials.data() + mFirst[size_t(slot)], mPartials.data() + mFirst[size_t(slot) + 1]};
    }

private:
    std::vector<size_t> mFirst;  // slot k's partials are [mFirst[k], mFirst[k + 1])
    std::vector<uint32_t> mPartials;
};

}

// Checks the coarsest rate, the last one UpdateTimeSet tries; points collects the total breakpoint
// count along the way.
bool Ko_ParSet::TimeIndexFits() const
{
    int64_t points = 0;
    const int64_t entries = EntriesAt(*this, kCoarsestTimeSlotsPerSecond, &points);
    if (entries <= TimeIndexAllowance(points))
        return true;
    KoLog("The partials span too much time: their time index would need %lld entries for %lld points",
          static_cast<long long>(entries), static_cast<long long>(points));
    return false;
}

void Ko_ParSet::UpdateTimeSet()
{
    // Held for the whole rebuild, because the audio thread reads timeSet under this lock.
    smLocker locker(accessLock);
    int64_t points = 0;
    for (int32_t i = 0; i < elemCount; ++i) {
        points += data[i]->PointCount();
        KoEditProgress::Tick();
    }
    const int64_t allowance = TimeIndexAllowance(points);
    float rate = kTimeSlotsPerSecond;
    // Halves from 8 slots a second while the entries exceed the allowance. The rate stays a power
    // of two, so it lands exactly on the coarsest rate and stops there, even if still over.
    while (rate > kCoarsestTimeSlotsPerSecond && EntriesAt(*this, rate, nullptr) > allowance)
        rate /= 2;
    // A new rate changes what every slot means, so the old slots are dropped. At the same rate
    // they are overwritten below, and the slot count starts from their number, so it never
    // shrinks.
    if (rate != timeSlotsPerSecond) {
        timeSet.clear();
        timeSlotsPerSecond = rate;
    }
    // Slots are filled one after the other from the partials alive in each:
    // partials stretched over hours list themselves in tens of thousands of
    // slots, and filling slot by slot for each partial in turn spent the
    // rebuild on cache misses and on growing every slot one entry at a time.
    std::vector<std::pair<int64_t, int64_t>> spans(static_cast<size_t>(elemCount));  // [first, end) slot
    int64_t slots = int64_t(timeSet.size());
    for (int32_t i = 0; i < elemCount; ++i) {
        const Ko_Par& partial = *data[i];
        spans[size_t(i)] = {SlotOf(partial.startTime * timeSlotsPerSecond),
                            SlotOf(1.0 + double(partial.endTime * timeSlotsPerSecond))};
        // Empty spans do not raise the slot count.
        if (spans[size_t(i)].first < spans[size_t(i)].second)
            slots = std::max(slots, spans[size_t(i)].second);
        KoEditProgress::Tick();
    }
    timeSet.resize(size_t(slots));
    const KoSlotChanges joins(spans, slots, &std::pair<int64_t, int64_t>::first);
    const KoSlotChanges leaves(spans, slots, &std::pair<int64_t, int64_t>::second);
    std::vector<uint32_t> alive, staying;  // ascending
    // One sweep: alive changes only at slots where a partial joins (its first slot) or leaves (one
    // past its last). Each slot gets a copy of alive. Slots beyond every span come out empty,
    // since every partial has left by then.
    for (int64_t k = 0; k < slots; ++k) {
        const auto [joinFirst, joinEnd] = joins.At(k);
        const auto [leaveFirst, leaveEnd] = leaves.At(k);
        if (joinFirst != joinEnd || leaveFirst != leaveEnd) {
            staying.clear();
            // Both inputs are ascending, so staying, and then alive, stay ascending.
            std::set_difference(alive.begin(), alive.end(), leaveFirst, leaveEnd, std::back_inserter(staying));
            alive.clear();
            std::merge(staying.begin(), staying.end(), joinFirst, joinEnd, std::back_inserter(alive));
        }
        timeSet[size_t(k)].assign(alive.begin(), alive.end());
        KoEditProgress::Tick();
    }
    ++timeSetBuilds;
    UpdateMinMaxTime();
    UpdateMinTimeSpan();
}

// Takes the smallest positive spacing over the partials, ignoring those that report 0 or less; the
// result is 0 when none reports a positive value.
void Ko_ParSet::UpdateMinTimeSpan()
{
    float span = 0;
    for (int32_t i = 0; i < elemCount; ++i) {
        const float s = data[i]->UpdateMinTimeSpan(true);
        if (s > 0 && (s < span || span == 0))
            span = s;
        KoEditProgress::Tick();
    }
    minTimeSpan = span;
}

void Ko_ParSet::SelectAll()
{
    // An empty set returns before taking the lock and leaves hasSelection as it was.
    if (elemCount == 0)
        return;
    smLocker locker(accessLock);
    for (int32_t i = 0; i < elemCount; ++i) {
        if (i + kKoPrefetchAhead < elemCount)
            PrefetchSelection(*data[i + kKoPrefetchAhead]);
        KoSelectionBackup::Clear(i, *data[i]);
        // Each partial goes through the same KoSelectionBackup::Clear call as in SelectNone, then
        // gets every point selected.
        data[i]->selection.AddRange(0, uint32_t(data[i]->PointCount()));
        KoEditProgress::Advance();
    }
    hasSelection = true;
    // The bounds are copied from minTime and maxTime, so they are only as current as the last
    // UpdateMinMaxTime.
    selMinTime = minTime;
    selMaxTime = maxTime;
}

void Ko_ParSet::SelectNone()
{
    if (elemCount == 0)
        return;
    smLocker locker(accessLock);
    for (int32_t i = 0; i < elemCount; ++i) {
        if (i + kKoPrefetchAhead < elemCount)
            PrefetchSelection(*data[i + kKoPrefetchAhead]);
        KoSelectionBackup::Clear(i, *data[i]);
        KoEditProgress::Advance();
    }
    hasSelection = false;
    selMinTime = selMaxTime = 0;
}

void Ko_ParSet::SplitSelectionInto(Ko_ParSet* dst)
{
    SplitSelectionInto(dst, KoUndoManager::Current());
}

void Ko_ParSet::SplitSelectionInto(Ko_ParSet* dst, KoUndoManager* undo)
{
    if (elemCount == 0 || !hasSelection)
        return;

    smLocker locker(accessLock);
    // slice means the set splits its own partials. dstWidth follows dst's first partial, or the
    // source width when dst is null or empty; every piece sent to dst is converted to it.
    const bool slice = dst == this;
    const int32_t srcWidth = data[0]->dataTypeCount;
    const bool dstEmpty = !dst || dst->elemCount == 0;
    const int32_t dstWidth = dstEmpty ? srcWidth : dst->data[0]->dataTypeCount;
    std::vector<float> scratch(size_t(std::max(srcWidth, dstWidth)));

    // Which partials leave the set (their head is selected) and which keep
    // their head and lose the rest, decided before anything changes so that
    // each group is recorded, and later removed, in one operation: one at a
    // time, every removal moved the tail of the list and the split of many
    // partials took time quadratic in their number.
    std::vector<int32_t> taken;
    std::vector<int32_t> edited;
    for (int32_t i = 0; i < elemCount; ++i) {
        const Ko_Par& partial = *data[i];
        KoEditProgress::Tick();
        if (partial.selection.empty())
            continue;
        changes.Edited(i);
        const uint32_t count = uint32_t(partial.PointCount());
        const auto head = *partial.selection.begin();
        const bool headSelected = head.first == 0;
        // keep is the number of points the partial itself retains. It is the unselected head [0,
        // first selected), or, when point 0 is selected, that head run, clamped to the points.
        // With 10 points, {[2,4),[6,8)} gives keep 2 and {[0,3),[5,7)} gives keep 3.
        const uint32_t keep = std::min(headSelected ? head.second : head.first, count);
        // A partial with a selected head leaves the set on cut or clear, carrying its head run.
        // Any other partial counts as an edit only if it loses points.
        if (headSelected && !slice)
            taken.push_back(i);
        else if (keep < count)
            edited.push_back(i);
    }
    // The selection, the edits and the taken partials are captured while every partial is still
    // unchanged.
    if (undo) {
        undo->DoRecordDataSelection(*this, KoUndoManager::kUndoList);
        if (!edited.empty())
            undo->DoRecordEditPartials(*this, edited, KoUndoManager::kUndoList);
        undo->DoRecordInsertPartials(*this, taken, KoUndoManager::kUndoList);
    }

    // The pieces this set gains, appended after the partials it keeps.
    std::vector<std::unique_ptr<Ko_Par>> gained;
    // Walks from the last partial to the first, so gained holds the pieces of later partials
    // before those of earlier ones.
    for (int32_t i = elemCount - 1; i >= 0; --i) {
        Ko_Par* partial = data[i];
        if (partial->selection.empty())
            continue;
        KoEditProgress::Advance();
        const uint32_t count = uint32_t(partial->PointCount());
        const auto clampToPoints = [count](uint32_t index) { return std::min(index, count); };

        auto range = partial->selection.begin();
        const bool headSelected = range->first == 0;
        const int32_t keep = int32_t(clampToPoints(headSelected ? range->second : range->first));

        // Each turn handles one selected run [a, b), then the unselected gap up to the next run or
        // the end.
        for (bool firstRange = true; range != partial->selection.end(); firstRange = false) {
            const uint32_t a = clampToPoints(range->first);
            const uint32_t b = clampToPoints(range->second);
            ++range;
            // The head run is skipped because the partial object itself becomes that piece. With
            // dst null (clear) the selected runs are simply dropped. Slice keeps its pieces
            // selected in this set, while cut appends them to dst at once.
            if (dst && !(headSelected && firstRange) && a < b) {
                auto piece = CopyOfPoints(*partial, int32_t(a), int32_t(b), dstWidth, scratch.data());
                if (slice) {
                    SelectAllPoints(*piece);
                    gained.push_back(std::move(piece));
                } else {
                    dst->AppendElem(piece.release());
                }
            }
            // Unselected points between runs, and after the last run, become new partials of this
            // set in the source width. With 10 points and {[2,4),[6,8)} these are [4,6) and
            // [8,10), while [0,2) stays in the original partial.
            const uint32_t next = range == partial->selection.end() ? count : clampToPoints(range->first);
            if (next > b)
                gained.push_back(CopyOfPoints(*partial, int32_t(b), int32_t(next), srcWidth, scratch.data()));
        }

        // Can be 0 or less, in which case RemoveElems changes nothing.
        const int32_t rest = partial->PointCount() - keep;
        // The partial object moves as a whole: it is trimmed to its head run, deselected and
        // converted if needed before going to dst. On clear, out deletes it at the continue;
        // data[i] is already null for RemoveRows.
        if (headSelected && !slice) {
            // Leaves the list with the others after this loop.
            std::unique_ptr<Ko_Par> out(partial);
            data[i] = nullptr;
            if (!dst)
                continue;
            out->RemoveElems(keep, rest);
            out->selection.clear();
            out->UpdateStats();
            if (out->dataTypeCount != dstWidth)
                out = CopyOfPoints(*out, 0, out->PointCount(), dstWidth, scratch.data());
            // In dst, the head run therefore follows the partial's later selected runs, which were
            // appended in the loop above.
            dst->AppendElem(out.release());
        } else {
            // Kept partials shrink to [0, keep). On slice a selected head stays selected, as one
            // of the selected pieces.
            partial->RemoveElems(keep, rest);
            if (headSelected)
                SelectAllPoints(*partial);
            else
                partial->selection.clear();
            partial->UpdateStats();
        }
    }
    // taken is ascending because pass one collected it in index order, and none of its partials is
    // deleted here.
    RemoveRows(taken);
    const int32_t keptCount = elemCount;
    // With no source the new rows hold no set value until the loop below fills each one.
    MDataArray<Ko_Par*>::AddElems(nullptr, 1, int32_t(gained.size()), keptCount);
    for (size_t k = 0; k < gained.size(); ++k)
        data[keptCount + int32_t(k)] = gained[k].release();
    changes.Inserted(keptCount, int32_t(gained.size()));
    if (undo) {
        // Undo runs its list backwards: the gained pieces go first, then the
        // taken partials come back at their indices, then the edited ones.
        // Redo removes the taken partials, then edits the others where they
        // are now.
        undo->DoRecordRemovePartials(*this, keptCount, elemCount - keptCount, KoUndoManager::kUndoList);
        undo->DoRecordRemovePartialsAt(*this, taken, KoUndoManager::kRedoList);
        if (!edited.empty()) {
            size_t before = 0;
            // Redo edits run after the taken rows are gone, so each edited index drops by the
            // number of taken rows before it: taken {1, 4} turns edited {3, 6} into {2, 4}.
            for (int32_t& i : edited) {
                while (before < taken.size() && taken[before] < i)
                    ++before;
                i -= int32_t(before);
            }
            undo->DoRecordEditPartials(*this, edited, KoUndoManager::kRedoList);
        }
        std::vector<int32_t> gainedIndices;
        for (int32_t i = keptCount; i < elemCount; ++i)
            gainedIndices.push_back(i);
        undo->DoRecordInsertPartials(*this, gainedIndices, KoUndoManager::kRedoList);
    }

    // Only this set's index is rebuilt here; dst gets its time bounds and minimum spacing, but no
    // UpdateTimeSet.
    UpdateTimeSet();
    if (dst && !slice)
        dst->UpdateMinMaxTime();
    // On slice, hasSelection and the selection bounds are left as they were.
    if (!slice) {
        selMinTime = selMaxTime = 0;
        hasSelection = false;
    }
    // Recorded after the selection state is reset, so redo restores the state the split ends in.
    if (undo)
        undo->DoRecordDataSelection(*this, KoUndoManager::kRedoList);
    if (dst && !slice)
        dst->UpdateMinTimeSpan();
}

// Compacts in place from the first removed row. With 6 rows and {1, 3}, rows 2, 4 and 5 move to 1,
// 2 and 3, and the last two rows are dropped.
void Ko_ParSet::RemoveRows(const std::vector<int32_t>& ascending)
{
    if (ascending.empty())
        return;
    int32_t kept = ascending.front();
    size_t next = 0;
    for (int32_t i = kept; i < elemCount; ++i) {
        if (next < ascending.size() && ascending[next] == i) {
            ++next;
            continue;
        }
        data[kept++] = data[i];
    }
    RemoveElems(kept, elemCount - kept);
    changes.Removed(ascending);
}

// Old [A,B,C] with {(1,X),(3,Y)} becomes [A,X,B,Y,C]. Walking back from the end, C moves to 4, Y
// fills 3, B moves to 2, X fills 1, and A stays.
void Ko_ParSet::InsertRows(std::vector<std::pair<int32_t, Ko_Par*>> ascending)
{
    if (ascending.empty())
        return;
    const int32_t oldCount = elemCount;
    const int32_t added = int32_t(ascending.size());
    // The added rows start with no set value and are all overwritten by the walk below.
    MDataArray<Ko_Par*>::AddElems(nullptr, 1, added, oldCount);
    // Fills the list from its end: each old row moves once, to its index
    // plus the number of inserted rows before it.
    int32_t from = oldCount - 1;
    int32_t to = oldCount + added - 1;
    for (auto entry = ascending.rbegin(); entry != ascending.rend(); ++entry) {
        while (to > entry->first)
            data[to--] = data[from--];
        data[to--] = entry->second;
    }
    for (const auto& entry : ascending)
        changes.Inserted(entry.first, 1);
}

void Ko_ParSet::CopyFrom(const Ko_ParSet& src, bool selectedOnly, bool updateTimeSet,
                         bool moveToTime, float time, bool selectCopies)
{
    // An empty source, or a copy onto itself, changes nothing.
    if (src.elemCount == 0 || &src == this)
        return;
    const int32_t srcWidth = src.data[0]->dataTypeCount;
    const bool wasEmpty = elemCount == 0;
    const int32_t dstWidth = wasEmpty ? srcWidth : data[0]->dataTypeCount;
    std::vector<float> scratch(size_t(std::max(srcWidth, dstWidth)));
    // Depends on src.minTime being current: every copy shifts so that src's earliest start lands
    // on time.
    const float offset = moveToTime ? time - src.minTime : 0.0f;

    smLocker locker(accessLock);
    if (selectCopies)
        SelectNone();

    bool copied = false;
    // Copies points [first, end) of one partial into a new partial of this set's width, applies
    // the offset, and selects all of it when asked. copied records that something was appended.
    const auto append = [&](const Ko_Par& partial, int32_t first, int32_t end) {
        auto copy = std::make_unique<Ko_Par>(dstWidth, 0);
        CopyPartialData(copy.get(), &partial, first, end, dstWidth, partial.dataTypeCount, scratch.data());
        if (offset != 0)
            copy->TimeShift(offset);
        copy->UpdateStats();
        if (selectCopies)
            SelectAllPoints(*copy);
        AppendElem(copy.release());
        copied = true;
    };

    for (int32_t i = 0; i < src.elemCount; ++i) {
        const Ko_Par& partial = *src.data[i];
        KoEditProgress::Tick();
        if (!selectedOnly) {
            append(partial, 0, partial.PointCount());
            continue;
        }
        const uint32_t count = uint32_t(partial.PointCount());
        // Each selected run becomes a partial of its own, with its end clamped to the points; runs
        // starting at or past the point count are skipped.
        for (const auto& [first, end] : partial.selection) {
            if (std::min(first, count) < std::min(end, count))
                append(partial, int32_t(first), int32_t(std::min(end, count)));
        }
    }

    if (copied) {
        // Without the rebuild only the bounds are refreshed here, and the minimum spacing further
        // down; UpdateTimeSet already recomputes both.
        if (updateTimeSet)
            UpdateTimeSet();
        else
            UpdateMinMaxTime();
        if (selectCopies) {
            // Taken from src's bounds plus offset, not from the copies themselves.
            selMinTime = src.minTime + offset;
            selMaxTime = src.maxTime + offset;
            hasSelection = true;
        }
    }
    if (copied && !updateTimeSet)
        UpdateMinTimeSpan();
}

int32_t Ko_ParSet::UnFlattenInsertReplace(FILE* file, int32_t n, bool replace)
{
    // Replacements are bounded by the count on entry.
    const int32_t entryCount = elemCount;
    smLocker locker(accessLock);
    // Insertions at strictly ascending indices, each counted against the list
    // as the previous ones left it, land exactly at their indices: they are
    // gathered and merged in one pass. Any other order is inserted one by one.
    std::vector<std::pair<int32_t, Ko_Par*>> pending;
    const auto flushPending = [&] {
        InsertRows(pending);
        pending.clear();
    };
    int32_t read = 0;
    int64_t bytesLeft = KoFlattenedBytesLeft(file);
    try {
        for (; read < n; ++read) {
            auto partial = std::make_unique<Ko_Par>(1, 0);
            const int32_t k = partial->UnFlatten(file, bytesLeft);
            if (k < 0)
                break;
            KoEditProgress::Advance();
            // Replacing frees the old partial and takes over its row. In replace mode, an index at
            // or past entryCount is read and then freed by the unique_ptr.
            if (replace && k < entryCount) {
                delete data[k];
                data[k] = partial.release();
                changes.Edited(k);
                continue;
            }
            if (replace)
                continue;
            // The count the list will have once pending is inserted: k may equal it (an append)
            // but not exceed it.
            const int32_t countNow = elemCount + int32_t(pending.size());
            if (k > countNow)
                continue;
            // InsertRows needs strictly ascending indices, so a record at or before the last
            // pending one flushes pending first. List [A,B] with records 0:X and 2:Y gets both in
            // one pass as [X,A,Y,B], the same as one-by-one insertion; a following 1:Z triggers a
            // flush first.
            if (!pending.empty() && k <= pending.back().first)
                flushPending();
            pending.emplace_back(k, partial.release());
        }
        flushPending();
    } catch (...) {
        for (auto& entry : pending)
            delete entry.second;
        throw;
    }
    // Counts every record read before a failure, including discarded ones.
    return read;
}
