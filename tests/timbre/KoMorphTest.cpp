/*
 * Checks morphing between two sets of partials: at a steady 50 % paired harmonics sit at the
 * geometric mean of their frequencies and the mean of their dB levels, 0 % gives back the first
 * set and 100 % the second, a 0 to 100 % ramp glides the pitch, nearest-frequency matching pairs
 * inharmonic partials and fades the rest, and bad amounts are refused.
 */
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTimbreSounds.h"

#include "timbre/KoMorph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Interval from b up to a, 1200 per octave: Cents(330, 220) is about 702.
float Cents(float a, float b)
{
    return float(1200 * std::log2(double(a) / b));
}

// 220 Hz bright (-3 dB an octave) and 330 Hz dark (-12 dB an octave).
struct TwoTones {
    std::unique_ptr<Ko_ParSet> bright = KoHarmonicSound(220, 10, KoTilt(-3));
    std::unique_ptr<Ko_ParSet> dark = KoHarmonicSound(330, 10, KoTilt(-12));
};

TEST(KoMorph, HalfwayIsTheGeometricMeanAndTheDbMean)
{
    TwoTones tones;
    KoMorphSettings settings;
    settings.startPercent = settings.endPercent = 50;
    const KoMorphResult result = KoMorph(*tones.bright, *tones.dark, settings);
    ASSERT_TRUE(result.set) << result.reason;
    EXPECT_TRUE(result.byHarmonic);
    EXPECT_EQ(result.pairs, 10);
    ASSERT_EQ(result.set->PartialCount(), 10);
    EXPECT_TRUE(KoSetInvariantsHold(*result.set));
    for (int h = 1; h <= 10; ++h) {
        const Ko_Par& p = *result.set->Partial(h - 1);
        // For h = 1 the frequency is sqrt(220 × 330) ≈ 269.4 Hz and the dB mean is (-9.41 +
        // -26.67) / 2 ≈ -18.04.
        const float f = std::sqrt(220.0f * h * 330.0f * h);
        const float db = 0.5f * (KoTilt(-3)(220.0f * h, 0) + KoTilt(-12)(330.0f * h, 0));
        // Every 17th of the 101 breakpoints.
        for (int k = 0; k < p.PointCount(); k += 17) {
            EXPECT_NEAR(Cents(p.Row(k)[kParFrequency], f), 0, 1) << h;
            EXPECT_NEAR(DbOf(p.Row(k)[kParAmplitude]), db, 0.5) << h;
        }
    }
}

TEST(KoMorph, NoneIsTheFirstSetExactly)
{
    TwoTones tones;
    tones.dark->Partial(3)->TimeShift(0.5f);  // a partial of the second set beyond the first's
    tones.dark->UpdateTimeSet();
    KoMorphSettings settings;
    settings.startPercent = settings.endPercent = 0;
    const KoMorphResult result = KoMorph(*tones.bright, *tones.dark, settings);
    ASSERT_TRUE(result.set);
    // At 0 % nothing of the shifted second set shows.
    EXPECT_EQ(Snapshot(*result.set), Snapshot(*tones.bright));
    TwoTones fresh;
    settings.startPercent = settings.endPercent = 100;
    // With the sets swapped, 100 % gives back the second one, here tones.bright.
    const KoMorphResult full = KoMorph(*fresh.dark, *tones.bright, settings);
    EXPECT_EQ(Snapshot(*full.set), Snapshot(*tones.bright));
}

// From 0 to 100 % the pitch glides from the first tone's to the second's.
TEST(KoMorph, ZeroToHundredGlides)
{
    TwoTones tones;
    KoMorphSettings settings;
    settings.startPercent = 0;
    settings.endPercent = 100;
    const KoMorphResult result = KoMorph(*tones.bright, *tones.dark, settings);
    ASSERT_TRUE(result.set);
    EXPECT_TRUE(KoSetInvariantsHold(*result.set));
    const Ko_Par& first = *result.set->Partial(0);
    // The fundamental starts at exactly 220 Hz, ends at exactly 330 Hz and rises at every
    // breakpoint between.
    EXPECT_FLOAT_EQ(first.Row(0)[kParFrequency], 220);
    EXPECT_FLOAT_EQ(first.Row(first.PointCount() - 1)[kParFrequency], 330);
    for (int k = 1; k < first.PointCount(); ++k)
        EXPECT_GT(first.Row(k)[kParFrequency], first.Row(k - 1)[kParFrequency]) << k;
    float middle[4];
    // At 0.5 s the amount is halfway, so the fundamental sits near sqrt(220 × 330) ≈ 269.4 Hz.
    ASSERT_TRUE(first.InterpAllValues(0.5f, middle));
    EXPECT_NEAR(Cents(middle[kParFrequency], std::sqrt(220.0f * 330.0f)), 0, 1);
}

// By nearest frequency, partials pair within the tolerance; the others
// fade with the amount.
TEST(KoMorph, InharmonicPartialsPairByNearestFrequency)
{
    auto first = std::make_unique<Ko_ParSet>(0, true);
    auto second = std::make_unique<Ko_ParSet>(0, true);
    // The sets list their partials in different orders; 2500 and 2530 Hz, about 21 cents apart,
    // are the only pair.
    first->AppendElem(MakeTrack(101, 0, 0.01f, [](float) { return 2500.0f; }).release());
    first->AppendElem(MakeTrack(101, 0, 0.01f, [](float) { return 6100.0f; }).release());
    second->AppendElem(MakeTrack(101, 0, 0.01f, [](float) { return 9000.0f; }).release());
    second->AppendElem(MakeTrack(101, 0, 0.01f, [](float) { return 2530.0f; }).release());
    first->UpdateTimeSet();
    second->UpdateTimeSet();
    KoMorphSettings settings;
    settings.match.matching = KoMorphMatching::kNearestFrequency;
    const KoMorphResult result = KoMorph(*first, *second, settings);
    ASSERT_TRUE(result.set);
    EXPECT_FALSE(result.byHarmonic);
    EXPECT_EQ(result.pairs, 1);
    ASSERT_EQ(result.set->PartialCount(), 3);
    EXPECT_NEAR(Cents(result.set->Partial(0)->Row(50)[kParFrequency], std::sqrt(2500.0f * 2530.0f)), 0, 1);
    // Unpaired: at its frequency, at the geometric mean of 0.1 and silence.
    const float faded = float(std::sqrt((0.1 + 1e-5) * 1e-5) - 1e-5);
    // faded works out to sqrt(0.10001 × 0.00001) - 0.00001 ≈ 0.00099, about 40 dB below 0.1.
    for (int i : {1, 2}) {
        EXPECT_NEAR(result.set->Partial(i)->Row(50)[kParAmplitude], faded, 1e-6);
    }
    // Unpaired partials keep their own frequencies and follow the pair in the result.
    EXPECT_FLOAT_EQ(result.set->Partial(1)->Row(50)[kParFrequency], 6100);
    EXPECT_FLOAT_EQ(result.set->Partial(2)->Row(50)[kParFrequency], 9000);
}

TEST(KoMorph, RefusesAmountsOutsideTheRange)
{
    TwoTones tones;
    // Start below 0, end above 100, and a NaN start each get the same reason.
    for (auto [start, end] : {std::pair{-1.0f, 50.0f}, {0.0f, 101.0f}, {NAN, 0.0f}}) {
        KoMorphSettings settings;
        settings.startPercent = start;
        settings.endPercent = end;
        const KoMorphResult result = KoMorph(*tones.bright, *tones.dark, settings);
        EXPECT_FALSE(result.set);
        EXPECT_EQ(result.reason, "The morph amounts must be numbers from 0 to 100 %.");
    }
    Ko_ParSet empty(0, true);
    // Two empty sets give no result either.
    EXPECT_FALSE(KoMorph(empty, empty, {}).set);
}

}
