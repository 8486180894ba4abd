/*
 * Records partial data into a shared cache file for undo and replays it, and keeps selections as
 * compact runs in memory. Edit and insert operations flatten the partials a visitor picks at the
 * cache's write offset, and remember that offset and how many were written. ReadBack seeks back
 * and unflattens that many, replacing or inserting. Remove operations delete partials by range or
 * by index list under the access lock. The select operation stores each selection as runs, and
 * collapses consecutive whole-partial selections into one run.
 */
#include "model/KoDataOperation.h"

#include "base/KoLog.h"
#include "model/KoEditProgress.h"
#include "model/KoPrefetch.h"
#include "model/Ko_ParSet.h"

#include <algorithm>

template <typename Visit>
bool KoDataEditOperation::Write(Ko_ParSet& set, Visit visit)
{
    // mOffset and mCount describe this record alone. ReadBack later reads mCount partials starting
    // at mOffset.
    mCount = 0;
    mOffset = mCache.writeOffset;
    FILE* file = mCache.file;
    // Whatever is recorded is about to change: the view's overview reads it
    // again, even when no history can hold it.
    if (!file) {
        // Without a file, the partials are only marked edited. mCount stays 0 and the record
        // reports failure.
        visit([&](int32_t i) { set.changes.Edited(i); });
        return false;
    }
    if (fseeko(file, mOffset, SEEK_SET) != 0) {
        KoLog("fseek FAILED!!!!!");
        set.changes.LoseTrack();
        return false;
    }

    bool ok = true;
    visit([&](int32_t i) {
        set.changes.Edited(i);
        // After the first failed Flatten, later partials are still marked edited but no longer
        // written, so mCount counts only the partials written before the failure.
        if (!ok)
            return;
        ok = set.Partial(i)->Flatten(i, file);
        if (ok)
            ++mCount;
        KoEditProgress::Advance();
    });

    // Whatever reached the file, even a partial record, lies below the next
    // write offset, so later records never overlap it.
    const off_t end = ftello(file);
    // The write offset only moves forward, and an ftello error of -1 leaves it unchanged.
    if (end > mCache.writeOffset)
        mCache.writeOffset = end;
    return ok;
}

bool KoDataEditOperation::Record(Ko_ParSet& set, int32_t a)
{
    return Write(set, [&](const auto& flatten) {
        // The value of a selects what is written: -2 means every partial, -1 the partials with a
        // selection, and an index in range that one partial. Any other value writes nothing, which
        // with an open file still returns true with a count of 0.
        if (a == -2) {
            for (int32_t i = 0; i < set.PartialCount(); ++i)
                flatten(i);
        } else if (a == -1) {
            for (int32_t i = 0; i < set.PartialCount(); ++i) {
                if (set.Partial(i)->HasSelection())
                    flatten(i);
            }
        } else if (a >= 0 && a < set.PartialCount()) {
            flatten(a);
        }
    });
}

bool KoDataEditOperation::RecordPartials(Ko_ParSet& set, const std::vector<int32_t>& indices)
{
    return Write(set, [&](const auto& flatten) {
        for (const int32_t i : indices) {
            // Indices out of range are skipped without failing the record.
            if (i >= 0 && i < set.PartialCount())
                flatten(i);
        }
    });
}

bool KoDataEditOperation::ReadBack(Ko_ParSet& set, bool replace)
{
    FILE* file = mCache.file;
    if (!file || fseeko(file, mOffset, SEEK_SET) != 0) {
        KoLog("fseek FAILED!!!!!");
        return false;
    }
    // Success needs exactly as many partials read back as Write counted.
    const int32_t read = set.UnFlattenInsertReplace(file, mCount, replace);
    // A zero seek lets the next write follow these reads on the same stream.
    if (fseeko(file, 0, SEEK_CUR) != 0) {
        KoLog("fseek SEEK_CUR FAILED!!!!!");
        return false;
    }
    return read == mCount;
}

bool KoDataEditOperation::Perform(Ko_ParSet& set)
{
    return ReadBack(set, true);
}

bool KoDataInsertOperation::Perform(Ko_ParSet& set)
{
    return ReadBack(set, false);
}

bool KoDataRemoveOperation::Record(Ko_ParSet& set, int32_t a)
{
    // Only the start index is kept; how many partials are removed comes from mCount.
    mIndex = a;
    return true;
}

bool KoDataRemoveOperation::Perform(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);
    if (mIndex < 0 || mIndex >= set.PartialCount() || mCount <= 0)
        return false;
    // The count is clamped to the set's end. With index 8, mCount 5 and 10 partials, only partials
    // 8 and 9 are removed.
    const int32_t count = std::min(mCount, set.PartialCount() - mIndex);
    for (int32_t i = mIndex; i < mIndex + count; ++i)
        delete set.Partial(i);
    set.RemoveElems(mIndex, count);
    set.changes.Removed(mIndex, count);
    return true;
}

bool KoDataRemoveAtOperation::Perform(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);
    // Only the last index is range-checked, which covers all of them only when mIndices is
    // ascending.
    if (mIndices.empty() || mIndices.back() >= set.PartialCount())
        return false;
    for (const int32_t i : mIndices)
        delete set.Partial(i);
    set.RemoveRows(mIndices);
    return true;
}

bool KoDataSelectOperation::Record(Ko_ParSet& set, int32_t a)
{
    mRuns.clear();
    const int32_t count = set.PartialCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i + kKoPrefetchAhead < count)
            __builtin_prefetch(set.Partial(i + kKoPrefetchAhead));
        const Ko_Par& partial = *set.Partial(i);
        KoEditProgress::Tick();
        const Ko_ParSelection& selection = partial.selection;
        // A selection that is the single range [0, PointCount) is a whole partial. If partials 3,
        // 4 and 5 are whole, the first makes run {3, 1, 0, 0} and the next two raise its count to
        // 3. Any other selection adds one run per range with a count of 0.
        if (selection.size() == 1 && selection.begin()->first == 0
            && selection.begin()->second == uint32_t(partial.PointCount())) {
            SelectedRun* last = mRuns.empty() ? nullptr : &mRuns.back();
            if (last && last->wholePartials > 0 && last->partial + last->wholePartials == i)
                ++last->wholePartials;
            else
                mRuns.push_back({i, 1, 0, 0});
            continue;
        }
        for (const auto& [first, end] : selection)
            mRuns.push_back({i, 0, first, end});
    }
    // The runs are kept after recording, so spare capacity is released.
    mRuns.shrink_to_fit();
    return true;
}

bool KoDataSelectOperation::Perform(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);

    bool restored = false;
    float earliest = 0;
    float latest = 0;
    // Each restored partial widens the selection time bounds, and the first one seeds them.
    const auto restore = [&](Ko_Par& partial, Ko_ParSelection&& selection) {
        partial.selection = std::move(selection);
        set.hasSelection = true;
        float tmin = 0;
        float tmax = 0;
        partial.GetSelectionMinMaxTime(&tmin, &tmax);
        earliest = restored ? std::min(earliest, tmin) : tmin;
        latest = restored ? std::max(latest, tmax) : tmax;
        restored = true;
        KoEditProgress::Tick();
    };
    // run jumps to next, which each branch sets past the runs it consumed.
    for (size_t run = 0, next = 0; run < mRuns.size(); run = next) {
        const int32_t index = mRuns[run].partial;
        if (mRuns[run].wholePartials > 0) {
            next = run + 1;
            const int32_t end = std::min(set.PartialCount(), index + mRuns[run].wholePartials);
            for (int32_t i = index; i < end; ++i) {
                Ko_Par& partial = *set.Partial(i);
                // A whole partial that now has no points gets no selection.
                if (partial.PointCount() == 0)
                    continue;
                Ko_ParSelection selection;
                selection.emplace_hint(selection.end(), 0u, uint32_t(partial.PointCount()));
                restore(partial, std::move(selection));
            }
            continue;
        }
        next = run;
        // The consecutive range runs of one partial are gathered before the index is checked, so
        // an index past the end skips all of them.
        while (next < mRuns.size() && mRuns[next].partial == index && mRuns[next].wholePartials == 0)
            ++next;
        if (index >= set.PartialCount())
            continue;
        Ko_Par& partial = *set.Partial(index);
        // The ranges ascend, so checking the last end checks them all. A partial that has shrunk
        // keeps its current selection.
        if (mRuns[next - 1].end > uint32_t(partial.PointCount()))
            continue;
        Ko_ParSelection selection;
        for (size_t r = run; r < next; ++r)
            selection.emplace_hint(selection.end(), mRuns[r].first, mRuns[r].end);
        restore(partial, std::move(selection));
    }
    // When nothing was restored, the set's selection time bounds are left as they were.
    if (restored) {
        set.selMinTime = earliest;
        set.selMaxTime = latest;
    }
    return true;
}
