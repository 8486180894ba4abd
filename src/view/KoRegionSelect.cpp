/*
 * Converts modifier keys to a selection mode, tests pixels against a lasso, applies a time and
 * frequency region to a partial set's selection, and builds the region tools' rubber band;
 * KoSelectPointsWhere does the selecting, given bounds, a pixel test and a collector of changed
 * partials.
 */
#include "view/KoRegionSelect.h"

#include "model/Ko_ParSet.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <algorithm>

// Shift wins over command: both held give kAdd, command alone kRemove, neither kReplace.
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
    // j trails i by one, starting at the last point, so the closing edge back to the first point
    // is tested too; with no points the loop never runs and nothing is inside.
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

KoDataBox KoSelectPointsIntersecting(Ko_ParSet& set, const KoViewScale& scale, const KoRegion& region,
                                     KoSelectMode mode, bool wholePartials)
{
    KoDataBox changed;
    const KoPolygon* polygon = region.polygon;
    KoSelectPointsWhere(
        set, {region.t0, region.t1, region.f0, region.f1}, mode,
        wholePartials ? KoSelectWhole::kPartials : KoSelectWhole::kPoints,
        [&](float time, float frequency) {
            // Without a polygon every breakpoint in the rectangle passes; with one, its time and
            // frequency become virtual pixels at this scale before the test.
            return !polygon || polygon->Contains(scale.VirtualXOfTime(time), scale.VirtualYOfFreq(frequency));
        },
        [&](const Ko_Par& partial) { changed.Add(partial); });
    return changed;
}

KoPixelRect KoBandRect(int tool, int x, int y, int& ax, int& ay, int clientWidth, int clientHeight)
{
    // Example: time tool, anchor (50, 30), point (20, 80), clientHeight 400 give {20, 0, 50, 400}
    // and leave the anchor at (50, 400).
    if (tool == KoToolModel::kTimeSelectTool) {
        y = 0;
        ay = clientHeight;
    } else if (tool == KoToolModel::kFreqSelectTool) {
        x = clientWidth;
        ax = 0;
    }
    return {std::min(x, ax), std::min(y, ay), std::max(x, ax), std::max(y, ay)};
}
