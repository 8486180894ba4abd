/*
 * Implements the rectangle arithmetic, the pixel buffer and the software painter the view draws
 * with. Rectangles are half-open, excluding right and bottom, and Intersect can yield an inverted
 * rectangle that callers test with Empty. KoPixelBuffer stores rows of colours, white after every
 * Resize, and can shift its content in place for scrolling. KoRasterPainter clips every primitive
 * to a rectangle fixed at construction, and builds its thick lines and dots out of clipped
 * vertical and horizontal spans.
 */
#include "view/KoRaster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

KoPixelRect KoPixelRect::Intersect(const KoPixelRect& r) const
{
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
}

KoPixelRect KoPixelRect::Union(const KoPixelRect& r) const
{
    // An empty side is ignored, so a union started from an empty rectangle is just the other
    // rectangle.
    if (Empty())
        return r;
    if (r.Empty())
        return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
}

void KoPixelBuffer::Resize(int width, int height)
{
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // Every resize discards the old content and leaves the buffer white.
    mPixels.assign(size_t(mWidth) * size_t(mHeight), kKoWhite);
}

void KoPixelBuffer::Fill(const KoPixelRect& rect, KoColour colour)
{
    const KoPixelRect r = rect.Intersect(Bounds());
    if (r.Empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(Row(y) + r.left, Row(y) + r.right, colour);
}

void KoPixelBuffer::Shift(int dx, int dy)
{
    // An offset of the full width or height or more moves nothing; the caller then has to redraw
    // everything.
    if (std::abs(dx) >= mWidth || std::abs(dy) >= mHeight || (dx == 0 && dy == 0))
        return;
    // Each row copies only the overlapping width. With width 100 and dx -10, source columns 10..99
    // go to 0..89, and columns 90..99 keep their old pixels for the caller to redraw.
    const int width = mWidth - std::abs(dx);
    const int fromX = dx < 0 ? -dx : 0;
    const int toX = dx > 0 ? dx : 0;
    const size_t bytes = size_t(width) * sizeof(KoColour);
    // Walk the rows so that no source row is overwritten before it is read.
    if (dy > 0) {
        // A dy above 0 moves content down, so rows are walked bottom-up.
        for (int y = mHeight - 1; y >= dy; --y)
            std::memmove(Row(y) + toX, Row(y - dy) + fromX, bytes);
    } else {
        // A dy of 0 or less walks top-down; at dy 0 the source and destination share one row, an
        // overlap memmove allows.
        for (int y = 0; y < mHeight + dy; ++y)
            std::memmove(Row(y) + toX, Row(y - dy) + fromX, bytes);
    }
}

void KoPixelBuffer::CopyInverted(const KoPixelRect& rect, KoPixelBuffer& out) const
{
    const KoPixelRect r = rect.Intersect(Bounds());
    if (r.Empty()) {
        out.Resize(0, 0);
        return;
    }
    out.Resize(r.Width(), r.Height());
    for (int y = r.top; y < r.bottom; ++y) {
        const KoColour* from = Row(y) + r.left;
        KoColour* to = out.Row(y - r.top);
        for (int x = 0; x < r.Width(); ++x)
            to[x] = ~from[x] & 0xFFFFFFu;
    }
}

// The clip is cut to the buffer once, so the primitives below never write outside the buffer.
KoRasterPainter::KoRasterPainter(KoPixelBuffer& buffer, const KoPixelRect& clip)
    : mBuffer(buffer), mClip(clip.Intersect(buffer.Bounds()))
{
}

void KoRasterPainter::FillRect(KoPixelRect rect, KoColour colour)
{
    rect = rect.Intersect(mClip);
    if (rect.Empty())
        return;
    for (int y = rect.top; y < rect.bottom; ++y)
        std::fill(mBuffer.Row(y) + rect.left, mBuffer.Row(y) + rect.right, colour);
}

void KoRasterPainter::Span(int x, int y0, int y1, KoColour colour)
{
    if (x < mClip.left || x >= mClip.right)
        return;
    y0 = std::max(y0, mClip.top);
    // y1 is inclusive, so the clip's exclusive bottom becomes bottom - 1.
    y1 = std::min(y1, mClip.bottom - 1);
    for (int y = y0; y <= y1; ++y)
        mBuffer.Row(y)[x] = colour;
}

void KoRasterPainter::HSpan(int y, int x0, int x1, KoColour colour)
{
    if (y < mClip.top || y >= mClip.bottom)
        return;
    x0 = std::max(x0, mClip.left);
    x1 = std::min(x1, mClip.right - 1);
    if (x0 <= x1)
        std::fill(mBuffer.Row(y) + x0, mBuffer.Row(y) + x1 + 1, colour);
}

void KoRasterPainter::ThickLine(int x0, int y0, int x1, int y1, KoColour colour)
{
    // Nothing of the line (half-width 1) reaches the clip rectangle.
    if (std::max(x0, x1) + 1 < mClip.left || std::min(x0, x1) - 1 >= mClip.right
        || std::max(y0, y1) + 1 < mClip.top || std::min(y0, y1) - 1 >= mClip.bottom)
        return;
    // 3 x 3 squares at both ends; the span walk below covers only the steps between them along the
    // major axis.
    FillRect({x0 - 1, y0 - 1, x0 + 2, y0 + 2}, colour);
    FillRect({x1 - 1, y1 - 1, x1 + 2, y1 + 2}, colour);

    // Walk the major axis over the part inside the clip rectangle only; the
    // minor coordinate at step s from the start is round(s * minor / major),
    // kept exactly as quotient q and remainder r of (2 s minor + major) / 2
    // major, so that any clip gives the pixels of the unclipped line.
    const bool xMajor = std::abs(int64_t(x1) - x0) >= std::abs(int64_t(y1) - y0);
    int a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;  // major axis
    int b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;  // minor axis
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t major = int64_t(a1) - a0;
    if (major == 0)
        return;  // a point: the end squares drew it
    const int64_t minor = int64_t(b1) - b0;
    const int clipLow = xMajor ? mClip.left : mClip.top;
    const int clipHigh = (xMajor ? mClip.right : mClip.bottom) - 1;
    const int first = std::max(a0, clipLow);
    const int last = std::min(a1, clipHigh);
    if (first > last)
        return;

    const int64_t denominator = 2 * major;
    // Starts at step s = first - a0. For (0, 0) to (10, 3) clipped at x 4, this is 2*4*3 + 10 = 34
    // over 20, giving b = 1 = round(1.2). 128-bit arithmetic is used because the product can
    // exceed 64 bits near the int limits.
    const __int128 numerator = __int128(2) * (int64_t(first) - a0) * minor + major;
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    // Division truncates toward zero, and a falling line can give a negative numerator; this turns
    // it into floor division with 0 <= r < denominator.
    if (r < 0) {
        r += denominator;
        --q;
    }
    int64_t quotient = int64_t(q);
    int64_t remainder = int64_t(r);
    const int64_t step = 2 * minor;
    for (int a = first; a <= last; ++a) {
        const int b = int(b0 + quotient);
        // Three pixels across the minor axis give the line its 3-pixel width.
        if (xMajor)
            Span(a, b - 1, b + 1, colour);
        else
            HSpan(a, b - 1, b + 1, colour);
        // Since |2 minor| <= denominator, one correction in either direction keeps the remainder
        // in [0, denominator).
        remainder += step;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++quotient;
        } else if (remainder < 0) {
            remainder += denominator;
            --quotient;
        }
    }
}

void KoRasterPainter::Dot(int x, int y, KoColour colour)
{
    // Rows of the 5 x 5 disc: the corners stay clear.
    HSpan(y - 2, x - 1, x + 1, colour);
    // The middle three rows are 5 wide and the outer two are 3 wide: 21 pixels in all.
    for (int row = y - 1; row <= y + 1; ++row)
        HSpan(row, x - 2, x + 2, colour);
    HSpan(y + 2, x - 1, x + 1, colour);
}
