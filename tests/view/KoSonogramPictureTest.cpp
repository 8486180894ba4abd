// The spectrogram beneath the partials lies on the view's own mapping: a
// sine on its frequency's row, a click on its time's column, at every zoom;
// and the partials stay readable over it.

#include "KoTestFiles.h"

#include "view/KoMarks.h"
#include "view/KoSonogramPicture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 400;
constexpr int kHeight = 200;

int Darkness(KoColour c)
{
    return 765 - KoRed(c) - KoGreen(c) - KoBlue(c);
}

// The mean position of the darkest pixels of a line of the picture: the
// centre of a plateau as well as of a peak.
template <typename PixelAt>
double DarkestAt(int count, PixelAt pixelAt)
{
    int most = -1;
    double sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int d = Darkness(pixelAt(i));
        if (d > most) {
            most = d;
            sum = n = 0;
        }
        if (d == most) {
            sum += i;
            ++n;
        }
    }
    return most > 0 ? sum / n : -1;
}

struct Zoom {
    float pixelsPerSecond, pixelsPerHz;
};

// Draws the window of kWidth x kHeight pixels whose centre shows (seconds,
// hz), once the cache has computed it; returns the scroll offset used.
void DrawAround(KoSonogramCache& cache, const KoViewScale& scale, float seconds, float hz, KoPixelBuffer& out,
                int& scrollX, int& scrollY)
{
    scrollX = scale.VirtualXOfTime(seconds) - kWidth / 2;
    scrollY = scale.VirtualYOfFreq(hz) - kHeight / 2;
    cache.Request(KoViewColumnGrid(scale), scrollX, scrollX + kWidth, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    out.Resize(kWidth, kHeight);
    KoDrawSpectrogram(cache, KoSonogramPalette(KoSonogramSettings{}), scale, scrollX, scrollY, out.Bounds(),
                      out);
}

const Zoom kZooms[] = {{50, 0.1f}, {200, 0.25f}, {2000, 1.0f}};

TEST(KoSonogramPicture, TheMappingTable)
{
    KoTempDir temp;
    // 32 kHz: 1 kHz is bin 64 of the default window exactly. The click is a
    // 0.5 ms pulse centred on 1.5 s.
    const std::string sine = temp.File("sine.wav");
    const std::string click = temp.File("click.wav");
    ASSERT_TRUE(KoMakeSound(sine, "3 sine 1000 vol 0.5", 32000));
    ASSERT_TRUE(KoMakeSound(click, "0.0005 square 1000 pad 1.49975 1.5", 32000));
    KoSonogramCache sineCache(sine, 0, 3, KoSonogramSettings::kDefaultWindowLength);
    KoSonogramCache clickCache(click, 0, 3, KoSonogramSettings::kDefaultWindowLength);
    for (const Zoom& zoom : kZooms) {
        KoViewScale scale;
        scale.SetExtent(3);
        scale.SetScales(zoom.pixelsPerSecond, zoom.pixelsPerHz);
        KoPixelBuffer picture;
        int scrollX = 0, scrollY = 0;

        DrawAround(sineCache, scale, 1.5f, 1000, picture, scrollX, scrollY);
        const double row = DarkestAt(kHeight, [&](int y) { return picture.Pixel(kWidth / 2, y); });
        EXPECT_NEAR(row + scrollY, scale.VirtualYOfFreq(1000), 1.0) << zoom.pixelsPerSecond;

        DrawAround(clickCache, scale, 1.5f, 3000, picture, scrollX, scrollY);
        const double column = DarkestAt(kWidth, [&](int x) { return picture.Pixel(x, kHeight / 2); });
        EXPECT_NEAR(column + scrollX, scale.VirtualXOfTime(1.5f), 1.0) << zoom.pixelsPerSecond;
        // Nothing is drawn above the Nyquist frequency, 16 kHz.
        DrawAround(sineCache, scale, 1.5f, 19000, picture, scrollX, scrollY);
        EXPECT_EQ(picture.Pixel(kWidth / 2, kHeight / 2), kKoWhite) << zoom.pixelsPerSecond;
    }
}

TEST(KoSonogramPicture, ThePaletteIsLightAndNeverGrey)
{
    const KoSonogramPalette palette(KoSonogramSettings{});
    EXPECT_EQ(palette[0], kKoWhite);
    EXPECT_EQ(palette[KoLevelCode(-120)], kKoWhite);
    int previous = -1;
    for (int code = KoLevelCode(-96); code <= KoLevelCode(-24); ++code) {
        const KoColour c = palette[uint8_t(code)];
        const int luminance = (299 * KoRed(c) + 587 * KoGreen(c) + 114 * KoBlue(c)) / 1000;
        EXPECT_GT(luminance, 170) << code;
        EXPECT_TRUE(c == kKoWhite || KoRed(c) != KoBlue(c)) << code;
        EXPECT_GE(Darkness(c), previous - 60) << code;  // darker on the whole as it gets louder
        previous = Darkness(c);
    }
    EXPECT_GT(Darkness(palette[KoLevelCode(-24)]), Darkness(palette[KoLevelCode(-60)]));
}

// The partials over the spectrogram: white shows the underlay, a black line
// stays black, a grey line stays darker than anything beneath it, a red
// selection stays red.
TEST(KoSonogramPicture, PartialsStayReadableOverIt)
{
    const KoSonogramPalette palette(KoSonogramSettings{});
    const KoColour loudest = palette[KoLevelCode(0)];
    const struct {
        KoColour line;
        bool red;
    } cases[] = {{KoRGB(0, 0, 0), false}, {KoRGB(160, 160, 160), false}, {KoRGB(240, 60, 60), true}};
    KoPixelBuffer lines, under, out;
    lines.Resize(4, 1);
    under.Resize(4, 1);
    for (const auto& c : cases) {
        lines.Row(0)[0] = c.line;
        lines.Row(0)[1] = kKoWhite;
        under.Row(0)[0] = under.Row(0)[1] = loudest;
        KoComposeMarks(lines, lines.Bounds(), KoMarks{}, out, &under);
        EXPECT_EQ(out.Pixel(1, 0), loudest);
        const KoColour shown = out.Pixel(0, 0);
        EXPECT_GT(Darkness(shown), Darkness(loudest) + 150) << std::hex << c.line;
        if (c.red) {
            EXPECT_GT(KoRed(shown), 2 * KoGreen(shown));
        }
    }
}

}
