#pragma once

#include "model/KoPrefetch.h"
#include "model/KoSelectionProgress.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cstdint>

// Selection of breakpoints by a region of time and frequency: the region
// tools of the view and the selection steps of korvo-cli edit share it.
// Holds the set's access lock. Main thread only.

// How what a selection finds (a region, the harmonics, a rule) changes the
// selection: replace it (no modifier), add to it (Shift), remove from it
// (Ctrl, when Shift is not held), or keep only the selected breakpoints it
// also finds (within). The values are the order of the dialogs' mode choices.
enum class KoSelectMode { kReplace = 0, kAdd = 1, kRemove = 2, kWithin = 3 };

// Whether a selection takes breakpoints or the whole partials it touches.
enum class KoSelectWhole { kPoints, kPartials };

// The breakpoints in both a and b.
Ko_ParSelection KoSelectionIntersection(const Ko_ParSelection& a, const Ko_ParSelection& b);

// Breakpoints with t0 <= time < t1 and f0 <= frequency < f1; either pair
// may be infinite.
struct KoSelectBox {
    float t0 = 0, t1 = 0;  // seconds
    float f0 = 0, f1 = 0;  // Hz
};

// Applies a box to the selection of every partial: in replace mode every
// selection is cleared first; each run of breakpoints inside the box (and,
// for which `inside(time, frequency)` holds) is added (replace, add) or
// removed (remove), or only the selected ones inside are kept (within). With
// kPartials a partial with any breakpoint inside counts entirely. Then the set's hasSelection, selMinTime and
// selMaxTime describe the result. `changed(partial)` is called for each
// partial whose selection may have changed. Nothing happens for an empty set
// or points without amplitudes.
template <typename Inside, typename Changed>
void KoSelectPointsWhere(Ko_ParSet& set, const KoSelectBox& box, KoSelectMode mode, KoSelectWhole whole,
                         Inside inside, Changed changed);

// The same without a further test or a report of the changed partials.
void KoSelectPointsIn(Ko_ParSet& set, const KoSelectBox& box, KoSelectMode mode, KoSelectWhole whole);

namespace KoSelectDetail {

// The partial's point runs inside the box, as half-open index ranges.
template <typename Inside, typename Visit>
void ForEachInsideRun(const Ko_Par& partial, const KoSelectBox& box, Inside& inside, Visit visit)
{
    const int32_t n = partial.PointCount();
    int32_t i = 0;
    partial.FindElemIndex(box.t0, kParTime, &i);
    int32_t runStart = -1;
    for (; i < n; ++i) {
        const float* row = partial.Row(i);
        if (!(row[kParTime] < box.t1))
            break;
        const bool in = box.f0 <= row[kParFrequency] && row[kParFrequency] < box.f1
                        && inside(row[kParTime], row[kParFrequency]);
        if (in && runStart < 0) {
            runStart = i;
        } else if (!in && runStart >= 0) {
            visit(runStart, i);
            runStart = -1;
        }
    }
    if (runStart >= 0)
        visit(runStart, i);
}

}

template <typename Inside, typename Changed>
void KoSelectPointsWhere(Ko_ParSet& set, const KoSelectBox& box, KoSelectMode mode, KoSelectWhole whole,
                         Inside inside, Changed changed)
{
    const int32_t count = set.PartialCount();
    if (count == 0 || set.Partial(0)->dataTypeCount < 3)
        return;
    const bool wholePartials = whole == KoSelectWhole::kPartials;
    float lo = set.maxTime, hi = set.minTime;
    int32_t selected = 0;
    smLocker locker(set.accessLock);
    for (int32_t p = 0; p < count; ++p) {
        if (p + kKoPrefetchAhead < count)
            __builtin_prefetch(set.Partial(p + kKoPrefetchAhead));
        Ko_Par& partial = *set.Partial(p);
        const bool overlaps = partial.endTime >= box.t0 && partial.startTime < box.t1 && partial.maxFreq >= box.f0
                              && partial.minFreq < box.f1;
        if (mode == KoSelectMode::kWithin && partial.HasSelection()) {
            Ko_ParSelection found;
            if (overlaps) {
                KoSelectDetail::ForEachInsideRun(partial, box, inside, [&](int32_t first, int32_t end) {
                    found.emplace_hint(found.end(), uint32_t(first), uint32_t(end));
                });
            }
            if (wholePartials && !found.empty()) {
                found.clear();
                found.AddRange(0, uint32_t(partial.PointCount()));
            }
            Ko_ParSelection kept = KoSelectionIntersection(partial.selection, found);
            if (kept != partial.selection) {
                changed(partial);
                KoSelectionBackup::Clear(p, partial);
                partial.selection = std::move(kept);
            }
        }
        if (mode == KoSelectMode::kReplace && partial.HasSelection()) {
            changed(partial);
            KoSelectionBackup::Clear(p, partial);
        }
        // Bounds inclusive below, as the breakpoint test is.
        if (mode != KoSelectMode::kWithin && overlaps) {
            bool any = false;
            KoSelectDetail::ForEachInsideRun(partial, box, inside, [&](int32_t first, int32_t end) {
                any = true;
                if (wholePartials)
                    return;
                KoSelectionBackup::Keep(p, partial);
                if (mode == KoSelectMode::kRemove)
                    partial.selection.erase_range(uint32_t(first), uint32_t(end));
                else
                    partial.selection.AddRange(uint32_t(first), uint32_t(end));
            });
            if (any) {
                changed(partial);
                if (wholePartials && mode == KoSelectMode::kRemove) {
                    KoSelectionBackup::Clear(p, partial);
                } else if (wholePartials) {
                    KoSelectionBackup::Keep(p, partial);
                    partial.selection.AddRange(0, uint32_t(partial.PointCount()));
                }
            }
        }
        if (partial.HasSelection()) {
            float t0 = lo, t1 = hi;
            partial.GetSelectionMinMaxTime(&t0, &t1);
            lo = std::min(lo, t0);
            hi = std::max(hi, t1);
            ++selected;
        }
        KoEditProgress::Advance();
    }
    set.hasSelection = selected > 0;
    set.selMinTime = lo;
    set.selMaxTime = hi;
}
