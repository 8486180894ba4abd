#include "harmonics/KoF0Track.h"
#include "view/KoF0Overlay.h"
#include "view/KoPartialRaster.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The grey of the drawing before amplitude ranges existed.
KoColour Original(float amplitude, bool selected)
{
    const float level = 240.0f - 6000.0f * amplitude;
    const int g = level >= 255.0f ? 255 : (level > 0 ? int(level) : 0);
    const int gb = std::max(g - 80, 0);
    return selected ? KoRGB(240, gb, gb) : KoRGB(g, g, g);
}

TEST(KoAmplitudeRange, TheDefaultGivesTheOriginalGreyForEveryAmplitude)
{
    const KoAmplitudeRange range;
    // Every float from 0 to past 0.04 at a fine step, and the values around
    // each grey boundary (k / 6000) where a rounding difference would show.
    for (int i = 0; i <= 200000; ++i) {
        const float a = 0.045f * float(i) / 200000;
        ASSERT_EQ(KoSegmentColour(a, false, range), Original(a, false)) << a;
        ASSERT_EQ(KoSegmentColour(a, true, range), Original(a, true)) << a;
    }
    for (int k = 0; k <= 240; ++k) {
        float a = float(k) / 6000;
        for (int step = 0; step < 8; ++step, a = std::nextafter(a, 1.0f))
            ASSERT_EQ(KoSegmentColour(a, false, range), Original(a, false)) << a;
    }
    for (float odd : {-0.01f, NAN, INFINITY, 1.0f})
        EXPECT_EQ(KoSegmentColour(odd, false, range), Original(odd, false)) << odd;
}

TEST(KoAmplitudeRange, ARaisedFloorShowsQuietPartialsDarker)
{
    const struct {
        float floorDb, ceilingDb;
        float amplitude;
        int grey;
    } cases[] = {
        // -60 dB is grey 234 by default; 20 of 52.04 dB above a -80 dB floor.
        {KoAmplitudeRange::kNoFloor, KoAmplitudeRange::kDefaultCeilingDb, 0.001f, 234},
        {-80, KoAmplitudeRange::kDefaultCeilingDb, 0.001f, 147},
        {-80, KoAmplitudeRange::kDefaultCeilingDb, 0.0001f, 240},  // at the floor
        {-80, KoAmplitudeRange::kDefaultCeilingDb, 0.00001f, 240}, // below it
        {-80, KoAmplitudeRange::kDefaultCeilingDb, 0.1f, 0},       // above the ceiling
        {-80, -20, 0.0f, 240},
        {-60, -20, 0.01f, 120},  // halfway in dB
        {KoAmplitudeRange::kNoFloor, -20, 0.05f, 120},  // halfway in amplitude
    };
    for (const auto& c : cases) {
        const KoAmplitudeRange range{c.floorDb, c.ceilingDb};
        EXPECT_EQ(KoSegmentColour(c.amplitude, false, range), KoRGB(c.grey, c.grey, c.grey))
            << c.floorDb << " " << c.ceilingDb << " " << c.amplitude;
    }
    EXPECT_TRUE((KoAmplitudeRange{-80, -20}).Usable());
    EXPECT_FALSE((KoAmplitudeRange{-20, -20}).Usable());
    EXPECT_FALSE((KoAmplitudeRange{-80, NAN}).Usable());
}

TEST(KoF0Overlay, DrawsVoicedStretchesOnly)
{
    KoViewScale scale;
    scale.SetExtent(2);
    // 220 Hz voiced from 0.5 to 1 s, unvoiced elsewhere.
    KoF0Track track;
    track.hop = 0.01f;
    track.frames.resize(201);
    for (size_t k = 50; k <= 100; ++k)
        track.frames[k] = {220, 1};
    KoPixelBuffer out;
    out.Resize(400, 5000);
    out.Fill(out.Bounds(), kKoWhite);
    KoDrawF0Track(track, scale, 0, 0, out.Bounds(), out);
    const int y = scale.VirtualYOfFreq(220);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(0.75f), y), kKoF0Colour);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(0.5f), y), kKoF0Colour);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(0.3f), y), kKoWhite);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(1.2f), y), kKoWhite);
    // Scrolled: the same line, moved.
    out.Fill(out.Bounds(), kKoWhite);
    KoDrawF0Track(track, scale, 100, y - 50, out.Bounds(), out);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(0.75f) - 100, 50), kKoF0Colour);
    EXPECT_EQ(out.Pixel(scale.VirtualXOfTime(0.4f) - 100, 50), kKoWhite);
}

}
