/*
 * Checks extracting a spectral envelope from a set of partials and applying it to another.
 * Extraction must recover known levels at the partials, from the selection alone when there is
 * one; applying must move levels fully or part way, can keep each partial's energy while
 * stretching the envelope's time course over the selection, and forms one undo step. The
 * process-wide current envelope is set and cleared.
 */
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTimbreSounds.h"

#include "model/KoParSetEdit.h"
#include "model/KoUndoManager.h"
#include "timbre/KoApplyEnvelope.h"
#include "timbre/KoTimbreEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A -6 dB per octave tilt with a formant of +12 dB at 1 kHz, an octave wide.
float TiltAndFormant(float hz, float)
{
    const double octavesFromFormant = std::log2(hz / 1000.0);
    // A Gaussian in octaves (variance 0.25) on the tilt: at 100 Hz the formant term is negligible,
    // -6 dB; at 1000 Hz the tilt gives -25.93 and the formant adds 12, -13.93 dB.
    return float(-6 - 6 * std::log2(hz / 100.0) + 12 * std::exp(-octavesFromFormant * octavesFromFormant / (2 * 0.25)));
}

TEST(KoTimbreEnvelope, GivesBackTiltAndFormantAtThePartials)
{
    const auto set = KoHarmonicSound(110, 30, TiltAndFormant);
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*set);
    ASSERT_FALSE(envelope.Empty());
    EXPECT_FLOAT_EQ(envelope.StartTime(), 0);
    EXPECT_NEAR(envelope.EndTime(), 1, 0.011);
    for (float t : {0.0f, 0.333f, 0.5f, 1.0f}) {
        for (int h = 1; h <= 30; ++h) {
            const float hz = 110.0f * float(h);
            EXPECT_NEAR(envelope.DbAt(t, hz), TiltAndFormant(hz, t), 1.0) << hz << " Hz at " << t << " s";
        }
    }
    // The formant stands above the tilt; the tilt itself is -6 dB an octave.
    EXPECT_GT(envelope.DbAt(0.5f, 990) - envelope.DbAt(0.5f, 440), 0);
    EXPECT_NEAR(envelope.DbAt(0.5f, 220) - envelope.DbAt(0.5f, 110), -6, 1);
}

TEST(KoTimbreEnvelope, FromTheSelectionOnly)
{
    // Five harmonics of 200 Hz from 0 to 2 s, 201 breakpoints; breakpoint 100 is at 1 s.
    const auto set = KoHarmonicSound(200, 5, KoTilt(-6), 0, 2);
    // Only the second second of harmonics 1 to 3 is selected.
    for (int h = 0; h < 3; ++h)
        set->Partial(h)->selection.AddRange(100, 201);
    KoEdit::UpdateSelectionBounds(*set);
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*set);
    ASSERT_FALSE(envelope.Empty());
    EXPECT_NEAR(envelope.StartTime(), 1, 1e-4);
    EXPECT_NEAR(envelope.EndTime(), 2, 0.011);
    // frameStarts indexes knots: each frame holds three, one per selected harmonic.
    EXPECT_EQ(envelope.frameStarts[1] - envelope.frameStarts[0], 3u);
    // Above the selected harmonics the envelope holds the third's level.
    EXPECT_NEAR(envelope.DbAt(1.5f, 1000), KoTilt(-6)(600, 0), 1e-3);
}

// Apply Spectral Envelope gives A (one tilt) the tilt of B (another tilt,
// another fundamental), as one undo step.
TEST(KoApplySpectralEnvelope, GivesThePartialsTheEnvelopesTilt)
{
    // A's harmonics reach 13 × 220 = 2860 Hz, inside the 3000 Hz that B's 20 harmonics of 150 Hz
    // span.
    const auto b = KoHarmonicSound(150, 20, KoTilt(-9, -3));
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*b);
    auto a = KoHarmonicSound(220, 13, KoTilt(-3, -10), 5, 3);
    KoUndoManager undo(nullptr);
    const SetSnapshot before = Snapshot(*a);
    // A full mix without keeping loudness must put each breakpoint at B's tilt for its frequency,
    // within 1 dB.
    ASSERT_TRUE(KoApplySpectralEnvelope(*a, undo, envelope, 100, KoKeepLoudness::kNo));
    EXPECT_TRUE(KoSetInvariantsHold(*a));
    for (int h = 0; h < 13; ++h) {
        const Ko_Par& p = *a->Partial(h);
        for (int k : {0, 150, p.PointCount() - 1})
            EXPECT_NEAR(DbOf(p.Row(k)[kParAmplitude]), KoTilt(-9, -3)(p.Row(k)[kParFrequency], 0), 1.0) << h << " " << k;
    }
    const SetSnapshot after = Snapshot(*a);
    // Undo gives back the snapshot from before, redo the one after: one step each way.
    ASSERT_TRUE(undo.PerformUndo(*a));
    EXPECT_EQ(Snapshot(*a), before);
    EXPECT_TRUE(KoSetInvariantsHold(*a));
    ASSERT_TRUE(undo.PerformRedo(*a));
    EXPECT_EQ(Snapshot(*a), after);
    EXPECT_TRUE(KoSetInvariantsHold(*a));
}

TEST(KoApplySpectralEnvelope, MixMovesPartWayAndZeroChangesNothing)
{
    // B falls 12 dB an octave from 0 dB at 100 Hz; A is flat at -20 dB.
    const auto b = KoHarmonicSound(100, 10, KoTilt(-12, 0));
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*b);
    auto a = KoHarmonicSound(100, 10, KoTilt(0, -20));
    KoUndoManager undo(nullptr);
    const SetSnapshot before = Snapshot(*a);
    const KoEditResult zero = KoApplySpectralEnvelope(*a, undo, envelope, 0, KoKeepLoudness::kNo);
    // A zero mix fails with its reason, changes nothing and records no undo step; bad mixes and an
    // empty envelope fail too.
    EXPECT_FALSE(zero);
    EXPECT_EQ(zero.reason, "A mix of 0 % changes nothing.");
    EXPECT_EQ(Snapshot(*a), before);
    EXPECT_FALSE(undo.UndoAvailable());
    for (float bad : {-1.0f, 101.0f, NAN})
        EXPECT_FALSE(KoApplySpectralEnvelope(*a, undo, envelope, bad, KoKeepLoudness::kNo));
    EXPECT_FALSE(KoApplySpectralEnvelope(*a, undo, KoTimbreEnvelope{}, 50, KoKeepLoudness::kNo));
    EXPECT_EQ(Snapshot(*a), before);

    ASSERT_TRUE(KoApplySpectralEnvelope(*a, undo, envelope, 25, KoKeepLoudness::kNo));
    for (int h = 1; h <= 10; ++h) {
        const float hz = 100.0f * float(h);
        // A quarter of the way in dB: at 200 Hz B is -12, so 0.75 × -20 + 0.25 × -12 = -18.
        const float expected = 0.75f * -20 + 0.25f * KoTilt(-12, 0)(hz, 0);
        EXPECT_NEAR(DbOf(a->Partial(h - 1)->Row(40)[kParAmplitude]), expected, 0.01) << hz;
    }
}

// Keeping loudness: each partial's energy stays, while the envelope's change
// in time (B rises by 20 dB over its second) shapes it; B's one second is
// stretched onto A's selected two.
TEST(KoApplySpectralEnvelope, KeepsLoudnessAndStretchesTheEnvelopeOntoTheSelection)
{
    // B rises from -40 dB at 0 s to -20 dB at 1 s at every harmonic; A runs 4 s, 401 breakpoints,
    // at -6 dB an octave.
    const auto b = KoHarmonicSound(100, 10, [](float, float t) { return -40 + 20 * t; });
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*b);
    auto a = KoHarmonicSound(100, 10, KoTilt(-6), 0, 4);
    ASSERT_TRUE(KoEdit::SelectAll(*a));
    for (int h = 0; h < 10; ++h) {
        a->Partial(h)->selection.clear();
        a->Partial(h)->selection.AddRange(100, 301);  // 1 s to 3 s
    }
    KoEdit::UpdateSelectionBounds(*a);
    const auto energy = [&](int h) {
        double sum = 0;
        for (int k = 100; k < 301; ++k)
            sum += std::pow(double(a->Partial(h)->Row(k)[kParAmplitude]), 2);
        return sum;
    };
    std::vector<double> before;
    for (int h = 0; h < 10; ++h)
        before.push_back(energy(h));
    // A breakpoint at 0.5 s lies outside the selection and must come out bit for bit.
    const float outside = a->Partial(0)->Row(50)[kParAmplitude];
    KoUndoManager undo(nullptr);
    ASSERT_TRUE(KoApplySpectralEnvelope(*a, undo, envelope, 100, KoKeepLoudness::kYes));
    EXPECT_TRUE(KoSetInvariantsHold(*a));
    for (int h = 0; h < 10; ++h) {
        EXPECT_NEAR(energy(h) / before[h], 1, 1e-4) << h;
        const Ko_Par& p = *a->Partial(h);
        // 20 dB from the selection's start to its end, 10 dB at its middle.
        EXPECT_NEAR(DbOf(p.Row(300)[kParAmplitude]) - DbOf(p.Row(100)[kParAmplitude]), 20, 0.1);
        // Breakpoint 200, at 2 s, is the middle of A's selection and maps to B's 0.5 s, where B is
        // 10 dB above its start.
        EXPECT_NEAR(DbOf(p.Row(200)[kParAmplitude]) - DbOf(p.Row(100)[kParAmplitude]), 10, 0.1);
    }
    EXPECT_EQ(a->Partial(0)->Row(50)[kParAmplitude], outside);
}

// Cleared first and last, so this test neither sees nor leaves an envelope behind.
TEST(KoTimbreEnvelope, CurrentEnvelopeIsOnePerProcess)
{
    KoClearCurrentSpectralEnvelope();
    EXPECT_EQ(KoCurrentSpectralEnvelope(), nullptr);
    const auto set = KoHarmonicSound(100, 3, KoTilt(-6));
    KoSetCurrentSpectralEnvelope(KoExtractSpectralEnvelope(*set));
    ASSERT_NE(KoCurrentSpectralEnvelope(), nullptr);
    // The last frame start is the total knot count: three harmonics give three knots per frame.
    EXPECT_EQ(KoCurrentSpectralEnvelope()->frameStarts.back(), 3u * KoCurrentSpectralEnvelope()->FrameCount());
    KoClearCurrentSpectralEnvelope();
}

}
