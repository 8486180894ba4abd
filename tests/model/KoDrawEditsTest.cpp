/*
 * Tests the interactive drawing edits (a freehand stroke, a weighted reshape drag and an amplitude
 * brush), ratio and level parsing, partial generation at a rolloff, and harmonic set creation.
 * Most tests run their edit inside RunGesture, which requires each gesture to close exactly one
 * undo group and then checks that undo and redo restore the snapshots and bounds exactly. The
 * generation tests also check that refused inputs change neither the set nor the history.
 */
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "model/KoDrawEdits.h"
#include "model/KoGenerate.h"
#include "model/KoParSetEdit.h"
#include "model/KoPhase.h"
#include "model/KoUndoManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testing::HasSubstr;


class DrawEdits : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    // The set takes ownership of the released partial, and the time index is rebuilt after each
    // append so that later edits and invariant checks see the new partial.
    void Add(std::unique_ptr<Ko_Par> partial)
    {
        set.AppendElem(partial.release());
        set.UpdateTimeSet();
    }

    // The gesture is one undo group; undo and redo restore each state exactly.
    void RunGesture(const std::function<void()>& gesture)
    {
        const SetSnapshot before = Snapshot(set);
        const SetBounds beforeBounds = BoundsOf(set);
        // The group count is taken before the gesture so that the check below proves it added
        // exactly one group, neither zero nor several.
        const size_t groups = undo.GroupCount();
        gesture();
        // A gesture left recording would fail the check below, since undo and redo are refused
        // while a group is being recorded.
        ASSERT_FALSE(undo.IsRecording());
        ASSERT_EQ(undo.GroupCount(), groups + 1);
        EXPECT_TRUE(KoSetInvariantsHold(set));
        const SetSnapshot after = Snapshot(set);
        const SetBounds afterBounds = BoundsOf(set);
        // Two rounds show that undo and redo can be repeated, not only performed once.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo.PerformUndo(set));
            EXPECT_EQ(Snapshot(set), before) << "undo, round " << round;
            EXPECT_EQ(BoundsOf(set), beforeBounds);
            ASSERT_TRUE(undo.PerformRedo(set));
            EXPECT_EQ(Snapshot(set), after) << "redo, round " << round;
            EXPECT_EQ(BoundsOf(set), afterBounds);
        }
    }
};

TEST_F(DrawEdits, StrokeAppendsASelectedPartialWithContinuousPhase)
{
    Add(MakeRamp(10, 0, 0.01f, 300, 4));
    set.Partial(0)->selection.AddRange(0, 10);
    // Selection bounds are not updated by AddRange itself, so they must be refreshed after the
    // selection is changed directly.
    KoEdit::UpdateSelectionBounds(set);
    RunGesture([&] {
        KoDrawStroke stroke(set, &undo, -20);
        // One point is not a partial yet; a point back in time is skipped.
        EXPECT_FALSE(stroke.Extend({{0.5f, 440}}));
        EXPECT_EQ(set.PartialCount(), 1);
        // The 0.4 s point lies before 0.5 s and is dropped, so the partial has 0.5, 0.51 and 0.52
        // s, and 0.53 s makes four points.
        EXPECT_TRUE(stroke.Extend({{0.4f, 100}, {0.51f, 440}, {0.52f, 450}}));
        ASSERT_EQ(stroke.Partial(), 1);
        EXPECT_TRUE(stroke.Extend({{0.53f, 460}}));
        // Playback finds it while it grows.
        EXPECT_TRUE(KoSetInvariantsHold(set));
        stroke.Finish();
    });
    const Ko_Par& drawn = *set.Partial(1);
    ASSERT_EQ(drawn.PointCount(), 4);
    EXPECT_FLOAT_EQ(drawn.Row(0)[kParTime], 0.5f);
    EXPECT_FLOAT_EQ(drawn.Row(3)[kParFrequency], 460);
    // The stroke level of -20 dB gives 10^(-20/20) = 0.1.
    EXPECT_NEAR(drawn.Row(2)[kParAmplitude], 0.1f, 1e-6);
    // 445 Hz over 10 ms: 4.45 turns.
    EXPECT_NEAR(std::remainder(drawn.Row(2)[kParPhase] - drawn.Row(1)[kParPhase], float(kKoTwoPi)),
                std::remainder(float(kKoTwoPi) * 4.45f, float(kKoTwoPi)), 1e-3);
    // Drawing moves the selection from the old partial to the new one.
    EXPECT_FALSE(set.Partial(0)->HasSelection());
    EXPECT_TRUE(drawn.selection.contains(0) && drawn.selection.contains(3));
}

TEST_F(DrawEdits, AClickThatDrawsNothingRecordsNothing)
{
    KoDrawStroke stroke(set, &undo, -20);
    stroke.Extend({{0.5f, 440}});
    stroke.Finish();
    EXPECT_EQ(set.PartialCount(), 0);
    EXPECT_EQ(undo.GroupCount(), 0u);
}

TEST_F(DrawEdits, ReshapeMovesByWeightAndKeepsTimes)
{
    Add(MakeRamp(8, 0, 0.01f, 300));
    const std::vector<float> times = [&] {
        std::vector<float> t;
        for (int k = 0; k < 8; ++k)
            t.push_back(set.Partial(0)->Time(k));
        return t;
    }();
    RunGesture([&] {
        // Each pair is a point index and a weight. Index 9 is past the ramp's eight points and
        // changes nothing.
        KoReshape reshape(set, &undo, 0, {{2, 0.5f}, {3, 1.0f}, {4, 0.5f}, {9, 1.0f}});
        EXPECT_TRUE(reshape.MoveBy(10));
        EXPECT_TRUE(reshape.MoveBy(40));  // from the start, not from the last step
        reshape.Finish();
    });
    const Ko_Par& p = *set.Partial(0);
    // The ramp rises 1 Hz per point. MoveBy(40) is measured from the start, so point 2 gets 302 +
    // 0.5·40 = 322, point 3 gets 303 + 40 = 343 and point 4 gets 304 + 20 = 324.
    const float expected[8] = {300, 301, 322, 343, 324, 305, 306, 307};
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(p.Row(k)[kParFrequency], expected[k]) << k;
        EXPECT_EQ(p.Time(k), times[size_t(k)]);
    }
    // maxFreq follows the moved point rather than keeping the ramp's old top of 307.
    EXPECT_FLOAT_EQ(p.maxFreq, 343);
}

TEST_F(DrawEdits, BrushScalesExactlyTheGivenPoints)
{
    Add(MakeRamp(4, 0, 0.01f, 300));
    Add(MakeRamp(4, 0, 0.01f, 600));
    RunGesture([&] {
        KoAmplitudeBrush brush(set, &undo, 1);
        EXPECT_TRUE(brush.Apply({{0, 1}, {1, 2}}));
        EXPECT_TRUE(brush.Apply({{0, 1}}));
        EXPECT_FALSE(brush.Apply({}));
        brush.Finish();
    });
    // Each Apply step is 1 dB. Point 1 of partial 0 is hit twice and gets two steps; point 2 of
    // partial 1 is hit once.
    const float step = std::pow(10.0f, 1 / 20.0f);
    EXPECT_FLOAT_EQ(set.Partial(0)->Row(1)[kParAmplitude], 0.1f * step * step);
    EXPECT_FLOAT_EQ(set.Partial(1)->Row(2)[kParAmplitude], 0.1f * step);
    EXPECT_FLOAT_EQ(set.Partial(0)->Row(0)[kParAmplitude], 0.1f);
    EXPECT_FLOAT_EQ(set.Partial(1)->Row(3)[kParAmplitude], 0.1f);
}

TEST(KoParseRatios, ReadsRangesAndLists)
{
    struct Case {
        const char* text;
        std::vector<float> ratios;  // empty: refused
    };
    const Case cases[] = {
        {"2-4", {2, 3, 4}},
        {"0.5, 2, 3.01", {0.5f, 2, 3.01f}},
        {"0.5,2,3.01", {0.5f, 2, 3.01f}},
        {" 2-3 , 5", {2, 3, 5}},
        {"", {}},
        {"4-2", {}},
        {"0", {}},
        {"-2", {}},
        {"1.5-3", {}},
        {"two", {}},
        {"nan", {}},
        {"1-100000", {}},  // too many
    };
    for (const Case& c : cases) {
        const KoRatioList list = KoParseRatios(c.text);
        EXPECT_EQ(list.ratios, c.ratios) << c.text;
        // The reason is empty exactly when the text was accepted.
        EXPECT_EQ(list.reason.empty(), !c.ratios.empty()) << c.text;
    }
    // Levels may be separated by commas or spaces, and their count must match the ratio count.
    EXPECT_EQ(KoParseLevels("-6, -10 -12", 3).levels, (std::vector<float>{-6, -10, -12}));
    EXPECT_THAT(KoParseLevels("-6", 3).reason, HasSubstr("3 ratios"));
}

TEST_F(DrawEdits, GenerateFollowsTheVibratoAtRolledOffLevels)
{
    auto vibrato = [](float t) { return 220.0f * std::exp2(0.5f / 12 * std::sin(float(kKoTwoPi) * 5 * t)); };
    Add(MakeTrack(100, 0, 0.01f, vibrato, 4));
    set.Partial(0)->selection.AddRange(10, 90);
    KoEdit::UpdateSelectionBounds(set);
    // At 6 dB per doubling, ratios 2, 3 and 4 lie −6·log2(r) below the source, which is −6, −9.51
    // and −12 dB as checked below.
    RunGesture([&] { EXPECT_TRUE(KoGenerateAtRolloff(set, undo, "2-4", 6)); });
    ASSERT_EQ(set.PartialCount(), 4);
    const float relative[3] = {-6, -9.51f, -12};
    for (int k = 0; k < 3; ++k) {
        const Ko_Par& made = *set.Partial(1 + k);
        // The selection covers points 10 to 89, so each new partial has 80 points.
        ASSERT_EQ(made.PointCount(), 80);
        EXPECT_TRUE(made.selection.contains(0) && made.selection.contains(79));
        for (int i = 0; i < 80; ++i) {
            const float* source = set.Partial(0)->Row(10 + i);
            EXPECT_EQ(made.Row(i)[kParTime], source[kParTime]);
            EXPECT_NEAR(made.Row(i)[kParFrequency], (2 + k) * source[kParFrequency], 1e-3);
            EXPECT_NEAR(20 * std::log10(made.Row(i)[kParAmplitude] / source[kParAmplitude]), relative[k], 0.01);
        }
    }
    EXPECT_FALSE(set.Partial(0)->HasSelection());
    // The selection moves to the new partials, which start at the source's point 10, at 10 × 0.01
    // = 0.1 s.
    EXPECT_FLOAT_EQ(set.selMinTime, 0.1f);
}

TEST_F(DrawEdits, GenerateRefusesWithoutSelectionOrUsableRatios)
{
    Add(MakeRamp(4));
    const SetSnapshot before = Snapshot(set, false);
    const KoEditResult result = KoGeneratePartials(set, undo, {2}, {-6});
    EXPECT_FALSE(result);
    EXPECT_THAT(result.reason, HasSubstr("Select"));
    set.Partial(0)->selection.AddRange(0, 4);
    KoEdit::UpdateSelectionBounds(set);
    EXPECT_THAT(KoGenerateAtRolloff(set, undo, "2-x", 6).reason, HasSubstr("\"2-x\""));
    EXPECT_FALSE(KoGenerateAtRolloff(set, undo, "2", NAN));
    // None of the three refusals changes the set or adds an undo group.
    EXPECT_EQ(Snapshot(set, false), before);
    EXPECT_EQ(undo.GroupCount(), 0u);
}

TEST(KoMakeHarmonicSet, HarmonicsAtTheirLevels)
{
    Ko_ParSet set(0, true);
    ASSERT_TRUE(KoMakeHarmonicSet(set, 100, 3, 1, 6, -12, 0, 0));
    ASSERT_EQ(set.PartialCount(), 3);
    // The levels fall 6 dB per doubling from −12 dB: −12, −12 − 6, and −12 − 6·log2(3) ≈ −21.51.
    const float levels[3] = {-12, -18, -21.51f};
    for (int k = 0; k < 3; ++k) {
        const Ko_Par& p = *set.Partial(k);
        EXPECT_FLOAT_EQ(p.Row(10)[kParFrequency], 100.0f * float(k + 1));
        EXPECT_NEAR(20 * std::log10(p.Row(10)[kParAmplitude]), levels[k], 0.01);
        EXPECT_FLOAT_EQ(p.endTime, 1);
    }
    EXPECT_TRUE(KoSetInvariantsHold(set));
    // Zero harmonics and a NaN frequency are both refused.
    EXPECT_FALSE(KoMakeHarmonicSet(set, 100, 0, 1, 6, -12, 0, 0));
    EXPECT_FALSE(KoMakeHarmonicSet(set, NAN, 3, 1, 6, -12, 0, 0));
}

}
