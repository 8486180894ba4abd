#include "view/KoRegionSelect.h"

#include "model/Ko_ParSet.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <algorithm>
#include <cstdlib>

KoSelectMode KoSelectModeOf(bool shift, bool command)
{
    if (shift)
        return KoSelectMode::kAdd;
    return command ? KoSelectMode::kRemove : KoSelectMode::kReplace;
}

bool KoPolygon::Contains(int x, int y) const
{
    bool inside = false;
    const size_t n = points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const KoPixelPoint& a = points[i];
        const KoPixelPoint& b = points[j];
        // Each edge counts for the rows from its lower end up to, not
        // including, its upper end, so a vertex shared by two edges counts once.
        if ((a.y > y) != (b.y > y)) {
            const double crossX = a.x + double(y - a.y) * double(b.x - a.x) / double(b.y - a.y);
            if (x < crossX)
                inside = !inside;
        }
    }
    return inside;
}

KoPixelRect KoPolygon::Bounds() const
{
    KoPixelRect r;
    for (const KoPixelPoint& p : points)
        r = r.Union({p.x, p.y, p.x + 1, p.y + 1});
    return r;
}

namespace {

// The partial's point runs inside the region, as half-open index ranges.
template <typename Visit>
void ForEachInsideRun(const Ko_Par& partial, const KoViewScale& scale, const KoRegion& region, Visit visit)
{
    const int32_t n = partial.PointCount();
    int32_t i = 0;
    partial.FindElemIndex(region.t0, kParTime, &i);
    int32_t runStart = -1;
    for (; i < n; ++i) {
        const float* row = partial.Row(i);
        if (!(row[kParTime] < region.t1))
            break;
        bool inside = region.f0 <= row[kParFrequency] && row[kParFrequency] < region.f1;
        if (inside && region.polygon)
            inside = region.polygon->Contains(scale.VirtualXOfTime(row[kParTime]),
                                              scale.VirtualYOfFreq(row[kParFrequency]));
        if (inside && runStart < 0) {
            runStart = i;
        } else if (!inside && runStart >= 0) {
            visit(runStart, i);
            runStart = -1;
        }
    }
    if (runStart >= 0)
        visit(runStart, i);
}

}

KoDataBox KoSelectPointsIntersecting(Ko_ParSet& set, const KoViewScale& scale, const KoRegion& region,
                                     KoSelectMode mode, bool wholePartials)
{
    KoDataBox changed;
    const int32_t count = set.PartialCount();
    if (count == 0 || set.Partial(0)->dataTypeCount < 3)
        return changed;
    // Each partial is a separate allocation: fetch a few ahead, or every
    // one of them is a cache miss in turn.
    constexpr int32_t kAhead = 16;
    float lo = set.maxTime, hi = set.minTime;
    int32_t selected = 0;
    smLocker locker(set.accessLock);
    for (int32_t p = 0; p < count; ++p) {
        if (p + kAhead < count)
            __builtin_prefetch(set.Partial(p + kAhead));
        Ko_Par& partial = *set.Partial(p);
        if (mode == KoSelectMode::kReplace && partial.HasSelection()) {
            changed.Add(partial);
            partial.selection.clear();
        }
        // Bounds inclusive below, as the breakpoint test is.
        if (partial.endTime >= region.t0 && partial.startTime < region.t1 && partial.maxFreq >= region.f0
            && partial.minFreq < region.f1) {
            bool any = false;
            ForEachInsideRun(partial, scale, region, [&](int32_t first, int32_t end) {
                any = true;
                if (wholePartials)
                    return;
                if (mode == KoSelectMode::kRemove)
                    partial.selection.erase_range(uint32_t(first), uint32_t(end));
                else
                    partial.selection.AddRange(uint32_t(first), uint32_t(end));
            });
            if (any) {
                changed.Add(partial);
                if (wholePartials && mode == KoSelectMode::kRemove)
                    partial.selection.clear();
                else if (wholePartials)
                    partial.selection.AddRange(0, uint32_t(partial.PointCount()));
            }
        }
        if (partial.HasSelection()) {
            float t0 = lo, t1 = hi;
            partial.GetSelectionMinMaxTime(&t0, &t1);
            lo = std::min(lo, t0);
            hi = std::max(hi, t1);
            ++selected;
        }
    }
    set.hasSelection = selected > 0;
    set.selMinTime = lo;
    set.selMaxTime = hi;
    return changed;
}

KoPixelRect KoBandRect(int tool, int x, int y, int& ax, int& ay, int clientWidth, int clientHeight)
{
    if (tool == KoToolModel::kTimeSelectTool) {
        y = 0;
        ay = clientHeight;
    } else if (tool == KoToolModel::kFreqSelectTool) {
        x = clientWidth;
        ax = 0;
    }
    return {std::min(x, ax), std::min(y, ay), std::max(x, ax), std::max(y, ay)};
}
