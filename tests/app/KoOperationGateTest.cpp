// A long operation runs under its progress dialog and lets events through:
// meanwhile every other window is disabled, and quitting or closing a window
// waits for the operation to unwind instead of destroying what it uses. A
// window that must close with unsaved changes leaves them in a recovery file.

#include "KoAppFixture.h"

#include "app/KoAnalyzeDialog.h"
#include "app/KoConsole.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoProgressDialog.h"
#include "KoModelFixtures.h"

#include <wx/testing.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

// Runs `request` the first time the operation lets events run, as a user or
// the system would while the progress dialog is up.
class KoRequestAtFirstEvents : public KoProgressSink {
public:
    explicit KoRequestAtFirstEvents(std::function<void()> request)
        : mRequest(std::move(request)), mPrevious(KoSetProgressSink(this))
    {
        KoResetProgressThrottle();
    }
    ~KoRequestAtFirstEvents() override { KoSetProgressSink(mPrevious); }

    bool HasDialog() const override { return mPrevious->HasDialog(); }
    void SetGauge(int value) override { mPrevious->SetGauge(value); }
    void ProcessEvents() override
    {
        if (mRequest) {
            std::exchange(mRequest, {})();
            mPrevious->ProcessEvents();
        }
    }
    bool IsCancelled() const override { return mPrevious->IsCancelled(); }
    // The operations the core starts itself open their progress dialog (and
    // so their gate) through these: the test runs them as the user would.
    void OpenDialog(const std::string& title, const std::string& message) override
    {
        mPrevious->OpenDialog(title, message);
    }
    void CloseDialog() override { mPrevious->CloseDialog(); }

private:
    std::function<void()> mRequest;
    KoProgressSink* mPrevious;
};

const wxString* LongSound(const KoTempDir& temp)
{
    static wxString path;
    path = wxString::FromUTF8(temp.File("long.wav"));
    const std::string command = "sox -D -r 44100 -n -b 16 '" + temp.File("long.wav") +
                                "' synth 20 sine 220 sine 440 remix 1v0.3,2v0.2";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return &path;
}

TEST_F(KoAppTest, EveryOtherWindowIsDisabledWhileAProgressDialogRuns)
{
    KoDocument* document = NewDocument();
    ASSERT_TRUE(document->IsEnabled());
    {
        StOpenProgressDialog progress("Save", "Saving file...");
        EXPECT_TRUE(KoOperationRunning());
        EXPECT_FALSE(document->IsEnabled());
        EXPECT_FALSE(KoApp::sConsole->IsEnabled());
        EXPECT_TRUE(gOpenProgressDialog->IsEnabled());
    }
    EXPECT_FALSE(KoOperationRunning());
    EXPECT_TRUE(document->IsEnabled());
    EXPECT_TRUE(KoApp::sConsole->IsEnabled());
}

TEST_F(KoAppTest, SigtermDuringAnAnalysisCancelsItThenQuits)
{
    const wxString* sound = LongSound(mTemp);
    KoLogCapture log;
    bool analysed = true;
    {
        KoRequestAtFirstEvents sigterm([] { std::raise(SIGTERM); });
        wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(sound), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    }
    // The analysis stopped as its Cancel button would stop it, its document
    // went, and nothing was destroyed under it.
    EXPECT_FALSE(analysed);
    EXPECT_TRUE(log.Contains("Closing sound file"));
    FlushDestroyed();
    EXPECT_TRUE(Documents().empty());
    // Back at the top of the main loop, the quit goes on as Exit does.
    EXPECT_TRUE(KoYieldUntil(
        [] {
            KoRunDeferredActions();
            return gMacToplevel == nullptr;
        },
        std::chrono::seconds(10)));
}

TEST_F(KoAppTest, ClosingAWindowDuringAnOperationWaitsForIt)
{
    KoDocument* document = NewDocument();
    wxWeakRef<KoDocument> watched(document);
    bool closedDuringOperation = false;
    {
        StOpenProgressDialog progress("Save", "Saving file...");
        document->Close(false);
        FlushDestroyed();
        closedDuringOperation = !watched;
        EXPECT_TRUE(gOpenProgressDialog->mCancelled);
    }
    EXPECT_FALSE(closedDuringOperation);
    KoRunDeferredActions();
    FlushDestroyed();
    EXPECT_FALSE(watched);
}

TEST_F(KoAppTest, AWindowThatMustCloseKeepsItsChangesInARecoveryFile)
{
    KoDocument* document = NewDocument();
    auto partials = std::make_unique<Ko_ParSet>(16, true);
    partials->AppendElem(MakePartial({{0.0f, 440.0f, 0.5f}, {1.0f, 440.0f, 0.5f}}).release());
    partials->UpdateTimeSet();
    document->SetPartials(partials, true);
    document->SetDirty(true);
    const wxString title = document->GetTitle();
    KoLogCapture log;
    // The close cannot be refused (the session is ending): nobody is asked.
    {
        wxTestingModalHook noDialog;
        document->Close(true);
        noDialog.CheckUnmetExpectations();
    }
    FlushDestroyed();
    EXPECT_TRUE(Documents().empty());

    const std::filesystem::path folder = std::filesystem::path(wxGetHomeDir().utf8_string()) / ".KORVO-recovery";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(title.utf8_string(), 0) == 0)
            files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(log.Contains("were saved to " + files[0].string()));

    // The recovery file opens as a document with the changes.
    App().DoOpen(wxString::FromUTF8(files[0].string()));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->Partials()->PartialCount(), 1);
    std::filesystem::remove(files[0]);
}

}
