// The progress and amount dialogs, the message boxes and the screen area.

#include "KoAppFixture.h"

#include "appkit/KoAmountDialog.h"
#include "appkit/KoProgressDialog.h"
#include "appkit/KoUtils.h"
#include "base/KoClock.h"
#include "base/KoErrorBox.h"
#include "base/KoProgress.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>

namespace {

// Swaps the clock for mNow so time moves only when a test adds to it, resets the throttle so the
// first call updates, then opens the dialog held by mProgress.
class KoProgressTest : public KoAppTest {
protected:
    void SetUp() override
    {
        KoAppTest::SetUp();
        KoSetClockForTesting([this] { return mNow; });
        // Without the reset, a throttle time left over from an earlier test could suppress the
        // first update here.
        KoResetProgressThrottle();
        mProgress = std::make_unique<StOpenProgressDialog>("Open", "Opening file...");
        ASSERT_TRUE(gOpenProgressDialog);
    }
    void TearDown() override
    {
        // Destroying the holder must clear gOpenProgressDialog; this is checked before the base
        // teardown runs.
        mProgress.reset();
        EXPECT_EQ(gOpenProgressDialog, nullptr);
        KoAppTest::TearDown();
    }

    // Clicks the dialog's Cancel button with the mouse.
    void ClickCancel()
    {
        auto* cancel = dynamic_cast<wxButton*>(gOpenProgressDialog->FindWindow(kButtonCancel));
        ASSERT_TRUE(cancel);
        // The button must be on screen and the dialog settled before the click; otherwise the
        // simulated click could land somewhere else.
        ASSERT_TRUE(KoYieldUntil([&] { return cancel->IsShownOnScreen(); }));
        ASSERT_TRUE(KoWaitUntilSettled(gOpenProgressDialog));
        wxUIActionSimulator mouse;
        // Aims 8 pixels inside the button's top-left corner.
        KoMovePointer(mouse, cancel->GetScreenRect().GetPosition() + wxPoint(8, 8));
        mouse.MouseClick();
        ASSERT_TRUE(KoYieldUntil([] { return gOpenProgressDialog->mCancelled; }));
    }

    // The starting value carries no meaning; only the amounts each test adds to it matter to the
    // throttle.
    uint64_t mNow = 100000;  // ms
    std::unique_ptr<StOpenProgressDialog> mProgress;
};

TEST_F(KoProgressTest, CallsWithin125MillisecondsUpdateOnceUnlessForced)
{
    EXPECT_EQ(gOpenProgressDialog->GetTitle(), "Open");
    // Progress is kept in thousandths, so 300 of 1000 shows 300 and, further down, byte 4 of 10
    // shows 400.
    EXPECT_TRUE(SetReadProgress(int64_t(300), 1000, false));
    EXPECT_EQ(gOpenProgressDialog->Progress(), 300);
    mNow += 50;
    EXPECT_TRUE(SetReadProgress(int64_t(600), 1000, false));
    EXPECT_EQ(gOpenProgressDialog->Progress(), 300);
    EXPECT_TRUE(SetReadProgress(int64_t(600), 1000, true));
    EXPECT_EQ(gOpenProgressDialog->Progress(), 600);
    // 126 ms after the forced update at +50, which is past the 125 ms window, so 700 is shown.
    mNow += 126;
    EXPECT_TRUE(SetReadProgress(int64_t(700), 1000, false));
    EXPECT_EQ(gOpenProgressDialog->Progress(), 700);

    // The file overload keeps its own time and reads the file's position.
    KoTempDir dir;
    FILE* file = std::fopen(dir.File("bytes").c_str(), "w+b");
    ASSERT_TRUE(file);
    std::fputs("0123456789", file);
    std::fseek(file, 4, SEEK_SET);
    EXPECT_TRUE(SetReadProgress(file, 10, false));
    // This update happened at the same moment as the integer call before it, which shows the file
    // overload keeps its own timer.
    EXPECT_EQ(gOpenProgressDialog->Progress(), 400);
    std::fseek(file, 8, SEEK_SET);
    mNow += 50;
    EXPECT_TRUE(SetReadProgress(file, 10, false));
    // 50 ms after the last file update, so byte 8 (800) is held back and 400 stays.
    EXPECT_EQ(gOpenProgressDialog->Progress(), 400);
    std::fclose(file);
}

TEST_F(KoProgressTest, CancelMakesEveryLaterCallReturnFalse)
{
    EXPECT_TRUE(SetReadProgress(int64_t(1), 10, true));
    ClickCancel();
    EXPECT_FALSE(gOpenProgressDialog->IsShown());
    // Within the same 125 ms and after it, forced or not.
    EXPECT_FALSE(SetReadProgress(int64_t(2), 10, false));
    // Even a null file returns false once the dialog is cancelled.
    EXPECT_FALSE(SetReadProgress(nullptr, 10, false));
    mNow += 500;
    EXPECT_FALSE(SetReadProgress(int64_t(3), 10, true));
}

TEST_F(KoProgressTest, EscapeAndAltPeriodCancel)
{
    // Escape and then Alt+period, each on a fresh dialog, because a cancelled dialog stays
    // cancelled.
    for (int flags : {wxACCEL_NORMAL, wxACCEL_ALT}) {
        // The old holder is released before the new dialog is made, so only one progress dialog is
        // open.
        mProgress.reset();
        mProgress = std::make_unique<StOpenProgressDialog>("Save", "Saving file...");
        gOpenProgressDialog->Raise();
        ASSERT_TRUE(KoWaitUntilSettled(gOpenProgressDialog));
        wxUIActionSimulator keys;
        KoMovePointer(keys, gOpenProgressDialog->GetScreenRect().GetPosition() + wxPoint(20, 20));
        gOpenProgressDialog->SetFocus();
        // Keys go to whichever window has focus, so the test waits until focus is inside the
        // dialog.
        ASSERT_TRUE(KoYieldUntil([] {
            const wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == gOpenProgressDialog;
        }));
        // With Alt the period key is sent; without a modifier, Escape.
        keys.Char(flags == wxACCEL_ALT ? int('.') : int(WXK_ESCAPE), flags == wxACCEL_ALT ? wxMOD_ALT : wxMOD_NONE);
        EXPECT_TRUE(KoYieldUntil([] { return gOpenProgressDialog->mCancelled; })) << "flags " << flags;
        // A forced update right after the cancel is refused.
        EXPECT_FALSE(SetReadProgress(int64_t(1), 2, true));
    }
}

TEST_F(KoAppTest, ProgressWithoutADialogStillLetsEventsRun)
{
    ASSERT_EQ(gOpenProgressDialog, nullptr);
    bool ran = false;
    wxTheApp->CallAfter([&] { ran = true; });
    // With no dialog, a forced call still runs pending events: the CallAfter lambda has run by the
    // time it returns true.
    EXPECT_TRUE(SetReadProgress(int64_t(5), 10, true));
    EXPECT_TRUE(ran);
    // A null file with a total of 0 is accepted when there is no dialog.
    EXPECT_TRUE(SetReadProgress(nullptr, 0, false));
}

TEST_F(KoAppTest, ProgressHolderClosesItsDialogOnce)
{
    KoProgressDialog* first = nullptr;
    {
        StOpenProgressDialog progress("Export", "Exporting file...");
        first = gOpenProgressDialog;
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->IsShown());
        // A second operation replaces the dialog; the first holder then has
        // nothing left to close.
        StOpenProgressDialog nested("Save", "Saving copy...");
        EXPECT_NE(gOpenProgressDialog, first);
        // Release closes the nested dialog and clears the global pointer, so the outer holder
        // finds nothing to close when the block ends.
        nested.Release();
        EXPECT_EQ(gOpenProgressDialog, nullptr);
    }
    EXPECT_EQ(gOpenProgressDialog, nullptr);
    // When the exception leaves the scope, the holder closes its dialog during unwinding.
    try {
        StOpenProgressDialog progress("Import", "Importing file...");
        throw std::runtime_error("the import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(gOpenProgressDialog, nullptr);
}

// A real modal run of the amount dialog: the whole text is selected at the
// first idle time, Escape cancels with 5101, OK hands the edited text back.
class KoAmountDialogTest : public KoAppTest {
protected:
    // The simulated user is queued with CallAfter and runs inside ShowModal's event loop. It waits
    // until the dialog is on screen and its first idle pass is done, then acts.
    int RunModal(KoAmountDialog& dialog, const std::function<void()>& user)
    {
        AllowRealDialogs();
        wxTheApp->CallAfter([&] {
            // mFirstIdle false means the first idle pass, which selects the text, has already run.
            if (!KoYieldUntil([&] { return dialog.IsShownOnScreen() && !dialog.mFirstIdle; })) {
                ADD_FAILURE() << "the amount dialog did not appear";
                // -1 and the watchdog's -2 differ from OK (5100) and Cancel (5101), so a failed
                // run cannot pass as a real answer.
                dialog.EndModal(-1);
                return;
            }
            if (!KoWaitUntilSettled(&dialog))
                ADD_FAILURE() << "the amount dialog did not settle where it was put";
            user();
        });
        // Never hang the run if the simulated user fails.
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ADD_FAILURE() << "the amount dialog did not close";
            dialog.EndModal(-2);
        });
        // After 10 seconds the watchdog ends the modal loop, so ShowModal always returns.
        watchdog.StartOnce(10000);
        return dialog.ShowModal();
    }
};

TEST_F(KoAmountDialogTest, SelectsTheTextAndEscapeCancels)
{
    wxString amount = "12";
    KoAmountDialog dialog("Transpose", "Transposition: ", "semitones", amount);
    long from = -1;
    long to = -1;
    const int result = RunModal(dialog, [&] {
        dialog.mValueText->GetSelection(&from, &to);
        wxUIActionSimulator keys;
        KoMovePointer(keys, dialog.mValueText->GetScreenRect().GetPosition() + wxPoint(5, 5));
        keys.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, 5101);
    // 0 to 2 covers both characters of "12", so the whole text was selected.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    // Cancelling leaves the caller's string untouched.
    EXPECT_EQ(amount, "12");
    EXPECT_EQ(dialog.GetTitle(), "Transpose");
}

TEST_F(KoAmountDialogTest, OKHandsBackTheEditedNumber)
{
    wxString amount = "+6";
    KoAmountDialog dialog("Change Amplitude", "Amplitude Change: ", "dB", amount);
    const int result = RunModal(dialog, [&] {
        wxUIActionSimulator keys;
        KoMovePointer(keys, dialog.mValueText->GetScreenRect().GetPosition() + wxPoint(5, 5));
        // Typing replaces the selected "+6" with the new text.
        keys.Text("-3x.5");  // the letter is not admitted
        // Waits up to 2 seconds for the filtered text, so Return does not arrive before the last
        // characters.
        KoYieldUntil([&] { return dialog.mValueText->GetValue() == "-3.5"; }, std::chrono::seconds(2));
        keys.Char(WXK_RETURN);
    });
    EXPECT_EQ(result, 5100);
    EXPECT_EQ(amount, "-3.5");
}

TEST_F(KoAppTest, ErrorBoxesAreModalMessagesWithTheErrorIcon)
{
    mErrorBoxes.reset();  // the application's own error box, answered below
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(ShowErrorDialog("Error opening analysis file \"x.sdif\".", " "),
                  KoExpectMessage(wxID_OK, &seen));
    EXPECT_EQ(seen.caption, "Error opening analysis file \"x.sdif\".");
    // The message is passed through exactly, even when it is a single space.
    EXPECT_EQ(seen.message, " ");
    EXPECT_TRUE(seen.style & wxICON_ERROR);
    EXPECT_TRUE(seen.style & wxSTAY_ON_TOP);
}

TEST_F(KoAppTest, MessageDialogsReturnTheButtonPressed)
{
    // Each button is answered in turn, and ShowMessageDialog must return exactly that id.
    for (int button : {wxID_YES, wxID_NO, wxID_CANCEL, wxID_OK}) {
        int result = 0;
        KoExpectMessage::Seen seen;
        wxTEST_DIALOG(result = ShowMessageDialog("Caption", "Message", wxYES_NO | wxCANCEL | wxICON_QUESTION, nullptr),
                      KoExpectMessage(button, &seen));
        EXPECT_EQ(result, button);
        EXPECT_EQ(seen.caption, "Caption");
        EXPECT_EQ(seen.message, "Message");
        EXPECT_TRUE(seen.style & wxICON_QUESTION);
    }
    // Ties the raw numbers used elsewhere in these tests to the toolkit's button ids.
    EXPECT_EQ(wxID_OK, 5100);
    EXPECT_EQ(wxID_CANCEL, 5101);
    EXPECT_EQ(wxID_YES, 5103);
    EXPECT_EQ(wxID_NO, 5104);
}

TEST_F(KoAppTest, WindowBoundsAreTheDisplaysClientArea)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    GetWindowPositionBounds(&left, &top, &right, &bottom);
    EXPECT_EQ(left, area.GetLeft());
    EXPECT_EQ(top, area.GetTop());
    // wxRect's GetRight and GetBottom give the last pixel inside the area, so the bounds are one
    // past it. For an area at x 0 that is 1600 wide, GetRight is 1599 and right is 1600.
    EXPECT_EQ(right, area.GetRight() + 1);
    EXPECT_EQ(bottom, area.GetBottom() + 1);
    // Null pointers for all four bounds are accepted and nothing is written.
    GetWindowPositionBounds(nullptr, nullptr, nullptr, nullptr);
}

}
