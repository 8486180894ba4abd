/*
 * Grows a box in seconds and hertz to cover the points and partials added to it, then maps it to
 * virtual pixels for a partial redraw. A partial is added through two corners built from its
 * cached start and end times and its minimum and maximum frequencies.
 */
#include "view/KoDataBox.h"

#include "model/Ko_Par.h"
#include "view/KoViewScale.h"

#include <algorithm>

void KoDataBox::AddPoint(float time, float freq)
{
    // The first point sets both corners, so the box is not stretched out to the zero defaults.
    if (empty) {
        t0 = t1 = time;
        f0 = f1 = freq;
        empty = false;
        return;
    }
    t0 = std::min(t0, time);
    t1 = std::max(t1, time);
    f0 = std::min(f0, freq);
    f1 = std::max(f1, freq);
}

void KoDataBox::Add(const Ko_Par& partial)
{
    if (partial.PointCount() == 0)
        return;
    // Since AddPoint takes the minimum and maximum on each axis on its own, these two corners
    // cover the partial's whole span.
    AddPoint(partial.startTime, partial.minFreq);
    AddPoint(partial.endTime, partial.maxFreq);
}

void KoDataBox::Add(const KoDataBox& box)
{
    if (box.empty)
        return;
    AddPoint(box.t0, box.f0);
    AddPoint(box.t1, box.f1);
}

KoPixelRect KoVirtualRectOf(const KoDataBox& box, const KoViewScale& scale, int margin)
{
    if (box.empty)
        return {};
    // Frequency grows upwards: the top edge is the highest frequency.
    return {scale.VirtualXOfTime(box.t0) - margin, scale.VirtualYOfFreq(box.f1) - margin,
            scale.VirtualXOfTime(box.t1) + margin + 1, scale.VirtualYOfFreq(box.f0) + margin + 1};
}
