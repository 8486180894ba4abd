#include "view/KoMarks.h"

#include <gtest/gtest.h>

namespace {

constexpr KoColour kBlack = KoRGB(0, 0, 0);

// A white picture 40 x 24 with a black partial line in rows 10 to 12.
KoPixelBuffer MarksPicture()
{
    KoPixelBuffer picture;
    picture.Resize(40, 24);
    picture.Fill({0, 10, 40, 13}, kBlack);
    return picture;
}

TEST(KoMarksTest, TheMarksShowOverWhiteDarkAndInvertedPixels)
{
    const KoPixelBuffer picture = MarksPicture();
    KoMarks marks;
    marks.markerX = 5;
    marks.markerPhase = 3;  // client row 0 is virtual row 3 of the dash period
    marks.wiperX = 30;
    marks.band = {20, 0, 35, 24};
    KoPixelBuffer out;
    ASSERT_EQ(KoComposeMarks(picture, picture.Bounds(), marks, out), picture.Bounds());

    // The marker: 6 rows on, 2 off, counted from virtual row 0; black on
    // white, white across the black partial.
    for (int y = 0; y < 24; ++y) {
        const bool on = (y + 3) % 8 < 6;
        const bool dark = y >= 10 && y <= 12;
        EXPECT_EQ(out.Pixel(5, y), on ? (dark ? kKoWhite : kBlack) : (dark ? kBlack : kKoWhite)) << y;
    }
    // The band inverts: white becomes black, the partial white; the wiper
    // inside it contrasts with that.
    EXPECT_EQ(out.Pixel(25, 2), kBlack);
    EXPECT_EQ(out.Pixel(25, 11), kKoWhite);
    EXPECT_EQ(out.Pixel(30, 2), kKoWhite);
    EXPECT_EQ(out.Pixel(30, 11), kBlack);
    EXPECT_EQ(out.Pixel(36, 2), kKoWhite);
    // A mid grey is crossed in black, a dark red in white.
    EXPECT_EQ(KoContrastColour(KoRGB(135, 135, 135)), kBlack);
    EXPECT_EQ(KoContrastColour(KoRGB(240, 0, 0)), kKoWhite);
}

TEST(KoMarksTest, OnlyTheBoxIsComposedAndItIsClippedToThePicture)
{
    const KoPixelBuffer picture = MarksPicture();
    KoMarks marks;
    marks.markerX = 6;
    KoPixelBuffer out;
    const KoPixelRect shown = KoComposeMarks(picture, {4, 8, 60, 12}, marks, out);
    EXPECT_EQ(shown, (KoPixelRect{4, 8, 40, 12}));
    ASSERT_EQ(out.Width(), 36);
    ASSERT_EQ(out.Height(), 4);
    EXPECT_EQ(out.Pixel(2, 0), kBlack);     // the marker at client (6, 8): row 8 is on
    EXPECT_EQ(out.Pixel(2, 2), kKoWhite);   // row 10, on the partial, is on
    EXPECT_EQ(out.Pixel(3, 2), kBlack);     // the partial itself
    EXPECT_TRUE(KoComposeMarks(picture, {50, 0, 60, 10}, marks, out).Empty());
}

}
