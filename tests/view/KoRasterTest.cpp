/*
 * These tests check the pixel buffer and its painter by drawing into a small KoPixelBuffer and
 * reading pixels back, often as a text picture. Each drawing test resizes a buffer and wraps it in
 * a KoRasterPainter whose rectangle limits where it may paint. The tests rely on a freshly resized
 * buffer reading as kKoWhite everywhere. Further tests cover clipping against random lines, huge
 * coordinates, Shift and CopyInverted.
 */
#include "view/KoRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// Any colour other than white works here, because PictureText turns every non-white pixel into
// '#'.
constexpr KoColour kInk = KoRGB(10, 20, 30);

// The rows of a small buffer as text: '#' for ink, '.' for white.
std::string PictureText(const KoPixelBuffer& buffer, const KoPixelRect& r)
{
    std::string text;
    // The rectangle is half-open, so bottom and right are one past the last row and column drawn.
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            text += buffer.Pixel(x, y) == kKoWhite ? '.' : '#';
        text += '\n';
    }
    return text;
}

TEST(KoRaster, LinesAreThreePixelsWideCentredOnTheirPath)
{
    KoPixelBuffer buffer;
    buffer.Resize(12, 9);
    KoRasterPainter painter(buffer, buffer.Bounds());
    painter.ThickLine(2, 2, 8, 2, kInk);  // horizontal
    painter.ThickLine(5, 5, 5, 7, kInk);  // vertical
    // Both lines are three pixels across and reach one pixel past each endpoint. The horizontal
    // line from x 2 to 8 covers columns 1 to 9, and the vertical one from y 5 to 7 covers rows 4
    // to 8.
    EXPECT_EQ(PictureText(buffer, buffer.Bounds()),
              "............\n"
              ".#########..\n"
              ".#########..\n"
              ".#########..\n"
              "....###.....\n"
              "....###.....\n"
              "....###.....\n"
              "....###.....\n"
              "....###.....\n");
}

TEST(KoRaster, SlopedLinesFollowTheRoundedPathWithSquareEnds)
{
    KoPixelBuffer buffer;
    buffer.Resize(11, 6);
    KoRasterPainter painter(buffer, buffer.Bounds());
    painter.ThickLine(1, 1, 9, 3, kInk);  // y = 1 + (x - 1) / 4, halves rounded up
    // Each column gets three pixels centred on the rounded path, and the ends add one column. For
    // example, x = 3 gives 1.5, which rounds to 2, so column 3 is inked on rows 1 to 3.
    EXPECT_EQ(PictureText(buffer, buffer.Bounds()),
              "###........\n"
              "#######....\n"
              "###########\n"
              "...########\n"
              ".......####\n"
              "...........\n");
}

TEST(KoRaster, DotsAreFiveByFiveDiscsCentredOnThePoint)
{
    KoPixelBuffer buffer;
    buffer.Resize(7, 7);
    KoRasterPainter painter(buffer, buffer.Bounds());
    painter.Dot(3, 3, kInk);
    // A 5 x 5 square centred on the point with its four corners left white.
    EXPECT_EQ(PictureText(buffer, buffer.Bounds()),
              ".......\n"
              "..###..\n"
              ".#####.\n"
              ".#####.\n"
              ".#####.\n"
              "..###..\n"
              ".......\n");
}

// Clipping must not move a single pixel: the view redraws strips and tiles of
// its picture and puts them side by side.
TEST(KoRaster, ClippedDrawingGivesThePixelsOfTheWholeDrawing)
{
    // A fixed seed makes any failure repeat with the same lines.
    std::mt19937 random(11);
    // The range reaches far beyond the 100 x 100 buffer, so most lines enter, cross or miss it.
    std::uniform_int_distribution<int> coordinate(-300, 400);
    std::uniform_int_distribution<int> clipEdge(0, 100);
    for (int round = 0; round < 300; ++round) {
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int x1 = coordinate(random), y1 = coordinate(random);
        KoPixelBuffer whole, clipped;
        whole.Resize(100, 100);
        clipped.Resize(100, 100);
        int a = clipEdge(random), b = clipEdge(random), c = clipEdge(random), d = clipEdge(random);
        // Sorting each pair gives a valid rectangle, which is empty when the two draws are equal.
        const KoPixelRect clip{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
        KoRasterPainter(whole, whole.Bounds()).ThickLine(x0, y0, x1, y1, kInk);
        KoRasterPainter(clipped, clip).ThickLine(x0, y0, x1, y1, kInk);
        // The remainder keeps the sign of x1, so the dot can land left of or above the buffer.
        KoRasterPainter(whole, whole.Bounds()).Dot(x1 % 100, y1 % 100, kInk);
        KoRasterPainter(clipped, clip).Dot(x1 % 100, y1 % 100, kInk);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                // Outside the clip the clipped buffer must stay untouched white, and inside it
                // must match the unclipped drawing exactly.
                ASSERT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : kKoWhite)
                    << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") at " << x << "," << y;
            }
        }
    }
}

TEST(KoRaster, HugeCoordinatesDrawOnlyTheVisiblePart)
{
    KoPixelBuffer buffer;
    buffer.Resize(50, 50);
    KoRasterPainter painter(buffer, buffer.Bounds());
    // The endpoints are about a billion pixels out, so the span between them exceeds the range of
    // a 32-bit int.
    const int far = 1 << 30;
    painter.ThickLine(-far, -far, far, far, kInk);  // the diagonal through the buffer
    painter.ThickLine(-far, 1 << 20, far, 1 << 20, kInk);  // passes far below it
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(buffer.Pixel(i, i), kInk) << i;
        if (i >= 3) {
            // Three rows above the diagonal lies outside its three-pixel band. That pixel also
            // stays white only if the second line paints nothing inside the buffer.
            EXPECT_EQ(buffer.Pixel(i, i - 3), kKoWhite) << i;
        }
    }
}

TEST(KoRaster, ShiftMovesThePictureAndKeepsTheUncoveredStrips)
{
    struct Case {
        int dx, dy;
    };
    // A shift of the full width, 9, moves nothing into view, and (0, 0) is a no-op.
    const Case cases[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, -1}, {-4, 3}, {9, 0}, {0, 0}};
    for (const Case& c : cases) {
        KoPixelBuffer buffer;
        buffer.Resize(9, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                buffer.Row(y)[x] = KoColour(100 * y + x);
        buffer.Shift(c.dx, c.dy);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                const int fromX = x - c.dx, fromY = y - c.dy;
                // Pixels with no source keep their old value, and the test expects a whole-width
                // shift to change nothing.
                const bool moved = std::abs(c.dx) < 9 && fromX >= 0 && fromX < 9 && fromY >= 0 && fromY < 7;
                const KoColour expected = moved ? KoColour(100 * fromY + fromX) : KoColour(100 * y + x);
                ASSERT_EQ(buffer.Pixel(x, y), expected) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
    }
}

TEST(KoRaster, InvertedCopyIsClippedToThePicture)
{
    KoPixelBuffer buffer, inverted;
    buffer.Resize(4, 4);
    buffer.Fill({0, 0, 2, 4}, KoRGB(240, 100, 0));
    // The rectangle is clipped to the 4 x 4 picture, so it becomes columns 1 to 3 and rows 2 to 3.
    buffer.CopyInverted({1, 2, 9, 9}, inverted);
    ASSERT_EQ(inverted.Width(), 3);
    ASSERT_EQ(inverted.Height(), 2);
    // Pixel (0, 0) of the copy is (1, 2) of the buffer, inside the filled half, and 255 minus each
    // channel gives (15, 155, 255).
    EXPECT_EQ(inverted.Pixel(0, 0), KoRGB(15, 155, 255));
    // Pixel (1, 1) of the copy is (2, 3) of the buffer, which is white and so becomes black.
    EXPECT_EQ(inverted.Pixel(1, 1), KoRGB(0, 0, 0));
    buffer.CopyInverted({5, 5, 9, 9}, inverted);
    // A rectangle wholly outside the picture yields an empty copy.
    EXPECT_EQ(inverted.Width(), 0);
}

}
