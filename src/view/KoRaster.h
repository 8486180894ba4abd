#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour as 0x00RRGGBB: the native 32-bit layout of the window system's
// image surfaces, so the view shows a buffer without converting it.
using KoColour = uint32_t;

constexpr KoColour KoRGB(int r, int g, int b)
{
    return (KoColour(r & 255) << 16) | (KoColour(g & 255) << 8) | KoColour(b & 255);
}
constexpr int KoRed(KoColour c) { return int(c >> 16) & 255; }
constexpr int KoGreen(KoColour c) { return int(c >> 8) & 255; }
constexpr int KoBlue(KoColour c) { return int(c) & 255; }

constexpr KoColour kKoWhite = KoRGB(255, 255, 255);

// A pixel rectangle, half-open: [left, right) x [top, bottom).
struct KoPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(const KoPixelRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    KoPixelRect Intersect(const KoPixelRect& r) const;
    KoPixelRect Union(const KoPixelRect& r) const;  // bounding box
    KoPixelRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const KoPixelRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
};

// A picture of Width() x Height() pixels, row after row, 4 bytes a pixel with
// no padding (the stride is 4 * Width()).
class KoPixelBuffer {
public:
    // New contents are white.
    void Resize(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    KoPixelRect Bounds() const { return {0, 0, mWidth, mHeight}; }
    KoColour* Row(int y) { return mPixels.data() + size_t(y) * size_t(mWidth); }
    const KoColour* Row(int y) const { return mPixels.data() + size_t(y) * size_t(mWidth); }
    KoColour Pixel(int x, int y) const { return Row(y)[x]; }
    KoColour* Data() { return mPixels.data(); }

    void Fill(const KoPixelRect& rect, KoColour colour);
    // Moves the whole picture by (dx, dy) pixels: what was at (x, y) goes to
    // (x + dx, y + dy). The uncovered strips keep stale pixels.
    void Shift(int dx, int dy);
    // The inverse colours of `rect` (clipped to the picture) into `out`,
    // sized to the clipped rectangle.
    void CopyInverted(const KoPixelRect& rect, KoPixelBuffer& out) const;

private:
    std::vector<KoColour> mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

// Draws into a buffer, never outside its clip rectangle.
class KoRasterPainter {
public:
    KoRasterPainter(KoPixelBuffer& buffer, const KoPixelRect& clip);

    // A 3-pixel wide line from (x0, y0) to (x1, y1), centred on the path,
    // with a 3 x 3 square at each end (the footprint of a square 3-pixel pen
    // dragged along it).
    void ThickLine(int x0, int y0, int x1, int y1, KoColour colour);
    // A filled disc in the 5 x 5 square centred on (x, y).
    void Dot(int x, int y, KoColour colour);
    void FillRect(KoPixelRect rect, KoColour colour);

private:
    void Span(int x, int y0, int y1, KoColour colour);     // column x, rows [y0, y1]
    void HSpan(int y, int x0, int x1, KoColour colour);    // row y, columns [x0, x1]

    KoPixelBuffer& mBuffer;
    KoPixelRect mClip;
};
