#pragma once

#include "view/KoRaster.h"

class Ko_Par;
class KoViewScale;

// A box in data coordinates (seconds, Hz) that grows to cover what is added
// to it: the part of the canvas an edit or a selection change touched, so
// that only that part is drawn again. Empty until something is added.
struct KoDataBox {
    float t0 = 0, t1 = 0;  // seconds
    float f0 = 0, f1 = 0;  // Hz
    bool empty = true;

    void AddPoint(float time, float freq);
    // The partial's cached time span and frequency range.
    void Add(const Ko_Par& partial);
    void Add(const KoDataBox& box);
};

// The virtual pixels the box's partials can cover: their lines and dots
// reach `margin` pixels beyond the points. Empty for an empty box.
KoPixelRect KoVirtualRectOf(const KoDataBox& box, const KoViewScale& scale, int margin);
