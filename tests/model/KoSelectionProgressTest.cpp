#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTestCapture.h"

#include "model/KoParSetEdit.h"
#include "model/KoParSetSelect.h"
#include "model/KoSelectionProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// A long selection cancelled from its progress dialog leaves exactly the
// selection that was there, partial by partial, and the set's selection
// bounds. The dialog opens at once here (no delay) and the stand-in dialog
// cancels at its first event pass.

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class SelectionProgress : public testing::Test {
protected:
    Ko_ParSet set{0, true};

    void SetUp() override
    {
        KoEditProgress::SetDialogDelay(0);
        // Partials spread over 30 s, of 40 points each.
        for (int i = 0; i < 3000; ++i)
            set.AppendElem(MakeRamp(40, 0.01f * float(i), 0.003f, 50.0f + float(i % 700), 4).release());
        set.UpdateTimeSet();
        // A selection of several shapes: whole partials, runs in the middle,
        // two runs in one partial, and partials without any.
        for (int i = 0; i < set.PartialCount(); i += 3)
            set.Partial(i)->selection.AddRange(0, 40);
        for (int i = 1; i < set.PartialCount(); i += 7) {
            set.Partial(i)->selection.AddRange(3, 9);
            set.Partial(i)->selection.AddRange(20, 31);
        }
        KoEdit::UpdateSelectionBounds(set);
    }
    void TearDown() override { KoEditProgress::SetDialogDelay(500); }
};

struct SelectionCase {
    const char* name;
    std::function<void(Ko_ParSet&)> select;
};

void SelectTimeRange(Ko_ParSet& set, KoSelectMode mode, KoSelectWhole whole)
{
    KoSelectPointsIn(set, {8.0f, 17.5f, -kInfinity, kInfinity}, mode, whole);
}

const SelectionCase kCases[] = {
    {"select all", [](Ko_ParSet& s) { KoEdit::SelectAll(s); }},
    {"select none", [](Ko_ParSet& s) { s.SelectNone(); }},
    {"time range", [](Ko_ParSet& s) { SelectTimeRange(s, KoSelectMode::kReplace, KoSelectWhole::kPoints); }},
    {"time range added", [](Ko_ParSet& s) { SelectTimeRange(s, KoSelectMode::kAdd, KoSelectWhole::kPoints); }},
    {"time range removed", [](Ko_ParSet& s) { SelectTimeRange(s, KoSelectMode::kRemove, KoSelectWhole::kPoints); }},
    {"within time range", [](Ko_ParSet& s) { SelectTimeRange(s, KoSelectMode::kWithin, KoSelectWhole::kPoints); }},
    {"whole partials in a box",
     [](Ko_ParSet& s) {
         KoSelectPointsIn(s, {5.0f, 9.0f, 200.0f, 400.0f}, KoSelectMode::kAdd, KoSelectWhole::kPartials);
     }},
};

TEST_F(SelectionProgress, CancelledSelectionsLeaveTheExactSelection)
{
    const SetSnapshot before = Snapshot(set);
    const SetBounds bounds = BoundsOf(set);
    for (const SelectionCase& c : kCases) {
        {
            KoProgressCapture dialog;
            dialog.cancelAfterEvents = 1;
            EXPECT_EQ(KoRunCancellableSelection(set, "Select", [&] { c.select(set); }), KoEditOutcome::kCancelled)
                << c.name;
            EXPECT_GE(dialog.eventPasses, 1) << c.name;
        }
        EXPECT_TRUE(KoSetInvariantsHold(set)) << c.name;
        EXPECT_EQ(Snapshot(set), before) << c.name;
        EXPECT_EQ(BoundsOf(set), bounds) << c.name;

        // Not cancelled, the same selection changes what is selected.
        KoProgressCapture dialog;
        EXPECT_EQ(KoRunCancellableSelection(set, "Select", [&] { c.select(set); }), KoEditOutcome::kDone) << c.name;
        EXPECT_TRUE(KoSetInvariantsHold(set)) << c.name;
        EXPECT_FALSE(Snapshot(set) == before) << c.name;
        // Back to the starting selection for the next case.
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            set.Partial(i)->selection.clear();
            for (const auto& [first, end] : before.partials[size_t(i)].selection)
                set.Partial(i)->selection.AddRange(first, end);
        }
        KoEdit::UpdateSelectionBounds(set);
        ASSERT_EQ(Snapshot(set), before) << c.name;
    }
}

TEST_F(SelectionProgress, ShortSelectionsOpenNoDialog)
{
    KoEditProgress::SetDialogDelay(60000);
    KoProgressCapture dialog;
    dialog.cancelAfterEvents = 1;
    EXPECT_EQ(KoRunCancellableSelection(set, "Select All", [&] { KoEdit::SelectAll(set); }), KoEditOutcome::kDone);
    EXPECT_EQ(dialog.eventPasses, 0);
    EXPECT_FALSE(KoEditProgress::Running());
    EXPECT_TRUE(KoSetInvariantsHold(set));
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        ASSERT_EQ(set.Partial(i)->selection.size(), 1u) << i;
    // Outside a run, the selection code changes selections as before.
    set.SelectNone();
    EXPECT_FALSE(set.hasSelection);
    EXPECT_TRUE(set.Partial(0)->selection.empty());
}

}
