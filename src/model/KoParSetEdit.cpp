/*
 * Applies set-level edits. Each entry point first asks Targets whether there is anything to work
 * on and the matching ...Refusal whether the result stays in range, then takes the set's access
 * lock. It applies a per-partial change through ForEachTarget, which visits every partial and
 * edits all of them or only those with a selection. Time edits end with FinishDrag when
 * updateIndex is set. The selection bounds (selMinTime, selMaxTime, hasSelection) are shared
 * state: ScaleSelectedTime reads them before anything moves, and UpdateSelectionBounds rebuilds
 * them. ShiftTime and ShiftFreq are thin wrappers over ShiftTimeFreq.
 */
#include "model/KoParSetEdit.h"

#include "model/KoEditLimits.h"
#include "model/KoEditProgress.h"
#include "model/KoPrefetch.h"

#include <algorithm>
#include <cmath>

namespace {

// Calls edit(partial) for every partial the edit works on: all of them, or
// those with a selection.
template <typename Edit>
void ForEachTarget(Ko_ParSet& set, bool all, Edit edit)
{
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        Ko_Par& partial = *set.Partial(i);
        if (all || partial.HasSelection())
            edit(partial);
        // Ticks for every partial, targeted or not, so progress follows the set's whole size.
        KoEditProgress::Tick();
    }
}

// Stretches the selected runs; with ripple, moves the later unselected
// partials by how far the selection's end moved. The new end is known before
// anything else moves, so the shift does not depend on the order of the
// partials in the set.
void ScaleSelectedTime(Ko_ParSet& set, float k, bool ripple)
{
    // With ripple the span stretches about the selection's start. Example: selMinTime 1,
    // selMaxTime 3, k 2 gives newEnd 2 * (3 - 1) + 1 = 5.
    const float origin = ripple ? set.selMinTime : 0.0f;
    const float oldEnd = set.selMaxTime;
    float newEnd = k * (oldEnd - origin) + origin;
    ForEachTarget(set, false, [&](Ko_Par& partial) {
        partial.TimeScaleSelected(k, ripple, origin);
        float tmin = 0;
        float tmax = newEnd;
        partial.GetSelectionMinMaxTime(&tmin, &tmax);
        // newEnd only grows, so it ends as the latest selected time after scaling, or the computed
        // end if that is later.
        newEnd = std::max(newEnd, tmax);
    });
    if (!ripple) {
        KoEdit::UpdateSelectionBounds(set);
        return;
    }
    // With the example above the shift is 5 - 3 = 2 seconds.
    const float shift = newEnd - oldEnd;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        Ko_Par& partial = *set.Partial(i);
        // The test is strict: an unselected partial that starts exactly at the old end stays put,
        // matching RippledPartials.
        if (!partial.HasSelection() && oldEnd < partial.startTime)
            partial.TimeShift(shift);
    }
    // Only the end is stored, because ripple keeps the selection's start as the stretch origin.
    set.selMaxTime = newEnd;
}

// Every time t becomes minTime + k (t - minTime).
void ScaleAllTime(Ko_ParSet& set, float k)
{
    // Refreshing minTime first keeps the origin on the current points. Example: minTime 2, k 3
    // moves t = 4 to 2 + 3 * 2 = 8.
    set.UpdateMinMaxTime();
    const float origin = set.minTime;
    ForEachTarget(set, true, [&](Ko_Par& partial) {
        partial.DataScale(k, kParTime, origin);
        partial.UpdateTime();
    });
}

}

namespace KoEdit {

bool Targets(const Ko_ParSet& set, bool& all)
{
    // Three cases: with no partials, false; with a selection, true with all cleared; with no
    // selection, the caller's all decides.
    if (set.PartialCount() == 0)
        return false;
    if (set.hasSelection) {
        all = false;
        return true;
    }
    return all;
}

bool Transpose(Ko_ParSet& set, float factor, bool all)
{
    // Both checks run before the lock, so a refused edit never blocks playback.
    if (!Targets(set, all) || !TransposeRefusal(set, factor, all).empty())
        return false;
    smLocker locker(set.accessLock);
    ForEachTarget(set, all, [&](Ko_Par& partial) {
        if (all)
            partial.FrequencyScale(factor);
        else
            partial.FrequencyScaleSelected(factor, 0);
    });
    return true;
}

bool ScaleAmp(Ko_ParSet& set, float dB, bool all)
{
    const float k = float(std::pow(10.0, 0.05 * double(dB)));
    if (!Targets(set, all) || !ScaleAmpRefusal(set, dB, all).empty())
        return false;
    smLocker locker(set.accessLock);
    ForEachTarget(set, all, [&](Ko_Par& partial) {
        if (all)
            partial.DataScale(k, kParAmplitude);
        else
            partial.DataScaleSelected(k, kParAmplitude);
    });
    return true;
}

bool ScaleTime(Ko_ParSet& set, float factor, bool updateIndex, bool ripple, bool all)
{
    // A factor of 0 or below would collapse or reverse the time order that
    // the binary search, the interpolation and the file writers rely on.
    if (!Targets(set, all))
        return false;
    // A factor of 1 returns false even after rebuilding the index, so callers do not treat it as a
    // change.
    if (factor == 1) {
        // Nothing changes, but the index is still brought up to date.
        if (updateIndex)
            FinishDrag(set);
        return false;
    }
    if (!ScaleTimeRefusal(set, factor, ripple, all).empty())
        return false;
    smLocker locker(set.accessLock);
    if (all)
        ScaleAllTime(set, factor);
    else
        ScaleSelectedTime(set, factor, ripple);
    if (updateIndex)
        FinishDrag(set);
    return true;
}

bool ShiftTimeFreq(Ko_ParSet& set, float seconds, float hertz, bool updateIndex, bool all)
{
    if (!Targets(set, all))
        return false;
    if (seconds == 0 && hertz == 0) {
        // Nothing moves, but the index is still brought up to date.
        if (updateIndex)
            FinishDrag(set);
        return false;
    }
    // Both refusals are checked, but a zero amount is expected to pass its own check.
    if (!ShiftTimeRefusal(set, seconds, all).empty() || !ShiftFreqRefusal(set, hertz, all).empty())
        return false;
    smLocker locker(set.accessLock);
    ForEachTarget(set, all, [&](Ko_Par& partial) {
        // Time moves the whole partial even in selection mode; frequency moves only the selected
        // points unless all is set.
        if (seconds != 0)
            partial.TimeShift(seconds);
        if (hertz != 0 && all)
            partial.FrequencyShift(hertz);
        else if (hertz != 0)
            partial.FrequencyShiftSelected(hertz);
    });
    if (updateIndex)
        FinishDrag(set);
    return true;
}

bool ShiftTime(Ko_ParSet& set, float seconds, bool updateIndex, bool all)
{
    return ShiftTimeFreq(set, seconds, 0, updateIndex, all);
}

bool ShiftFreq(Ko_ParSet& set, float hertz, bool all)
{
    return ShiftTimeFreq(set, 0, hertz, false, all);
}

bool FlipFreq(Ko_ParSet& set)
{
    // all starts false, so without a selection nothing is flipped.
    bool all = false;
    if (!Targets(set, all))
        return false;
    smLocker locker(set.accessLock);
    bool found = false;
    float lo = 0;
    float hi = 0;
    // First pass: the range spans the whole frequency range of every partial with a selection, not
    // just its selected points; found seeds lo and hi with the first partial.
    ForEachTarget(set, false, [&](Ko_Par& partial) {
        lo = found ? std::min(lo, partial.minFreq) : partial.minFreq;
        hi = found ? std::max(hi, partial.maxFreq) : partial.maxFreq;
        found = true;
    });
    ForEachTarget(set, false, [&](Ko_Par& partial) {
        // Second pass: factor -1 with [lo, hi] as the range; UpdateFrequency then refreshes each
        // partial's cached frequency range.
        partial.DataScaleSelected(-1, kParFrequency, lo, hi);
        partial.UpdateFrequency();
    });
    // Returns whether any partial held selected points.
    return found;
}

void FinishDrag(Ko_ParSet& set)
{
    smLocker locker(set.accessLock);
    // The selection bounds come first, then the time index is rebuilt from the points.
    UpdateSelectionBounds(set);
    set.UpdateTimeSet();
}

void UpdateSelectionBounds(Ko_ParSet& set)
{
    bool found = false;
    float earliest = 0;
    float latest = 0;
    const int32_t count = set.PartialCount();
    for (int32_t i = 0; i < count; ++i) {
        // Partials are separate allocations: fetch ahead of the scan.
        if (i + kKoPrefetchAhead < count)
            __builtin_prefetch(set.Partial(i + kKoPrefetchAhead));
        const Ko_Par& partial = *set.Partial(i);
        if (!partial.HasSelection())
            continue;
        float tmin = 0;
        float tmax = 0;
        partial.GetSelectionMinMaxTime(&tmin, &tmax);
        earliest = found ? std::min(earliest, tmin) : tmin;
        latest = found ? std::max(latest, tmax) : tmax;
        found = true;
    }
    // With nothing selected only the flag is cleared; selMinTime and selMaxTime keep their old
    // values.
    set.hasSelection = found;
    if (found) {
        set.selMinTime = earliest;
        set.selMaxTime = latest;
    }
}

bool SelectAll(Ko_ParSet& set)
{
    if (set.PartialCount() == 0)
        return false;
    smLocker locker(set.accessLock);
    set.UpdateMinMaxTime();
    set.SelectAll();
    return true;
}

std::vector<int32_t> RippledPartials(const Ko_ParSet& set)
{
    std::vector<int32_t> indices;
    if (!set.hasSelection)
        return indices;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        // The same strict test as the ripple loop in ScaleSelectedTime, so the undo records cover
        // exactly the partials that move.
        if (!partial.HasSelection() && set.selMaxTime < partial.startTime)
            indices.push_back(i);
    }
    return indices;
}

}
