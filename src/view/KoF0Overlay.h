#pragma once

#include "view/KoRaster.h"

class KoViewScale;
struct KoF0Track;

// The fundamental frequency track's own colour over the grey and red partials.
constexpr KoColour kKoF0Colour = KoRGB(0, 150, 60);

// Draws the voiced stretches of `track` as 3-pixel lines between
// consecutive voiced frames into `out`, whose pixel (0, 0) is client pixel
// (box.left, box.top) of a window scrolled to virtual (scrollX, scrollY).
// Unvoiced frames break the line.
void KoDrawF0Track(const KoF0Track& track, const KoViewScale& scale, int scrollX, int scrollY,
                   const KoPixelRect& box, KoPixelBuffer& out);
