// What a user does that must not lose work, through the real document under
// Xvfb: a breakpoint drag makes the document dirty so Close asks; the keys
// work right after a Save; an empty document saves and opens again; SIGTERM
// keeps unsaved changes; the floating windows follow the last action and do
// not cover a new document's status line.

#include "KoAppProcess.h"
#include "KoEditingFixture.h"
#include "KoSetInvariants.h"

#include "appkit/KoTransportWindow.h"
#include "formats/KoSDIFFile.h"
#include "view/KoFloatingWindows.h"
#include "view/KoPlaybackCursor.h"
#include "view/KoScroller.h"
#include "floating/KoStatusWindow.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <csignal>
#include <filesystem>

namespace {

class KoKeepTheWorkTest : public KoEditingTest {
protected:
    void TearDown() override
    {
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        KoEditingTest::TearDown();
    }

    // Client position of a time and frequency in the view.
    static wxPoint ClientOf(KoView* view, float seconds, float hz)
    {
        int x = 0, y = 0;
        view->GetViewScroll(&x, &y);
        return wxPoint(view->Scale().VirtualXOfTime(seconds) - x, view->Scale().VirtualYOfFreq(hz) - y);
    }

    // Presses the button at `from`, moves in steps to `to` and releases it.
    void Drag(KoView* view, const wxPoint& from, const wxPoint& to, int steps)
    {
        const auto moveTo = [&](const wxPoint& p) { KoMoveMouseTo(mUser, view, p); };
        moveTo(from);
        mUser.MouseDown();
        ASSERT_TRUE(KoYieldUntil([&] { return view->IsDragging(); }));
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        mUser.MouseUp();
        ASSERT_TRUE(KoYieldUntil([&] { return !view->IsDragging(); }));
    }

    // A native document holding ThreePartials.
    std::string SavedThreePartials(const std::string& name)
    {
        const std::string path = mTemp.File(name);
        EXPECT_TRUE(Write1TRCFile(path.c_str(), *ThreePartials(), {{"analysis-srate", 44100.0}}));
        return path;
    }
};

// A dragged breakpoint is a change like any other: Save is enabled and
// Close asks before the change is lost.
TEST_F(KoKeepTheWorkTest, ABreakpointDragMakesTheDocumentDirtyAndCloseAsks)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    set.minTimeSpan = 0.1f;
    KoView* view = document->View();
    document->Scroller()->ShowRange(1.0f, 2.0f, 0.0f, 1000.0f);  // every point of partial 0 shown
    ASSERT_TRUE(KoWaitForRepaint(view));
    ASSERT_FALSE(document->IsDirty());
    ASSERT_EQ(KoToolModel::CurrentTool, KoToolModel::kSelectTool);

    const float* point = set.Partial(0)->Row(5);  // 1.5 s, 205 Hz
    const float before[2] = {point[kParTime], point[kParFrequency]};
    const wxPoint from = ClientOf(view, before[0], before[1]);
    Drag(view, from, from + wxPoint(0, -30), 3);
    const Ko_Par& partial = *set.Partial(0);
    bool moved = false;
    for (int32_t k = 0; k < partial.PointCount(); ++k)
        moved = moved || (partial.Row(k)[kParTime] == before[0] && partial.Row(k)[kParFrequency] > before[1] + 1);
    ASSERT_TRUE(moved) << "the breakpoint went up";
    EXPECT_TRUE(KoSetInvariantsHold(set)) << "after the drag";

    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(MenuEnabled(document, kCmdSave));
    KoExpectMessage::Seen asked;
    wxTEST_DIALOG(document->Close(false), KoExpectMessage(kButtonCancel, &asked));
    EXPECT_TRUE(asked.shown);
    EXPECT_TRUE(asked.caption.StartsWith("Save changes to document")) << asked.caption;
    FlushDestroyed();
    EXPECT_EQ(Documents().size(), 1u) << "Cancel keeps the document";
}

// The progress dialog of a Save took the keyboard focus; it goes back to the
// document's view, so the tool keys work without a click.
TEST_F(KoKeepTheWorkTest, AfterASaveTheToolKeysWorkAtOnce)
{
    KoDocument* document = ShownDocument();
    document->SetDirty(true);
    Answer(mTemp.File("kept.sdif"));
    ASSERT_TRUE(Command(document, kCmdSave));
    ASSERT_FALSE(document->IsDirty());
    ASSERT_TRUE(KoYieldUntil([&] { return document->View()->HasFocus(); })) << "the view has the keyboard again";
    ASSERT_NE(KoToolModel::CurrentTool, KoToolModel::kTimeSelectTool);
    Press('i');
    EXPECT_TRUE(KoYieldUntil([] { return KoToolModel::CurrentTool == KoToolModel::kTimeSelectTool; }))
        << "I chose the time tool";
    EXPECT_TRUE(document->View()->HasFocus());
}

// Select All, Clear, Save, open again: an empty document, not an error.
TEST_F(KoKeepTheWorkTest, AnEmptyDocumentSavesAndOpensAgainEmpty)
{
    KoDocument* document = ShownDocument();
    Press('a', wxMOD_CONTROL);
    EXPECT_TRUE(KoSetInvariantsHold(*document->Partials())) << "after Select All";
    Press('b', wxMOD_CONTROL);
    EXPECT_TRUE(KoSetInvariantsHold(*document->Partials())) << "after Clear";
    ASSERT_EQ(document->Partials()->PartialCount(), 0);
    ASSERT_TRUE(document->IsDirty());
    const std::string path = mTemp.File("nothing.sdif");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSave));
    EXPECT_TRUE(mErrorBoxes->Boxes().empty()) << testing::PrintToString(mErrorBoxes->Boxes());
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(document->GetTitle(), "nothing.sdif");
    // An export has nothing to write, and says so.
    Answer(mTemp.File("nothing.txt"));
    ASSERT_TRUE(Command(document, kCmdExportAs));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].second, "The document has no partials to export.");

    CloseAllDocuments();
    App().DoOpen(wxString::FromUTF8(path));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->Partials()->PartialCount(), 0);
    EXPECT_TRUE(KoSetInvariantsHold(*Documents()[0]->Partials())) << "after opening";
    EXPECT_EQ(Documents()[0]->GetTitle(), "nothing.sdif");
    EXPECT_FALSE(Documents()[0]->IsDirty());
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 1u);
}

// What an Alt-scrub does to the engine's pitch reaches the transport window
// with the next refresh of the document's commands.
TEST_F(KoKeepTheWorkTest, TheTransportWindowFollowsTheEnginesPitch)
{
    KoDocument* document = DocumentWithPartials();
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    auto* transport = dynamic_cast<KoTransportWindow*>(KoFloatingWindows::sTransportWindow);
    ASSERT_TRUE(transport);
    const wxString shown = transport->ValueLabel(KoTransportControl::kPitch)->GetLabel();
    KoGetPlaybackCursor()->SetPitchFactor(2.0f);  // what the scrub tool with Alt does
    document->DoEnableDisableUI();
    EXPECT_EQ(transport->ValueLabel(KoTransportControl::kPitch)->GetLabel(),
              wxString::FromUTF8(KoTransportSettingOfEngine(KoTransportControl::kPitch, 2.0f).label));
    EXPECT_NE(transport->ValueLabel(KoTransportControl::kPitch)->GetLabel(), shown);
    KoGetPlaybackCursor()->SetPitchFactor(1.0f);
    document->DoEnableDisableUI();
}

// At the default placement the floating windows leave a new document's
// status line, where the help texts appear, in sight.
TEST_F(KoKeepTheWorkTest, FloatingWindowsDoNotCoverANewDocumentsStatusLine)
{
    KoDocument* first = NewDocument();
    ASSERT_TRUE(Command(first, kCmdShowTransport));
    ASSERT_TRUE(Command(first, kCmdShowStatus));
    ASSERT_TRUE(KoWaitUntilSettled(KoFloatingWindows::sTransportWindow));
    ASSERT_TRUE(KoWaitUntilSettled(KoFloatingWindows::sStatusWindow));
    KoDocument* document = NewDocument();
    ASSERT_TRUE(KoYieldUntil([&] { return document->GetStatusBar()->IsShownOnScreen(); }));
    const wxRect statusLine = document->GetStatusBar()->GetScreenRect();
    for (wxTopLevelWindow* window : {static_cast<wxTopLevelWindow*>(KoFloatingWindows::sTransportWindow),
                                     static_cast<wxTopLevelWindow*>(KoFloatingWindows::sStatusWindow)}) {
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->GetScreenRect().Intersects(statusLine))
            << window->GetTitle() << " covers the status line";
    }
}

// SIGTERM, as a desktop session sends it at logout, to the real program with
// an unsaved change: it asks nobody, exits with status 0 within seconds and
// the change is in a recovery copy.
TEST_F(KoKeepTheWorkTest, SigtermKeepsUnsavedChangesInARecoveryCopyAndExits)
{
    const std::string sdif = SavedThreePartials("piece.sdif");
    KoAppProcess korvo({sdif}, mTemp);
    ASSERT_TRUE(korvo.Started());
    std::vector<std::string> titles;
    ASSERT_TRUE(KoWaitForWindows({"piece.sdif"}, titles)) << testing::PrintToString(titles);

    // Select All and Clear, typed into the window as a user would. The
    // other process's state shows only in its title: a window still on its
    // way to its place may miss the click, so the same change is typed again
    // until the title shows it.
    bool changed = false;
    for (int attempt = 0; attempt < 4 && !changed; ++attempt) {
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(KoFindKorvoWindow("piece.sdif", &x, &y, &width, &height));
        KoMovePointer(mUser, wxPoint(x + width / 2, y + height / 2));
        mUser.MouseClick();  // into the view, which takes the keyboard
        mUser.Char('a', wxMOD_CONTROL);
        mUser.Char('b', wxMOD_CONTROL);
        changed = KoWaitForWindows({"*piece.sdif"}, titles, std::chrono::seconds(5));
    }
    ASSERT_TRUE(changed) << "the change shows: " << testing::PrintToString(titles);

    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(10)), 0);

    const std::filesystem::path folder = std::filesystem::path(mTemp.File("home")) / ".KORVO-recovery";
    std::vector<std::filesystem::path> copies;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            copies.push_back(entry.path());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].filename().string().rfind("piece.sdif", 0), 0u) << copies[0];
    App().DoOpen(wxString::FromUTF8(copies[0].string()));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->Partials()->PartialCount(), 0) << "the cleared document, as it was at SIGTERM";
}

}
