// Selections and nudges long enough to run under a progress dialog, in a
// real document window: Cancel puts back exactly what was selected (these
// selections leave no undo step) or takes the nudge back, and closing the
// document waits for the selection. The
// dialog opens at once here, and the user's Cancel or close request comes at
// its first event pass.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoProgressDialog.h"
#include "model/KoEditProgress.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>

namespace {

// Counts the key presses other than modifiers.
class KeyPresses : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_DOWN) {
            const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
            if (code != WXK_CONTROL && code != WXK_SHIFT && code != WXK_ALT && code != WXK_RAW_CONTROL)
                ++count;
        }
        return Event_Skip;
    }
    int count = 0;
};

class KoLongSelectionTest : public KoEditingTest {
protected:
    // A key whose work opens the progress dialog: the dialog takes the key's
    // release, so the press is done once the key was handled (all of its
    // work runs in the handler).
    void PressForLongWork(int key, int modifiers)
    {
        KeyPresses presses;
        wxEvtHandler::AddFilter(&presses);
        wxUIActionSimulator user;
        user.Char(key, modifiers);
        EXPECT_TRUE(KoYieldUntil([&] { return presses.count > 0 && !KoEditProgress::Running(); },
                                 std::chrono::seconds(3)))
            << "key " << key << " was not handled";
        wxEvtHandler::RemoveFilter(&presses);
    }

    void SetUp() override
    {
        KoEditingTest::SetUp();
        KoEditProgress::SetDialogDelay(0);
    }
    void TearDown() override
    {
        KoEditProgress::SetDialogDelay(500);
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        KoEditingTest::TearDown();
    }
};

TEST_F(KoLongSelectionTest, CancelLeavesTheSelectionAsItWas)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    KoView* view = document->View();
    const struct {
        const char* name;
        const char* dialogTitle;
        std::function<void()> select;
    } cases[] = {
        {"Select All", "Select All", [&] { PressForLongWork('a', wxMOD_CONTROL); }},
        // The time tool's band from 0.5 s to 2.2 s over the whole height.
        {"time band", "Select",
         [&] {
             Press('i');
             ASSERT_EQ(KoToolModel::CurrentTool, KoToolModel::kTimeSelectTool);
             KoDragMouse(mUser, view, KoClientOf(view, 0.5f, 300), KoClientOf(view, 2.2f, 300), 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        set.SelectNone();
        SelectPartial(document, 1);  // 2.5 s to 3.5 s at 500 Hz
        const SetSnapshot before = Snapshot(set);
        const SetBounds bounds = BoundsOf(set);
        {
            KoCancelAtFirstEvents cancel(c.dialogTitle);
            c.select();
        }
        EXPECT_TRUE(KoSetInvariantsHold(set));
        EXPECT_EQ(Snapshot(set), before);
        EXPECT_EQ(BoundsOf(set), bounds);
        EXPECT_FALSE(document->UndoManager()->UndoAvailable());
        EXPECT_FALSE(document->IsDirty());
        EXPECT_EQ(gOpenProgressDialog, nullptr);

        // Not cancelled, the same selection is made.
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        c.select();
        EXPECT_TRUE(KoSetInvariantsHold(set));
        EXPECT_TRUE(set.Partial(0)->HasSelection()) << "1 s to 2 s lies in both";
        EXPECT_FALSE(Snapshot(set) == before);
    }
}

// A nudge key long enough for the dialog: Cancel takes that press back
// alone; the press before it keeps its own undo step.
TEST_F(KoLongSelectionTest, ACancelledNudgeTakesBackThatPressAlone)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    SelectPartial(document, 0);
    const SetSnapshot before = Snapshot(set);
    PressForLongWork('=', wxMOD_CONTROL);  // 1.5 dB louder
    const SetSnapshot once = Snapshot(set);
    ASSERT_FALSE(once == before);
    {
        KoCancelAtFirstEvents cancel("Edit");
        PressForLongWork('=', wxMOD_CONTROL);
    }
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_EQ(Snapshot(set), once);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_FALSE(document->UndoManager()->RedoAvailable());
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
}

// The operation gate holds for a selection as for an edit: the close request
// cancels it, and the window closes once it has been put back.
TEST_F(KoLongSelectionTest, ClosingADocumentDuringASelectionWaitsForIt)
{
    KoDocument* document = ShownDocument();
    wxWeakRef<KoDocument> watched(document);
    bool dialogSeen = false;
    document->CallAfter([&] {
        dialogSeen = gOpenProgressDialog != nullptr && gOpenProgressDialog->GetTitle() == "Select All";
        document->Close(false);
    });
    ASSERT_TRUE(Command(document, kCmdSelectAll));

    ASSERT_TRUE(watched) << "the close waited for the selection";
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(KoSetInvariantsHold(*document->Partials()));
    EXPECT_FALSE(document->Partials()->hasSelection);
    for (int32_t i = 0; i < document->Partials()->PartialCount(); ++i)
        EXPECT_FALSE(document->Partials()->Partial(i)->HasSelection()) << i;

    KoRunDeferredActions();
    FlushDestroyed();
    EXPECT_FALSE(watched);
}

}
