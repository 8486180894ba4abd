/*
 * Window-free arithmetic for the scroller: refitting a bar to a new canvas, line and page targets,
 * delta clamping, and the timing state that speeds up a held line scroll.
 */
#include "view/KoScrollLogic.h"

#include <algorithm>

namespace {

constexpr uint64_t kFullSpeedMs = 10000;     // a held scroll reaches a page per event
constexpr uint64_t kToleranceRampMs = 2500;  // the tolerated gap reaches its maximum
constexpr unsigned kFirstToleranceMs = 100;
constexpr unsigned kMaxToleranceMs = 300;

}

KoScrollBarState KoAdjustScrollBar(const KoScrollBarState& bar, int canvas, int visible, bool keepCentre)
{
    const int p = bar.position;
    int q = p;
    if (p == 0) {
        q = 0;
    } else if (p == bar.range - bar.pageSize) {
        q = canvas - visible;
    } else if (keepCentre && bar.range > 0) {
        // Example: position 100, page 200, range 1000 put the centre at ratio 0.2; on a 2000-pixel
        // canvas with 200 visible, q = 400 - 100 = 300, so the centre is again at 400.
        const float ratio = (float(p) + 0.5f * float(bar.pageSize)) / float(bar.range);
        q = int(0.5 + double(ratio) * canvas - 0.5 * visible);
    }
    q = std::clamp(q, 0, std::max(canvas - visible, 0));

    KoScrollBarState adjusted;
    adjusted.enabled = visible <= canvas;
    adjusted.position = adjusted.enabled ? q : 0;
    adjusted.thumbSize = visible;
    adjusted.range = canvas;
    adjusted.pageSize = visible;
    return adjusted;
}

int KoPageStep(const KoScrollBarState& bar)
{
    return std::max(bar.pageSize - kKoLineScrollPixels, 1);
}

int KoScrollTarget(KoScrollKind kind, int position, int step, const KoScrollBarState& bar)
{
    if (kind == KoScrollKind::kLineUp || kind == KoScrollKind::kPageUp)
        return std::max(position - step, 0);
    return std::min(position + step, bar.range - bar.pageSize);
}

int KoClampScrollDelta(int position, int delta, int maxPosition)
{
    // The sum is taken in 64 bits so a large delta cannot overflow before it is compared.
    if (int64_t(position) + delta < 0)
        return -position;
    if (int64_t(position) + delta > maxPosition)
        return maxPosition - position;
    return delta;
}

int KoLineScrollAcceleration::Step(uint64_t now, int page)
{
    int step = kKoLineScrollPixels;
    // A gap shorter than the tolerance continues the run; the run's first such event only records
    // its start and still moves 24 pixels.
    if (now - ltime < difftolerance) {
        if (stime == 0) {
            stime = now;
        } else {
            const uint64_t elapsed = now - stime;
            if (elapsed > kFullSpeedMs) {
                difftolerance = kMaxToleranceMs;
                step = page;
            } else {
                // The tolerance, 100 + 800 * elapsed / 10000 ms, reaches 300 exactly at 2.5 s; the
                // step rises linearly from 24 to the page, e.g. 5 s with a 424-pixel page gives 24
                // + 0.5 * 400 = 224.
                difftolerance = elapsed > kToleranceRampMs
                                    ? kMaxToleranceMs
                                    : unsigned(kFirstToleranceMs + 200.0 * 4 * double(elapsed) / kFullSpeedMs);
                step = int(double(elapsed) / kFullSpeedMs * (page - kKoLineScrollPixels) + kKoLineScrollPixels);
            }
        }
    } else {
        // A gap at or over the tolerance ends the run, so the next quick event starts a new one.
        stime = 0;
        difftolerance = kFirstToleranceMs;
    }
    ltime = now;
    return step;
}
