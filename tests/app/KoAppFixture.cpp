#include "KoAppFixture.h"

#include "app/KoConsole.h"
#include "app/KoProgressDialog.h"
#include "base/KoClock.h"
#include "base/KoProgress.h"

#include <wx/list.h>

namespace {

// The last resort: a modal dialog nobody expected.
class KoUnexpectedDialogHook : public wxModalDialogHook {
public:
    KoUnexpectedDialogHook() { Register(); }
    ~KoUnexpectedDialogHook() override { Unregister(); }

protected:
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
    if (gOpenProgressDialog && (mTitle.empty() || gOpenProgressDialog->GetTitle() == mTitle))
        gOpenProgressDialog->mCancelled = true;
}

void KoAppTest::SetUp()
{
    mUnexpectedDialogs = std::make_unique<KoUnexpectedDialogHook>();
    mErrorBoxes = std::make_unique<KoErrorBoxCapture>();
    KoSetFileChooser([this](const KoFileRequest& request) {
        mRequests.push_back(request);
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
    CloseAllDocuments();
    if (!KoApp::sConsole || !gMacToplevel)
        App().CreateSharedWindows();
    App().mLastOpenDirectory.clear();
}

void KoAppTest::TearDown()
{
    CloseAllDocuments();
    dlogcloser::Close(&gOpenProgressDialog);
    KoSetFileChooser({});
    KoSetClockForTesting({});
    EXPECT_TRUE(mAnswers.empty()) << mAnswers.size() << " file answers were not used";
    mErrorBoxes.reset();
    mUnexpectedDialogs.reset();
    FlushDestroyed();
}

bool KoAppTest::Command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    return window->ProcessWindowEvent(event);
}

KoDocument* KoAppTest::NewDocument()
{
    const size_t before = KoDocument::sWindowList.size();
    wxCommandEvent unused;
    App().OnNew(unused);
    EXPECT_EQ(KoDocument::sWindowList.size(), before + 1);
    return KoDocument::sWindowList.back();
}

std::vector<KoDocument*> KoAppTest::Documents()
{
    return {KoDocument::sWindowList.begin(), KoDocument::sWindowList.end()};
}

void KoAppTest::CloseAllDocuments()
{
    for (KoDocument* document : Documents()) {
        document->SetDirty(false);
        document->Destroy();
    }
    FlushDestroyed();
}

void KoAppTest::FlushDestroyed()
{
    KoYieldUntil([] { return wxPendingDelete.IsEmpty(); });
}
