/*
 * Composes the view's marks over a cached picture of the partials into a separate output buffer,
 * so the picture itself is never altered. KoComposeMarks copies the clipped region, or multiplies
 * it with an underlay, then XOR-inverts the rubber band. It then paints the dashed marker and the
 * solid wiper through ContrastColumn, each pixel taking the contrast colour of what is already
 * there. The band is inverted before the columns are drawn, so a column crossing the band
 * contrasts with the inverted pixels.
 */
#include "view/KoMarks.h"

#include "view/KoSonogramPicture.h"

#include <algorithm>

namespace {

constexpr KoColour kBlack = KoRGB(0, 0, 0);

// Draws a vertical line in column x of `out` (whose origin is at `box`'s
// corner), rows where `on(row)` holds.
template <typename On>
void ContrastColumn(KoPixelBuffer& out, const KoPixelRect& box, int x, On on)
{
    // A column outside the box draws nothing, so a negative column such as -1 falls left of any
    // box whose left edge is 0 or more.
    if (x < box.left || x >= box.right)
        return;
    const int column = x - box.left;
    for (int row = 0; row < out.Height(); ++row) {
        if (on(row + box.top)) {
            KoColour& pixel = out.Row(row)[column];
            pixel = KoContrastColour(pixel);
        }
    }
}

}

KoColour KoContrastColour(KoColour under)
{
    // Integer luma with weights of 299, 587 and 114 per thousand. Mid grey (128, 128, 128) gives
    // 128, which is not below 128, so black; (100, 100, 100) gives 100 and so white.
    const int luminance = (299 * KoRed(under) + 587 * KoGreen(under) + 114 * KoBlue(under)) / 1000;
    return luminance < 128 ? kKoWhite : kBlack;
}

KoPixelRect KoComposeMarks(const KoPixelBuffer& picture, const KoPixelRect& box, const KoMarks& marks,
                           KoPixelBuffer& out, const KoPixelBuffer* underlay)
{
    const KoPixelRect r = box.Intersect(picture.Bounds());
    if (r.Empty()) {
        out.Resize(0, 0);
        return r;
    }
    if (out.Width() != r.Width() || out.Height() != r.Height())
        out.Resize(r.Width(), r.Height());
    // The underlay is used only when its bounds match the picture's; otherwise the picture is
    // copied unchanged.
    if (underlay && underlay->Bounds() == picture.Bounds()) {
        for (int y = r.top; y < r.bottom; ++y) {
            const KoColour* over = picture.Row(y);
            const KoColour* under = underlay->Row(y);
            // Offset back by r.left so the loop can index `to` with the same absolute x as the
            // picture rows.
            KoColour* to = out.Row(y - r.top) - r.left;
            for (int x = r.left; x < r.right; ++x)
                to[x] = over[x] == kKoWhite ? under[x] : KoMultiplyColour(over[x], under[x]);
        }
    } else {
        for (int y = r.top; y < r.bottom; ++y)
            std::copy(picture.Row(y) + r.left, picture.Row(y) + r.right, out.Row(y - r.top));
    }

    // The band is clipped to the composed box; XOR with white flips every colour channel,
    // inverting the pixel.
    const KoPixelRect band = marks.band.Intersect(r);
    for (int y = band.top; y < band.bottom; ++y) {
        KoColour* row = out.Row(y - r.top);
        for (int x = band.left; x < band.right; ++x)
            row[x - r.left] ^= kKoWhite;
    }
    ContrastColumn(out, r, marks.markerX, [&](int y) {
        // The double modulo keeps the phase in [0, period) even when y + markerPhase is negative:
        // -3 gives 5, which is below 6 and so on.
        const int phase = ((y + marks.markerPhase) % kKoMarkerDashPeriod + kKoMarkerDashPeriod) % kKoMarkerDashPeriod;
        return phase < kKoMarkerDashOn;
    });
    ContrastColumn(out, r, marks.wiperX, [](int) { return true; });
    return r;
}
