#pragma once

#include "sonogram/KoSonogramCache.h"
#include "sonogram/KoSonogramSettings.h"
#include "view/KoRaster.h"
#include "view/KoViewScale.h"

#include <array>
#include <cstdint>

// The spectrogram beneath the partials: the colours of its levels and its
// drawing on a view's own time and frequency mapping. No wx: the view and
// korvo-cli draw with it alike.

// A light colour map, white at and below the floor through pale blue and
// violet to a light orange at the ceiling. Its darkest colour stays light
// (luminance above 170) and none is grey, so the partials' black-to-grey
// lines and red selections, multiplied over it, stay readable.
class KoSonogramPalette {
public:
    explicit KoSonogramPalette(const KoSonogramSettings& settings);
    KoColour operator[](uint8_t code) const { return mColours[code]; }

private:
    std::array<KoColour, 256> mColours;
};

// What a view shows beneath its partials: nothing without a cache.
struct KoShownSpectrogram {
    KoSonogramCache* cache = nullptr;  // not owned
    KoSonogramSettings settings;
};

// The view's pixel columns as a column grid: virtual column x stands for the
// time of virtual x (KoViewScale::TimeOfVirtualX).
KoColumnGrid KoViewColumnGrid(const KoViewScale& scale);

// Draws the spectrogram the cache holds into `rect` of `out`, a picture of the
// client area of a view scrolled to virtual (scrollX, scrollY): pixel (x, y)
// shows the level at the time of virtual column x + scrollX and the frequency
// of virtual row y + scrollY, between the two nearest bins. Pixels whose
// columns are not computed yet, and frequencies above the sound's Nyquist
// frequency, are white.
void KoDrawSpectrogram(const KoSonogramCache& cache, const KoSonogramPalette& palette,
                       const KoViewScale& scale, int scrollX, int scrollY, const KoPixelRect& rect,
                       KoPixelBuffer& out);

// The colour `over` multiplied channel by channel with `under`: white shows
// what is under, black stays black.
inline KoColour KoMultiplyColour(KoColour over, KoColour under)
{
    const auto times = [](int a, int b) { return (a * b + 127) / 255; };
    return KoRGB(times(KoRed(over), KoRed(under)), times(KoGreen(over), KoGreen(under)),
                 times(KoBlue(over), KoBlue(under)));
}
