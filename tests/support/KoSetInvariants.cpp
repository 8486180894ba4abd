/*
 * Checks a Ko_ParSet against a copy rebuilt from its raw points and selections.
 * KoSetInvariantsHold first scans each partial for non-finite values, times that go back, and a
 * selection beyond its point count. RebuiltCopy then copies every partial's rows and selection
 * into a new set and recomputes stats, the time index and the selection bounds. Each partial's
 * cached span and frequency range and the set's cached values are then compared with the copy's,
 * and the first difference is returned as a failure naming it.
 */
#include "KoSetInvariants.h"

#include "model/KoParSetEdit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The number of slots up to the last one that lists a partial: the index
// only grows, so empty slots past the end say nothing about the set.
size_t UsedSlots(const Ko_ParSet& set)
{
    // Slots holding {3}, {}, {5}, {}, {} give 3: trailing empty slots are dropped, while an inner
    // empty one is kept.
    size_t used = set.timeSet.size();
    while (used > 0 && set.timeSet[used - 1].empty())
        --used;
    return used;
}

// A copy of the points and selections, with every cached value rebuilt.
std::unique_ptr<Ko_ParSet> RebuiltCopy(const Ko_ParSet& set)
{
    auto copy = std::make_unique<Ko_ParSet>(set.PartialCount(), true);
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        auto points = std::make_unique<Ko_Par>(partial.dataTypeCount, partial.PointCount());
        if (partial.PointCount() > 0)
            points->AddElems(partial.data, partial.dataTypeCount, partial.PointCount(), 0);
        // The selection is copied as is, so the rebuilt bounds come from the same selected points.
        points->selection = partial.selection;
        points->UpdateStats();
        copy->AppendElem(points.release());
    }
    // All partials are appended before the time index and the selection bounds are rebuilt from
    // them.
    copy->UpdateTimeSet();
    KoEdit::UpdateSelectionBounds(*copy);
    return copy;
}

::testing::AssertionResult CheckPoints(const Ko_Par& partial, int32_t index)
{
    const int32_t width = partial.dataTypeCount;
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        const float* point = partial.Row(k);
        for (int32_t v = 0; v < width; ++v) {
            if (!std::isfinite(point[v]))
                return ::testing::AssertionFailure()
                       << "partial " << index << " point " << k << " value " << v << " is " << point[v];
        }
        // Equal times in a row pass; only a decrease fails.
        if (k > 0 && point[kParTime] < partial.Time(k - 1))
            return ::testing::AssertionFailure() << "partial " << index << " goes back in time at point " << k
                                                 << ": " << partial.Time(k - 1) << " then " << point[kParTime];
    }
    // A range ends one past its last index, so 5 points allow a last range ending at 5 but not at
    // 6.
    if (!partial.selection.empty() && partial.selection.rbegin()->second > uint32_t(partial.PointCount()))
        return ::testing::AssertionFailure()
               << "partial " << index << " selects points past its " << partial.PointCount() << " points";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckCachedValues(const Ko_Par& partial, const Ko_Par& fresh, int32_t index)
{
    // Values are compared exactly: a cached value must be what the recomputation gives, not merely
    // close to it.
    if (partial.startTime != fresh.startTime || partial.endTime != fresh.endTime)
        return ::testing::AssertionFailure()
               << "partial " << index << " says it spans " << partial.startTime << " to " << partial.endTime
               << " s, its points span " << fresh.startTime << " to " << fresh.endTime << " s";
    if (partial.minFreq != fresh.minFreq || partial.maxFreq != fresh.maxFreq)
        return ::testing::AssertionFailure()
               << "partial " << index << " says its frequencies are " << partial.minFreq << " to "
               << partial.maxFreq << " Hz, its points have " << fresh.minFreq << " to " << fresh.maxFreq << " Hz";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckSetValues(const Ko_ParSet& set, const Ko_ParSet& fresh)
{
    if (set.minTime != fresh.minTime || set.maxTime != fresh.maxTime)
        return ::testing::AssertionFailure() << "the set says it spans " << set.minTime << " to " << set.maxTime
                                             << " s, a rebuild gives " << fresh.minTime << " to " << fresh.maxTime;
    if (set.minTimeSpan != fresh.minTimeSpan)
        return ::testing::AssertionFailure()
               << "minTimeSpan is " << set.minTimeSpan << " s, a rebuild gives " << fresh.minTimeSpan;
    if (set.hasSelection != fresh.hasSelection)
        return ::testing::AssertionFailure() << "hasSelection is " << set.hasSelection << " but "
                                             << (fresh.hasSelection ? "points are" : "no point is") << " selected";
    // Selection bounds are compared only while something is selected.
    if (set.hasSelection && (set.selMinTime != fresh.selMinTime || set.selMaxTime != fresh.selMaxTime))
        return ::testing::AssertionFailure()
               << "the selection bounds are " << set.selMinTime << " to " << set.selMaxTime
               << " s, the selected points span " << fresh.selMinTime << " to " << fresh.selMaxTime;
    if (set.timeSlotsPerSecond != fresh.timeSlotsPerSecond)
        return ::testing::AssertionFailure() << "the time index has " << set.timeSlotsPerSecond
                                             << " slots a second, a rebuild " << fresh.timeSlotsPerSecond;
    const size_t used = UsedSlots(set);
    const size_t freshUsed = UsedSlots(fresh);
    // Slots that both sets use are compared first, so a differing slot is reported before a
    // difference in how many slots are used.
    for (size_t k = 0; k < std::min(used, freshUsed); ++k) {
        if (set.timeSet[k] != fresh.timeSet[k])
            return ::testing::AssertionFailure() << "time index slot " << k << " lists " << set.timeSet[k].size()
                                                 << " partials, a rebuild lists " << fresh.timeSet[k].size();
    }
    if (used != freshUsed)
        return ::testing::AssertionFailure() << "the time index lists partials up to slot " << used
                                             << ", a rebuild up to slot " << freshUsed;
    return ::testing::AssertionSuccess();
}

}

::testing::AssertionResult KoSetInvariantsHold(const Ko_ParSet& set)
{
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        // Point faults are reported before any rebuild, so a partial that goes back in time is
        // named as such rather than as a mismatch of cached values.
        if (auto points = CheckPoints(*set.Partial(i), i); !points)
            return points;
    }
    const auto fresh = RebuiltCopy(set);
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        if (auto cached = CheckCachedValues(*set.Partial(i), *fresh->Partial(i), i); !cached)
            return cached;
    }
    return CheckSetValues(set, *fresh);
}
