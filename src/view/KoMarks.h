#pragma once

#include "view/KoRaster.h"

// The marks the view shows over its picture of the partials: the rubber band
// (the picture inverted), the playback marker (dashed) and the playback
// wiper (solid), in client pixels. The window system cannot invert what is
// on screen, so the marks are composed with the cached picture at every
// paint; the picture itself never holds them, and a mark moves by showing
// the picture again where it was.
struct KoMarks {
    KoPixelRect band;      // empty when no band is drawn
    int markerX = -1;      // column of the marker; -1 when it is not shown
    int markerPhase = 0;   // virtual row of client row 0, mod the dash period
    int wiperX = -1;       // column of the wiper; -1 when it is not shown
};

// The marker's dashes: on for 6 pixels, off for 2, counted in virtual rows so
// they stay attached to the canvas when the view scrolls.
constexpr int kKoMarkerDashPeriod = 8;
constexpr int kKoMarkerDashOn = 6;

// Black over light pixels, white over dark ones: a line in this colour shows
// over the partials whatever their grey, inside the band as outside.
KoColour KoContrastColour(KoColour under);

// The pixels of `box` (client pixels, clipped to the picture) as shown:
// the picture, inverted inside the band, with the marker and the wiper in
// the colour that contrasts with what they cross. `out` is sized to the
// clipped box, its (0, 0) at the box's top-left corner; returns that box.
// With an underlay (a picture of the same size, the spectrogram), the
// picture is multiplied with it first: the partials' white ground shows the
// underlay and the lines darken it.
KoPixelRect KoComposeMarks(const KoPixelBuffer& picture, const KoPixelRect& box, const KoMarks& marks,
                           KoPixelBuffer& out, const KoPixelBuffer* underlay = nullptr);
