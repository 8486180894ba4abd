/*
 * Finds the partial under a mouse press and applies click selection. KoHitTest lists the partials
 * in the time index slot of the press, filters them by frequency range widened by a tolerance in
 * Hz, and lets HitPartial measure pixel distances to the breakpoints and segment the view draws
 * there, following the view's draw stride. KoApplyClickSelection clears or toggles whole-partial
 * selections under the set's access lock, updates the set's selection time range, and returns the
 * data box to redraw.
 */
#include "view/KoHitTest.h"

#include "model/Ko_ParSet.h"
#include "view/KoViewScale.h"

#include <algorithm>
#include <cmath>

namespace {

struct Position {
    double x = 0;
    double y = 0;
};

double Distance(const Position& a, double x, double y)
{
    return std::hypot(a.x - x, a.y - y);
}

// Distance from (x, y) to the segment from a to b (a != b).
double SegmentDistance(const Position& a, const Position& b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A zero-length segment would divide by zero, so it measures to the point.
    if (!(length2 > 0))
        return Distance(a, x, y);
    const double along = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(a.x + along * dx - x, a.y + along * dy - y);
}

// The hit on one partial, or false.
bool HitPartial(const Ko_Par& partial, const KoViewScale& scale, int stride, float time, double x, double y,
                KoHit& hit)
{
    const int32_t n = partial.PointCount();
    int32_t i = 0;
    partial.FindElemIndex(time, kParTime, &i);
    int32_t a = 0, b = 0;
    // Before the first breakpoint only the first point is tested, and past the last only the last.
    if (i == 0) {
        a = b = 0;
    } else if (i >= n) {
        a = b = n - 1;
    } else {
        // The segment the view draws across the press.
        a = (i - 1) - ((i - 1) % stride);
        b = std::min(a + stride, n - 1);
    }
    const double height = scale.VirtualHeight();
    const auto at = [&](int32_t k) {
        const float* row = partial.Row(k);
        return Position{double(scale.mPixelsPerSecond) * (double(row[kParTime]) - scale.mMinTime),
                        height - double(scale.mPixelsPerHz) * (double(row[kParFrequency]) - scale.mMinFreq)};
    };
    const Position pa = at(a);
    // Breakpoints are tested before the segment, so a press near a point reports that point with
    // onBreakpoint set.
    if (Distance(pa, x, y) < kKoHitTolerance) {
        hit.point = a;
        hit.onBreakpoint = true;
        return true;
    }
    if (a == b)
        return false;
    const Position pb = at(b);
    if (Distance(pb, x, y) < kKoHitTolerance) {
        hit.point = b;
        hit.onBreakpoint = true;
        return true;
    }
    if (SegmentDistance(pa, pb, x, y) < kKoHitTolerance) {
        // A hit on the segment reports its left point.
        hit.point = a;
        return true;
    }
    return false;
}

}

KoHitStatus KoHitTest(const Ko_ParSet& set, const KoViewScale& scale, float time, float freq, int x, int y,
                      KoHit& hit)
{
    hit = KoHit();
    if (set.PartialCount() == 0 || set.Partial(0)->dataTypeCount < 3)
        return KoHitStatus::kNoData;
    const double slot = std::floor(double(time) * set.timeSlotsPerSecond);
    // The negated comparison also rejects a NaN time.
    if (!(slot >= 0) || slot >= double(set.timeSet.size()))
        return KoHitStatus::kOutOfRange;

    bool showPoints = false;
    const int stride = scale.GetDrawStride(set.minTimeSpan, showPoints);
    hit.pointsShown = showPoints;
    // The pixel tolerance in Hz widens the range filter so a press just above or below a partial's
    // range still tests it.
    const float tolerance = float(kKoHitTolerance) / scale.mPixelsPerHz;  // Hz
    for (const uint32_t index : set.timeSet[size_t(slot)]) {
        if (index >= uint32_t(set.PartialCount()))
            continue;
        const Ko_Par& partial = *set.Partial(int32_t(index));
        const int32_t n = partial.PointCount();
        // With a stride, a partial of stride + 1 points or fewer is skipped.
        if (n == 0 || (stride != 1 && stride >= n - 1))
            continue;
        if (freq < partial.minFreq - tolerance || freq > partial.maxFreq + tolerance)
            continue;
        // The first partial in index order that hits wins; a miss also returns kTested, leaving
        // hit.partial at its default.
        if (HitPartial(partial, scale, stride, time, x, y, hit)) {
            hit.partial = int32_t(index);
            return KoHitStatus::kTested;
        }
    }
    return KoHitStatus::kTested;
}

KoDataBox KoApplyClickSelection(Ko_ParSet& set, int32_t hit, bool grabbed, bool extend)
{
    KoDataBox changed;
    // A press on a grabbed partial does not select it.
    const bool selectHit = hit >= 0 && hit < set.PartialCount() && !grabbed;
    smLocker locker(set.accessLock);
    if (!extend) {
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            Ko_Par& partial = *set.Partial(i);
            if (partial.HasSelection()) {
                // Added before clearing, so the extent of the old selection is redrawn.
                changed.Add(partial);
                partial.selection.clear();
            }
        }
        set.hasSelection = false;
        if (selectHit) {
            Ko_Par& partial = *set.Partial(hit);
            partial.selection.AddRange(0, uint32_t(partial.PointCount()));
            changed.Add(partial);
            set.hasSelection = partial.HasSelection();
            set.selMinTime = partial.startTime;
            set.selMaxTime = partial.endTime;
        } else {
            // An empty range: nothing is selected.
            set.selMinTime = set.maxTime;
            set.selMaxTime = set.minTime;
        }
        return changed;
    }
    if (!selectHit)
        return changed;
    Ko_Par& toggled = *set.Partial(hit);
    if (toggled.HasSelection())
        toggled.selection.clear();
    else
        toggled.selection.AddRange(0, uint32_t(toggled.PointCount()));
    changed.Add(toggled);
    // Starts inverted so the first selected partial sets both ends; with none selected the range
    // stays empty.
    float lo = set.maxTime, hi = set.minTime;
    bool any = false;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        if (!partial.HasSelection())
            continue;
        float t0 = lo, t1 = hi;
        partial.GetSelectionMinMaxTime(&t0, &t1);
        lo = std::min(lo, t0);
        hi = std::max(hi, t1);
        any = true;
    }
    set.hasSelection = any;
    set.selMinTime = lo;
    set.selMaxTime = hi;
    return changed;
}
