/*
 * Checks the amount-driven edits from two sides. KoAmountEditRefusal gives the sentence that
 * refuses an amount, and KoApplyAmountEdit must report that same sentence as its reason while
 * leaving the set and the undo history as they were. An accepted transpose of a point selection
 * must record exactly one undo group, and undo and redo must bring back the snapshots from before
 * and after it. A manager built with KoUndoHistory::kNone must make the same change but record
 * nothing. Each case starts from the same two ramps.
 */
#include "KoModelFixtures.h"

#include "model/KoParSetAmountEdits.h"
#include "model/KoParSetSelect.h"
#include "model/KoUndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Two ramps of 50 points, 10 ms apart, at 100 and 300 Hz.
void TwoRamps(Ko_ParSet& set)
{
    // Point i of the first ramp sits at 0.01 i seconds and 100 + i Hz; the second ramp starts at
    // 0.2 s and 300 Hz. release hands each raw pointer to the set.
    set.AppendElem(MakeRamp(50, 0.0f, 0.01f, 100).release());
    set.AppendElem(MakeRamp(50, 0.2f, 0.01f, 300).release());
    set.UpdateTimeSet();
}

}

TEST(KoAmountEdit, RefusesAmountsWithASentence)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        KoAmountEdit edit;
        float amount;
        // An empty sentence means the amount is accepted. The loop checks it against
        // KoAmountEditRefusal and against the result's reason, and derives the expected done flag
        // from whether its first character is the terminator.
        const char* refusal;  // empty: accepted
    } cases[] = {
        {KoAmountEdit::kTranspose, 12, ""},
        {KoAmountEdit::kTranspose, -24, ""},
        {KoAmountEdit::kTranspose, 5000, "A transposition of 5000 semitones gives frequencies the set cannot hold."},
        {KoAmountEdit::kTranspose, NAN, "The amount must be a finite number."},
        {KoAmountEdit::kChangeAmplitude, -6, ""},
        {KoAmountEdit::kChangeAmplitude, 0, "A change of 0 dB changes nothing."},
        {KoAmountEdit::kChangeAmplitude, 1000, "A change of 1000 dB gives amplitudes the set cannot hold."},
        {KoAmountEdit::kTimeStretch, 2, ""},
        {KoAmountEdit::kTimeStretch, 1, "A time scaling of 1 changes nothing."},
        {KoAmountEdit::kTimeStretchInPlace, 0, "The time scaling must be above 0."},
        {KoAmountEdit::kTimeStretch, -2, "The time scaling must be above 0."},
        {KoAmountEdit::kTimeOffset, 0, "A time offset of 0 seconds changes nothing."},
        {KoAmountEdit::kTimeOffset, inf, "The amount must be a finite number."},
        {KoAmountEdit::kFrequencyShift, 0, "A frequency shift of 0 Hz changes nothing."},
        {KoAmountEdit::kFrequencyShift, -50, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KoAmountEditRefusal(c.edit, c.amount), c.refusal) << int(c.edit) << " " << c.amount;
        // Each case gets a fresh set and manager, so a refused amount is compared with an
        // untouched set and accepted amounts do not pile up.
        Ko_ParSet set(0, true);
        TwoRamps(set);
        KoUndoManager undo(nullptr);
        const SetSnapshot before = Snapshot(set);
        const KoEditResult result = KoApplyAmountEdit(set, undo, c.edit, c.amount);
        EXPECT_EQ(result.done, *c.refusal == 0);
        EXPECT_EQ(result.reason, c.refusal);
        // Only refused results must leave the set equal to its snapshot with no undo group;
        // accepted ones have changed it.
        if (!result) {
            EXPECT_EQ(Snapshot(set), before);
            EXPECT_EQ(undo.GroupCount(), 0u);
        }
    }
}

TEST(KoAmountEdit, OneUndoGroupAndNoneWithoutHistory)
{
    Ko_ParSet set(0, true);
    TwoRamps(set);
    // Selects the points of the first ramp that lie between 0.1 and 0.3 s and between 50 and 150
    // Hz, which are points 10 to 30. None of the second ramp's points lie at or below 150 Hz, so
    // none of them are selected.
    KoSelectPointsIn(set, {0.1f, 0.3f, 50, 150}, KoSelectMode::kReplace, KoSelectWhole::kPoints);
    ASSERT_TRUE(set.hasSelection);
    const SetSnapshot before = Snapshot(set);
    KoUndoManager undo(nullptr);
    ASSERT_TRUE(KoApplyAmountEdit(set, undo, KoAmountEdit::kTranspose, 12));
    const SetSnapshot after = Snapshot(set);
    // Only the selected points of the 100 Hz ramp moved.
    EXPECT_FLOAT_EQ(set.Partial(0)->Row(15)[kParFrequency], 230.0f);
    // Point 5 lies at 0.05 s, outside the selection, so it keeps 105 Hz. Point 15 lies at 0.15 s
    // with 115 Hz and is doubled by 12 semitones to 230 Hz.
    EXPECT_FLOAT_EQ(set.Partial(0)->Row(5)[kParFrequency], 105.0f);
    EXPECT_FLOAT_EQ(set.Partial(1)->Row(5)[kParFrequency], 305.0f);
    EXPECT_EQ(undo.GroupCount(), 1u);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), before);
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(Snapshot(set), after);

    // A manager that keeps no history makes the same change and records nothing.
    Ko_ParSet again(0, true);
    TwoRamps(again);
    KoSelectPointsIn(again, {0.1f, 0.3f, 50, 150}, KoSelectMode::kReplace, KoSelectWhole::kPoints);
    // With kNone the manager keeps no cache files, yet the edit must still succeed and give the
    // same snapshot as the recorded one.
    KoUndoManager none(nullptr, KoUndoHistory::kNone);
    EXPECT_FALSE(none.HasCacheFiles());
    ASSERT_TRUE(KoApplyAmountEdit(again, none, KoAmountEdit::kTranspose, 12));
    EXPECT_EQ(Snapshot(again), after);
    EXPECT_EQ(none.GroupCount(), 0u);
    EXPECT_FALSE(none.UndoAvailable());

    // Flip needs a selection.
    again.SelectNone();
    EXPECT_EQ(KoFlipFrequencies(again, none).reason, "Frequency Flip needs a selection.");
}
