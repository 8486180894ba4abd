/*
 * Holds the arithmetic behind the view's drags, working on plain numbers and one partial's rows.
 * It computes the auto-scroll step for each axis on its own and the stretch and transpose factors,
 * where 0 tells the caller to skip the step. It re-sorts a moved breakpoint by rotating rows and
 * their selection flags, and maps the scrub tool's time and pitch.
 */
#include "view/KoDragLogic.h"

#include "model/Ko_Par.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Extent 400, mouse 430, scroll 100 and canvas 1000 give d = 30, which is within the maximum of
// 600. A mouse at -20 with scroll 10 gives -20, which is clamped to -10.
int AxisStep(int mouse, int scroll, int extent, int canvas)
{
    int d = 0;
    if (mouse < 0)
        d = mouse;
    else if (mouse > extent)
        d = mouse - extent;
    // A canvas smaller than the view gives a maximum of 0, so the scroll position never goes
    // positive.
    const int maximum = std::max(canvas - extent, 0);
    if (scroll + d < 0)
        d = -scroll;
    else if (scroll + d > maximum)
        d = maximum - scroll;
    return d;
}

float PositiveOrZero(float factor)
{
    // NaN and infinity fail isfinite. Callers treat the 0 result as "skip this step".
    return std::isfinite(factor) && factor > 0 ? factor : 0;
}

}

KoScrollStep KoAutoScroll(int x, int y, int scrollX, int scrollY, int width, int height, int virtualWidth,
                          int virtualHeight)
{
    return {AxisStep(x, scrollX, width, virtualWidth), AxisStep(y, scrollY, height, virtualHeight)};
}

float KoStretchFactor(float previousTime, float time, float selectionStart, float minDistance)
{
    const float w = std::fabs(previousTime - selectionStart);
    // Written with ! so that a NaN distance also returns 0.
    if (!(w >= minDistance))
        return 0;
    // With the selection starting at 1 s and a step from 3 s to 3.5 s, w = 2 and the factor is 2.5
    // / 2 = 1.25.
    return PositiveOrZero((w + (time - previousTime)) / w);
}

float KoTransposeRatio(float previousFreq, float freq)
{
    if (!(previousFreq > 0) || !(freq > 0))
        return 0;
    return PositiveOrZero(freq / previousFreq);
}

int32_t KoResortPoint(Ko_Par& partial, int32_t moved)
{
    const int32_t n = partial.PointCount();
    if (moved < 0 || moved >= n)
        return moved;
    const float t = partial.Time(moved);
    int32_t i = 0;
    // The scan stops at the first other breakpoint at or after t. At the moved row itself, it
    // stops only if that row is already before its successor.
    for (; i < n; ++i) {
        if (i == moved) {
            if (i == n - 1 || t < partial.Time(i + 1))
                break;
        } else if (partial.Time(i) >= t) {
            break;
        }
    }
    // Moving later, taking the row out shifts the target left by one. Times [0,1,5,2,3] with moved
    // = 2 end the scan at 5, which becomes 4, giving [0,1,2,3,5]. Times [0,1,2,3,0.5] with moved =
    // 4 stop at 1 with no decrement.
    if (i > moved)
        --i;
    if (i == moved)
        return moved;

    // Rotate the rows [lo, hi] by one place, the moved one to i.
    const int32_t lo = std::min(i, moved), hi = std::max(i, moved);
    const int32_t width = partial.dataTypeCount;
    std::vector<float> row(partial.Row(moved), partial.Row(moved) + width);
    // The selection flags of the rows that move are captured so they can move with the rows.
    std::vector<bool> selected(size_t(hi - lo + 1));
    for (int32_t k = lo; k <= hi; ++k)
        selected[size_t(k - lo)] = partial.selection.contains(uint32_t(k));
    // hi - lo rows shift by one place over an overlapping range, so memmove is needed rather than
    // memcpy.
    const size_t bytes = size_t(hi - lo) * size_t(width) * sizeof(float);
    if (i < moved) {
        std::memmove(partial.Row(i + 1), partial.Row(i), bytes);
        std::rotate(selected.rbegin(), selected.rbegin() + 1, selected.rend());
    } else {
        std::memmove(partial.Row(moved), partial.Row(moved + 1), bytes);
        std::rotate(selected.begin(), selected.begin() + 1, selected.end());
    }
    std::memcpy(partial.Row(i), row.data(), size_t(width) * sizeof(float));
    // The range's flags are erased and then added back in the rotated order; an empty selection
    // needs no rewrite.
    if (!partial.selection.empty()) {
        partial.selection.erase_range(uint32_t(lo), uint32_t(hi) + 1);
        for (int32_t k = lo; k <= hi; ++k) {
            if (selected[size_t(k - lo)])
                partial.selection.AddRange(uint32_t(k), uint32_t(k) + 1);
        }
    }
    return i;
}

float KoScrubTime(float time, float minTime, float maxTime)
{
    // The max keeps clamp's low ≤ high precondition when maxTime is below minTime.
    return std::clamp(time, minTime, std::max(minTime, maxTime));
}

float KoScrubPitch(int y, int height)
{
    if (height <= 0)
        return 1;
    // y = 0 gives exp2(2) = 4, y = height / 2 gives 1, and y = height gives 0.25. Rows outside the
    // view are clamped to that range.
    const float factor = std::exp2(4.0f * float(height - y) / float(height) - 2.0f);
    return std::clamp(factor, kKoMinScrubPitch, kKoMaxScrubPitch);
}
