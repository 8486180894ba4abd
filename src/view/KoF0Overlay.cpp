/*
 * Draws the fundamental-frequency track into a buffer for one client rectangle of a scrolled view.
 * The box's horizontal extent, with a margin, becomes a range of frames, each frame maps to buffer
 * pixels by removing the scroll and box origin, and consecutive voiced frames are joined by thick
 * lines.
 */
#include "view/KoF0Overlay.h"

#include "harmonics/KoF0Track.h"
#include "view/KoViewScale.h"

#include <algorithm>
#include <cmath>

void KoDrawF0Track(const KoF0Track& track, const KoViewScale& scale, int scrollX, int scrollY,
                   const KoPixelRect& box, KoPixelBuffer& out)
{
    if (track.Empty() || out.Width() == 0 || out.Height() == 0)
        return;
    // The frames from the one before the box's left edge to the one after
    // its right edge, so lines entering the box from outside are drawn.
    const double firstTime = scale.TimeOfVirtualX(scrollX + box.left - 2);
    const double lastTime = scale.TimeOfVirtualX(scrollX + box.right + 2);
    const double frames = double(track.frames.size());
    const size_t first = size_t(std::clamp(std::floor(firstTime / track.hop), 0.0, frames));
    // Two extra frames past the ceiling keep the segment leaving the box on the right; both ends
    // clamp to the frame count.
    const size_t end = size_t(std::clamp(std::ceil(lastTime / track.hop) + 2, 0.0, frames));
    KoRasterPainter painter(out, {0, 0, out.Width(), out.Height()});
    const auto pixelOf = [&](size_t k, int& x, int& y) {
        x = scale.VirtualXOfTime(track.TimeOf(k)) - scrollX - box.left;
        y = scale.VirtualYOfFreq(track.frames[k].hz) - scrollY - box.top;
    };
    // k + 1 < end keeps both frames of each segment inside the range.
    for (size_t k = first; k + 1 < end; ++k) {
        if (!track.frames[k].voiced() || !track.frames[k + 1].voiced())
            continue;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        pixelOf(k, x0, y0);
        pixelOf(k + 1, x1, y1);
        painter.ThickLine(x0, y0, x1, y1, kKoF0Colour);
    }
}
