#include "view/KoSetOverview.h"

#include "model/KoEditProgress.h"
#include "model/KoPrefetch.h"
#include "model/Ko_ParSet.h"

#include <algorithm>

namespace {

constexpr int kGroups = 32;

int PointGroup(int32_t points)
{
    int group = 0;
    while (group < kGroups - 1 && (int64_t(2) << group) <= points)
        ++group;
    return group;
}

int32_t& RowOf(int32_t& index) { return index; }

void SortUnique(std::vector<int32_t>& indices)
{
    if (std::is_sorted(indices.begin(), indices.end())) {
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return;
    }
    const auto [lo, hi] = std::minmax_element(indices.begin(), indices.end());
    const int32_t first = *lo;
    const size_t span = size_t(int64_t(*hi) - first + 1);
    if (span > 2 * indices.size()) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return;
    }
    // Dense repeats (an edit of every partial records each one before and
    // after, and an undo reads each back): marking is linear, a sort of
    // millions of rows took most of a second.
    std::vector<bool> seen(span);
    for (const int32_t i : indices) {
        seen[size_t(i - first)] = true;
        KoEditProgress::Tick();
    }
    indices.clear();
    for (size_t k = 0; k < span; ++k) {
        if (seen[k])
            indices.push_back(first + int32_t(k));
    }
}

bool RunsFit(const std::vector<KoSetChanges::Run>& runs, int64_t count)
{
    for (const KoSetChanges::Run& run : runs) {
        if (run.first < 0 || int64_t(run.first) + run.count > count)
            return false;
    }
    return true;
}

}

bool KoSetOverview::Update(const Ko_ParSet& set)
{
    const bool followed = set.changes.Take(mLook, mSteps);
    if (mValid && mSet == &set && followed && Follow(set, mSteps))
        return false;
    TakeWhole(set);
    return true;
}

void KoSetOverview::Clear()
{
    mEntries.clear();
    mGroups.clear();
    mSet = nullptr;
    mValid = false;
}

void KoSetOverview::TakeWhole(const Ko_ParSet& set)
{
    ++mWholeTakes;
    mEntries.clear();
    const int32_t count = set.PartialCount();
    for (int32_t i = 0; i < count; ++i) {
        // Each partial is a separate allocation: fetch a few ahead, or every
        // one of them is a cache miss in turn.
        if (i + kKoPrefetchAhead < count)
            __builtin_prefetch(set.Partial(i + kKoPrefetchAhead));
        const int32_t points = set.Partial(i)->PointCount();
        if (points >= kListedPoints)
            mEntries.push_back({i, points});
        KoEditProgress::Tick();
    }
    mSet = &set;
    mCount = count;
    mValid = true;
    CountGroups();
}

bool KoSetOverview::Follow(const Ko_ParSet& set, const std::vector<KoSetChanges::Step>& steps)
{
    mDirty.clear();
    // Room for every row the steps name, taken once: grown by doubling, the
    // list of an edit of millions of partials was copied whole at each step,
    // a tenth of a second at a time with no events let through.
    size_t named = 0;
    for (const KoSetChanges::Step& step : steps) {
        if (step.kind != KoSetChanges::Kind::kRemoved)
            named += size_t(step.rows);
    }
    mDirty.reserve(named);
    int64_t count = mCount;
    const auto entryRow = [](Entry& entry) -> int32_t& { return entry.index; };
    for (const KoSetChanges::Step& step : steps) {
        switch (step.kind) {
        case KoSetChanges::Kind::kEdited:
            if (!RunsFit(step.runs, count))
                return false;
            for (const KoSetChanges::Run& run : step.runs) {
                for (int32_t i = run.first; i < run.first + run.count; ++i) {
                    mDirty.push_back(i);
                    KoEditProgress::Tick();
                }
            }
            break;
        case KoSetChanges::Kind::kRemoved:
            if (!RunsFit(step.runs, count))
                return false;
            SortUnique(mDirty);
            KoFollowRemoved(mEntries, step.runs, entryRow);
            mGroupsStale = true;
            KoFollowRemoved(mDirty, step.runs, RowOf);
            count -= step.rows;
            break;
        case KoSetChanges::Kind::kInserted:
            count += step.rows;
            if (!RunsFit(step.runs, count))
                return false;
            SortUnique(mDirty);
            KoFollowInserted(mEntries, step.runs, entryRow);
            KoFollowInserted(mDirty, step.runs, RowOf);
            for (const KoSetChanges::Run& run : step.runs)
                for (int32_t i = run.first; i < run.first + run.count; ++i)
                    mDirty.push_back(i);
            break;
        }
    }
    // A change no step told of: the steps cannot be trusted.
    if (count != set.PartialCount())
        return false;
    mCount = int32_t(count);
    if (mGroupsStale)
        CountGroups();
    if (!mDirty.empty())
        ReadAgain(set, mDirty);
    return true;
}

void KoSetOverview::ReadAgain(const Ko_ParSet& set, std::vector<int32_t>& dirty)
{
    SortUnique(dirty);
    // Merged into a list kept from the last time: a fresh one for each edit
    // spent more on its pages than on the partials read.
    std::vector<Entry>& merged = mMerged;
    merged.clear();
    merged.reserve(mEntries.size() + dirty.size() / 4);
    size_t d = 0;
    const auto readDirty = [&] {
        const int32_t i = dirty[d];
        if (d + kKoPrefetchAhead < dirty.size() && dirty[d + kKoPrefetchAhead] < set.PartialCount()
            && dirty[d + kKoPrefetchAhead] >= 0)
            __builtin_prefetch(set.Partial(dirty[d + kKoPrefetchAhead]));
        ++d;
        if (i < 0 || i >= set.PartialCount())
            return;
        const int32_t points = set.Partial(i)->PointCount();
        if (points >= kListedPoints) {
            merged.push_back({i, points});
            ++mGroups[size_t(PointGroup(points))];
        }
        KoEditProgress::Tick();
    };
    for (const Entry& entry : mEntries) {
        while (d < dirty.size() && dirty[d] < entry.index)
            readDirty();
        if (d < dirty.size() && dirty[d] == entry.index) {
            --mGroups[size_t(PointGroup(entry.points))];
            readDirty();
            continue;
        }
        merged.push_back(entry);
    }
    while (d < dirty.size())
        readDirty();
    mEntries.swap(merged);
}

void KoSetOverview::CountGroups()
{
    mGroupsStale = false;
    mGroups.assign(kGroups, 0);
    for (const Entry& entry : mEntries)
        ++mGroups[size_t(PointGroup(entry.points))];
}

int64_t KoSetOverview::LongerThanAtMost(int32_t points) const
{
    int64_t count = 0;
    for (int group = PointGroup(points); group < int(mGroups.size()); ++group)
        count += mGroups[size_t(group)];
    return count;
}

void KoSetOverview::PartialsLongerThan(int32_t points, std::vector<int32_t>& indices) const
{
    indices.clear();
    for (const Entry& entry : mEntries) {
        if (entry.points > points)
            indices.push_back(entry.index);
    }
}

void KoSetOverview::PartialsChanged(const Ko_ParSet& set, const std::vector<uint32_t>& partials)
{
    Update(set);
    mDirty.assign(partials.begin(), partials.end());
    if (mValid)
        ReadAgain(set, mDirty);
}
