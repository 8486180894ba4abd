/*
 * Sets up and tears down the shared state that every GUI test declared in KoAppFixture.h relies
 * on. SetUp installs a key-release counter, a hook that fails and cancels unexpected modal
 * dialogs, error-box capture and a file chooser that records each request and returns the next
 * queued answer. It then resets the clock, the progress throttle and the remembered amount texts,
 * closes every document and makes the shared windows if they are missing. TearDown undoes this in
 * turn and checks that every queued answer was used. The helpers send commands, list and close
 * documents, flush deferred deletes and press keys, waiting for each key's release and for idle
 * time.
 */
#include "KoAppFixture.h"

#include "app/KoAnalyzeDialog.h"

#include "app/KoConsole.h"
#include "appkit/KoProgressDialog.h"
#include "base/KoClock.h"
#include "base/KoProgress.h"

#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/textctrl.h>

#include <wx/list.h>
#include <wx/uiaction.h>

namespace {

// The last resort: a modal dialog nobody expected.
class KoUnexpectedDialogHook : public wxModalDialogHook {
public:
    KoUnexpectedDialogHook() { Register(); }
    ~KoUnexpectedDialogHook() override { Unregister(); }

protected:
    // Returning anything but wxID_NONE keeps the dialog from showing and makes its ShowModal
    // return that value, so a forgotten answer cancels the dialog instead of blocking the run.
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}

void KoCancelAtFirstEvents::ProcessEvents()
{
    // Only the progress dialog with the matching title is cancelled, or any when no title was
    // given; with no progress dialog open, nothing happens.
    if (gOpenProgressDialog && (mTitle.empty() || gOpenProgressDialog->GetTitle() == mTitle))
        gOpenProgressDialog->mCancelled = true;
}

void KoAppTest::SetUp()
{
    wxEvtHandler::AddFilter(&mReleases);
    mUnexpectedDialogs = std::make_unique<KoUnexpectedDialogHook>();
    mErrorBoxes = std::make_unique<KoErrorBoxCapture>();
    KoSetFileChooser([this](const KoFileRequest& request) {
        mRequests.push_back(request);
        // A request with nothing queued fails the test and answers with an empty path, which the
        // header's Answer comment treats as cancelling.
        if (mAnswers.empty()) {
            ADD_FAILURE() << "no answer queued for the file request \"" << request.message.utf8_string() << "\"";
            return wxString();
        }
        const wxString answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    });
    KoSetClockForTesting({});
    KoResetProgressThrottle();
    KoDocument::ForgetAmountTexts();
    CloseAllDocuments();
    // The shared windows are made only when one of them is missing, so they carry over from test
    // to test.
    if (!KoApp::sConsole || !gMacToplevel)
        App().CreateSharedWindows();
    App().mLastOpenDirectory.clear();
}

void KoAppTest::TearDown()
{
    wxEvtHandler::RemoveFilter(&mReleases);
    CloseAllDocuments();
    dlogcloser::Close(&gOpenProgressDialog);
    KoSetFileChooser({});
    KoSetClockForTesting({});
    // Each test starts from the analysis dialog's defaults.
    KoAnalyzeDialog::ForgetSettings();
    // A leftover answer means the test queued a file request that never came.
    EXPECT_TRUE(mAnswers.empty()) << mAnswers.size() << " file answers were not used";
    mErrorBoxes.reset();
    mUnexpectedDialogs.reset();
    // Runs the deferred deletes of closed windows so the next test starts with none pending.
    FlushDestroyed();
}

bool KoAppTest::Command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    // ProcessWindowEvent returns true when some handler took the event, which is what Command
    // reports.
    return window->ProcessWindowEvent(event);
}

KoDocument* KoAppTest::NewDocument()
{
    const size_t before = KoDocument::Windows().size();
    wxCommandEvent unused;
    App().OnNew(unused);
    EXPECT_EQ(KoDocument::Windows().size(), before + 1);
    // Relies on the new document being the last entry in Windows().
    return KoDocument::Windows().back();
}

std::vector<KoDocument*> KoAppTest::Documents()
{
    // Returns a copy, so callers can close documents while they walk it.
    return {KoDocument::Windows().begin(), KoDocument::Windows().end()};
}

void KoAppTest::CloseAllDocuments()
{
    for (KoDocument* document : Documents()) {
        // Clearing the dirty flag first is what lets the document close without asking.
        document->SetDirty(false);
        document->Destroy();
    }
    FlushDestroyed();
}

void KoAppTest::FlushDestroyed()
{
    // Destroy only queues a window on wxPendingDelete, so this yields until the idle processing
    // has deleted each queued window.
    KoYieldUntil([] { return wxPendingDelete.IsEmpty(); });
}

int KoAppTest::KeyReleases::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_KEY_UP) {
        const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
        // Releases of Shift, Control, Alt and raw Control are not counted, so Press waits for the
        // key itself.
        if (key != WXK_SHIFT && key != WXK_CONTROL && key != WXK_ALT && key != WXK_RAW_CONTROL)
            ++mCount;
    }
    // Event_Skip lets each event go on to its normal handlers; the filter only counts.
    return Event_Skip;
}

void KoAppTest::ShowToTheUser(KoDocument* document)
{
    const wxRect place(100, 100, 900, 600);
    document->SetSize(place);
    document->Raise();
    EXPECT_TRUE(KoWaitUntilPlaced(document, place));
    EXPECT_TRUE(KoYieldUntil([&] { return document->View()->IsShownOnScreen(); }));
    wxUIActionSimulator user;
    KoMovePointer(user, document->Scroller()->GetScreenRect().GetPosition() + wxPoint(80, 80));
    document->View()->SetFocus();
    // Activation and focus can arrive later, so this waits up to two seconds for the document to
    // be current with its view focused.
    document->DoActivate(true);
    KoYieldUntil([&] { return KoDocument::Current() == document && document->View()->HasFocus(); },
                 std::chrono::seconds(2));
}

void KoAppTest::Press(int key, int modifiers)
{
    // The count before pressing, so only a release after this press ends the wait.
    const int before = mReleases.mCount;
    // A new simulator reads the keyboard map as it is now.
    wxUIActionSimulator user;
    user.Char(key, modifiers);
    EXPECT_TRUE(KoYieldUntil([&] { return mReleases.mCount > before; }, std::chrono::seconds(3)))
        << "key " << key << " modifiers " << modifiers << " was not released";
    // What the key's command posted (a CallAfter, a menu update) runs too.
    KoWaitUntilIdle();
}

KoExpectDialog<KoAmountDialog> KoAnswerAmount(int button, const wxString& text, wxString* shown, wxString* title)
{
    // The lambda captures by value; either pointer may be null, and then that value is not
    // recorded.
    return KoExpectDialog<KoAmountDialog>(button, [=](KoAmountDialog* dialog) {
        dialog->TransferDataToWindow();
        if (shown)
            *shown = dialog->mValueText->GetValue();
        if (title)
            *title = dialog->GetTitle();
        dialog->mValueText->SetValue(text);
    });
}
