// Time Warp..., Frequency Warp... and Frequency Modulate... in real document
// windows: each through its menu item with its dialog answered, one undo
// restoring the partials exactly, and an entry the command refuses keeping
// the dialog open with the reason.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "document/KoWarpDialogs.h"

#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

using KoWarpCommandsTest = KoEditingTest;

// The sentence under a dialog's fields, as one line (the label wraps it).
wxString ProblemOf(wxStaticText* problem)
{
    wxString text = problem->GetLabel();
    text.Replace("\n", " ");
    return text;
}

// Each command on the three partials (1-2 s at 200 Hz, 2.5-3.5 s at 500
// Hz, 0-4 s at 800 Hz): what it did, then one undo.
TEST_F(KoWarpCommandsTest, EachDialogThroughItsMenuItemAndOneUndoRestoresExactly)
{
    KoDocument* document = DocumentWithPartials();
    Ko_ParSet& set = *document->Partials();
    const SetSnapshot original = Snapshot(set);

    const auto warp = [](const char* pairs) {
        return KoExpectDialog<KoWarpDialog>(wxID_OK, [pairs](KoWarpDialog* dialog) {
            dialog->mPairs->SetValue(pairs);
            EXPECT_TRUE(dialog->Validate()) << dialog->mProblem->GetLabel();
        });
    };
    const struct {
        const char* name;
        int command;
        std::function<void()> answer;
        std::function<void(const Ko_ParSet&)> check;
    } cases[] = {
        {"time warp doubling 1 to 2 s", kCmdTimeWarp,
         [&] { wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTimeWarp)), warp("0 0, 1 1, 2 3, 10 11")); },
         [](const Ko_ParSet& after) {
             EXPECT_FLOAT_EQ(after.Partial(0)->endTime, 3.0f);
             EXPECT_FLOAT_EQ(after.Partial(1)->startTime, 3.5f);
             EXPECT_FLOAT_EQ(after.maxTime, 5.0f);
         }},
        {"frequency warp above 500 Hz", kCmdFrequencyWarp,
         [&] { wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdFrequencyWarp)), warp("0 0, 500 500, 1000 1100")); },
         [](const Ko_ParSet& after) {
             EXPECT_FLOAT_EQ(after.Partial(0)->minFreq, 200.0f);
             EXPECT_FLOAT_EQ(after.Partial(2)->minFreq, 500 + 1.2f * 300);
         }},
        {"vibrato of 6 Hz, 30 cents", kCmdFrequencyModulate,
         [&] {
             wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdFrequencyModulate)),
                           KoExpectDialog<KoModulateDialog>(wxID_OK, [](KoModulateDialog* dialog) {
                               EXPECT_EQ(dialog->GetTitle(), "Frequency Modulate");
                               dialog->mRate->SetValue("6");
                               dialog->mDepth->SetValue("30");
                               EXPECT_TRUE(dialog->Validate());
                           }));
         },
         [](const Ko_ParSet& after) {
             // 10 points a second become 48 or more.
             EXPECT_GE(after.Partial(2)->PointCount(), 4 * 48);
             // A crest near the end, where the partial is at about 839 Hz.
             EXPECT_GT(after.Partial(2)->maxFreq, 839 * std::exp2(28 / 1200.0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document->SetDirty(false);
        ASSERT_TRUE(MenuEnabled(document, c.command));
        c.answer();
        EXPECT_TRUE(KoSetInvariantsHold(set));
        EXPECT_FALSE(Snapshot(set) == original);
        c.check(set);
        EXPECT_TRUE(document->IsDirty());
        ASSERT_TRUE(Command(document, kCmdUndo));
        EXPECT_EQ(Snapshot(set), original);
        EXPECT_TRUE(KoSetInvariantsHold(set));
    }
}

// OK with pairs that are not increasing, or that would take the partials
// before 0 s, or with a rate out of range shows the reason in the dialog,
// which stays open; the dialog then starts from what was typed last.
TEST_F(KoWarpCommandsTest, ARefusedEntryKeepsTheDialogOpenWithItsReason)
{
    KoDocument* document = DocumentWithPartials();
    const SetSnapshot original = Snapshot(*document->Partials());
    wxString shown;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTimeWarp)),
                  KoExpectDialog<KoWarpDialog>(wxID_CANCEL, [&](KoWarpDialog* dialog) {
                      EXPECT_EQ(dialog->GetTitle(), "Time Warp");
                      shown = dialog->mPairs->GetValue();
                      const struct {
                          const char* pairs;
                          const char* reason;
                      } cases[] = {
                          {"0 0, 1 0", "The new values must increase strictly from pair to pair, so that the order "
                                       "of the points is kept: 0 s does not come after 0 s."},
                          {"1 1, 1 2", "The old values must increase strictly"},
                          {"0 -2, 1 1", "before 0 s, the earliest time a set can hold"},
                          {"0 0", "two pairs or more"},
                          {"0", "\"0\" is not a pair"},
                      };
                      for (const auto& c : cases) {
                          dialog->mPairs->SetValue(c.pairs);
                          EXPECT_FALSE(dialog->Validate()) << c.pairs;
                          EXPECT_NE(ProblemOf(dialog->mProblem).Find(c.reason), wxNOT_FOUND)
                              << c.pairs << ": " << ProblemOf(dialog->mProblem);
                      }
                      dialog->mPairs->SetValue("0 0, 1 1.5");
                      EXPECT_TRUE(dialog->Validate());
                      EXPECT_EQ(dialog->mProblem->GetLabel(), "");
                  }));
    EXPECT_EQ(shown, "0 0, 1 1");
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTimeWarp)),
                  KoExpectDialog<KoWarpDialog>(wxID_CANCEL, [&](KoWarpDialog* dialog) {
                      shown = dialog->mPairs->GetValue();
                  }));
    EXPECT_EQ(shown, "0 0, 1 1.5");

    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdFrequencyModulate)),
                  KoExpectDialog<KoModulateDialog>(wxID_CANCEL, [&](KoModulateDialog* dialog) {
                      dialog->mRate->SetValue("0");
                      EXPECT_FALSE(dialog->Validate());
                      EXPECT_EQ(ProblemOf(dialog->mProblem), "The rate must be a number of Hz above 0 and at most 100.");
                      dialog->mRate->SetValue("5");
                      dialog->mFadeIn->SetValue("soon");
                      EXPECT_FALSE(dialog->Validate());
                      EXPECT_EQ(ProblemOf(dialog->mProblem), "The fade-in must be a number of seconds.");
                  }));
    EXPECT_EQ(Snapshot(*document->Partials()), original);
    EXPECT_FALSE(document->IsDirty());
}

}
