#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTestCapture.h"

#include "model/KoEditProgress.h"
#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"
#include "model/KoParSetAmountEdits.h"
#include "model/KoUndoManager.h"

#include <gtest/gtest.h>

#include <functional>

// A long edit, undo or redo cancelled from its progress dialog leaves the set
// exactly as it was, and the history as it was: the edit is taken back
// through its own undo group. The dialog opens at once here (no delay) and
// the stand-in dialog cancels at its first event pass.

namespace {

class EditProgress : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    void SetUp() override
    {
        KoEditProgress::SetDialogDelay(0);
        for (int i = 0; i < 400; ++i)
            set.AppendElem(MakeRamp(40, 0.001f * float(i), 0.003f, 50.0f + float(i), 4).release());
        set.UpdateTimeSet();
        set.SelectAll();
        // A second selection shape, so that restoring it exactly is tested.
        set.Partial(7)->selection.clear();
        set.Partial(7)->selection.AddRange(3, 9);
    }
    void TearDown() override
    {
        KoEditProgress::SetDialogDelay(500);
        KoEditProgress::SetQuietInterval(KoEditProgress::kQuietIntervalMs);
    }

    KoEditOutcome Transpose(float semitones)
    {
        return KoRunCancellableEdit(set, undo, "Transpose", [&] {
            return bool(KoApplyAmountEdit(set, undo, KoAmountEdit::kTranspose, semitones));
        });
    }
};

TEST_F(EditProgress, CancelledTransposeLeavesTheExactSetAndNoHistory)
{
    const SetSnapshot before = Snapshot(set);
    {
        KoProgressCapture dialog;
        dialog.cancelAfterEvents = 1;
        EXPECT_EQ(Transpose(7), KoEditOutcome::kCancelled);
        EXPECT_GE(dialog.eventPasses, 1) << "the dialog let events through";
    }
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_FALSE(undo.UndoAvailable());
    EXPECT_FALSE(undo.RedoAvailable());

    // Not cancelled, the same edit is done and undone as usual.
    KoProgressCapture dialog;
    EXPECT_EQ(Transpose(7), KoEditOutcome::kDone);
    EXPECT_FALSE(Snapshot(set) == before);
    EXPECT_TRUE(undo.UndoAvailable());
}

// Until its dialog opens, a long edit, undo or redo lets through only the
// events no user caused (repaints, timers), so the window keeps answering
// while no command can start in the middle; work with nothing to cancel
// never opens a dialog at all. The exact set comes back through the undo,
// the selection of everything but one partial (kept as runs) included.
TEST_F(EditProgress, BeforeItsDialogALongEditLetsOnlyQuietEventsThrough)
{
    constexpr uint64_t kAnHour = 3600 * 1000;
    KoEditProgress::SetDialogDelay(kAnHour);
    KoEditProgress::SetQuietInterval(0);
    const SetSnapshot before = Snapshot(set);
    struct Step {
        const char* name;
        std::function<KoEditOutcome()> run;
    };
    bool performed = false;
    const Step steps[] = {
        {"transpose", [&] { return Transpose(3); }},
        {"undo", [&] { return KoUndoUnderProgress(set, undo, &performed); }},
        {"redo", [&] { return KoRedoUnderProgress(set, undo, &performed); }},
        {"undo again", [&] { return KoUndoUnderProgress(set, undo, &performed); }},
    };
    for (const Step& step : steps) {
        KoProgressCapture dialog;
        EXPECT_EQ(step.run(), KoEditOutcome::kDone) << step.name;
        EXPECT_GE(dialog.quietPasses, 1) << step.name;
        EXPECT_EQ(dialog.eventPasses, 0) << step.name << ": no dialog, so no input either";
        EXPECT_EQ(dialog.gaugeUpdates, 0) << step.name;
        EXPECT_TRUE(KoSetInvariantsHold(set)) << step.name;
    }
    EXPECT_EQ(Snapshot(set), before);

    KoEditProgress::SetDialogDelay(0);
    KoProgressCapture dialog;
    {
        KoEditProgressScope quiet("Edit", "Drawing the partials...", set.PartialCount(), KoEditDialog::kNever);
        for (int32_t i = 0; i < set.PartialCount(); ++i)
            KoEditProgress::Tick();
        EXPECT_FALSE(quiet.Cancelled());
    }
    EXPECT_GE(dialog.quietPasses, 1);
    EXPECT_EQ(dialog.eventPasses, 0) << "a scope that never shows a dialog";
}

TEST_F(EditProgress, CancelledUndoAndRedoLeaveTheExactSetAndHistory)
{
    const SetSnapshot before = Snapshot(set);
    ASSERT_EQ(Transpose(-5), KoEditOutcome::kDone);
    ASSERT_EQ(Transpose(2), KoEditOutcome::kDone);
    const SetSnapshot twice = Snapshot(set);

    struct Step {
        const char* name;
        bool forward;
    };
    for (const Step step : {Step{"undo", false}, Step{"redo", true}}) {
        if (step.forward) {
            bool performed = false;
            ASSERT_EQ(KoUndoUnderProgress(set, undo, &performed), KoEditOutcome::kDone);
            ASSERT_TRUE(performed);
        }
        const SetSnapshot start = Snapshot(set);
        bool performed = false;
        {
            KoProgressCapture dialog;
            dialog.cancelAfterEvents = 1;
            const KoEditOutcome outcome = step.forward ? KoRedoUnderProgress(set, undo, &performed)
                                                       : KoUndoUnderProgress(set, undo, &performed);
            EXPECT_EQ(outcome, KoEditOutcome::kCancelled) << step.name;
        }
        EXPECT_TRUE(performed) << step.name;
        EXPECT_TRUE(KoSetInvariantsHold(set)) << step.name;
        // Undo and redo restore the selection of the state they reach, so
        // the exact comparison includes it.
        EXPECT_EQ(Snapshot(set), start) << step.name;
    }
    bool performed = false;
    ASSERT_EQ(KoUndoUnderProgress(set, undo, &performed), KoEditOutcome::kDone);
    ASSERT_EQ(KoUndoUnderProgress(set, undo, &performed), KoEditOutcome::kDone);
    EXPECT_EQ(Snapshot(set), before);
    ASSERT_EQ(KoRedoUnderProgress(set, undo, &performed), KoEditOutcome::kDone);
    ASSERT_EQ(KoRedoUnderProgress(set, undo, &performed), KoEditOutcome::kDone);
    EXPECT_EQ(Snapshot(set), twice);
}

// A press of a nudge key long enough for the dialog keeps the next press
// out of its undo step, so that Cancel of the next takes back that press
// alone; quick presses still join into one step.
TEST_F(EditProgress, ACancelledNudgeAfterALongOneTakesBackItselfOnly)
{
    const auto louder = [&] {
        return KoRunCancellableEdit(set, undo, "Nudge", [&] {
            KoEdit::RecordNudgeUndo(undo, set, 1);
            const bool changed = KoEdit::ScaleAmp(set, 1.5f, false);
            KoEdit::RecordEditRedo(undo, set, false);
            return changed;
        });
    };
    const SetSnapshot before = Snapshot(set);
    {
        KoProgressCapture dialog;
        ASSERT_EQ(louder(), KoEditOutcome::kDone);
        ASSERT_GE(dialog.eventPasses, 1) << "the first press ran under the dialog";
    }
    const SetSnapshot afterFirst = Snapshot(set);
    {
        KoProgressCapture dialog;
        dialog.cancelAfterEvents = 1;
        EXPECT_EQ(louder(), KoEditOutcome::kCancelled);
    }
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_EQ(Snapshot(set), afterFirst);
    EXPECT_FALSE(undo.RedoAvailable());
    undo.PerformUndo(set);
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_FALSE(undo.UndoAvailable());

    // Quick presses (no dialog) join: one undo takes both back.
    KoEditProgress::SetDialogDelay(60000);
    KoProgressCapture dialog;
    ASSERT_EQ(louder(), KoEditOutcome::kDone);
    ASSERT_EQ(louder(), KoEditOutcome::kDone);
    EXPECT_EQ(dialog.eventPasses, 0);
    EXPECT_EQ(undo.GroupCount(), 1u);
    undo.PerformUndo(set);
    EXPECT_EQ(Snapshot(set), before);
}

TEST_F(EditProgress, ShortEditsOpenNoDialogAndLetNoEventThrough)
{
    KoEditProgress::SetDialogDelay(60000);
    KoProgressCapture dialog;
    dialog.cancelAfterEvents = 1;
    EXPECT_EQ(Transpose(3), KoEditOutcome::kDone);
    EXPECT_EQ(dialog.eventPasses, 0);
    EXPECT_FALSE(KoEditProgress::Running());
}

}
