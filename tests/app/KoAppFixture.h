#pragma once

#include "KoGuiTest.h"
#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include "appkit/KoAmountDialog.h"
#include "app/KoApp.h"
#include "appkit/KoCommandIds.h"
#include "appkit/KoFileChooser.h"
#include "base/KoProgress.h"
#include "document/KoDocument.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every GUI test starts with the shared windows present, no document open,
// error boxes recorded instead of shown and file choosing answered from a
// queue. A modal dialog that no wxTEST_DIALOG expects fails the test and is
// cancelled, so a forgotten answer never hangs the run.
class KoAppTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static KoApp& App() { return KoGetApp(); }

    // Delivers a command to the window the way a menu item, an accelerator or
    // a tool does (through the application's event guard). Whether some
    // handler took it.
    static bool Command(wxWindow* window, int id);

    // A new empty document, made by the New command.
    KoDocument* NewDocument();
    static std::vector<KoDocument*> Documents();

    // Closes every document without asking and lets the toolkit delete them.
    static void CloseAllDocuments();
    static void FlushDestroyed();

    // Lets modal dialogs run for real (for tests that drive them with
    // simulated input) until the test ends.
    void AllowRealDialogs() { mUnexpectedDialogs.reset(); }

    // Shows the document at a fixed place, raised and active, with the
    // pointer (and so, under Xvfb, the keyboard) over its view.
    static void ShowToTheUser(KoDocument* document);
    // Presses a key (with modifiers) as the user does and waits until the
    // application has handled its release. The key is the symbol on the key
    // in the current keyboard layout, pressed with exactly these modifiers.
    void Press(int key, int modifiers = wxMOD_NONE);

    // The next file the "user" chooses (an empty string cancels); every
    // request is recorded.
    void Answer(const wxString& path) { mAnswers.push_back(path); }
    std::vector<KoFileRequest> mRequests;

    std::unique_ptr<KoErrorBoxCapture> mErrorBoxes;
    KoTempDir mTemp;

private:
    // Counts the releases of keys other than modifiers.
    class KeyReleases : public wxEventFilter {
    public:
        int FilterEvent(wxEvent& event) override;
        int mCount = 0;
    };
    KeyReleases mReleases;
    std::deque<wxString> mAnswers;
    std::unique_ptr<wxModalDialogHook> mUnexpectedDialogs;
};

// The user presses Cancel in the progress dialog (the one titled `title`, or
// any when empty) as soon as the operation first lets events run.
class KoCancelAtFirstEvents : public KoProgressSink {
public:
    explicit KoCancelAtFirstEvents(const wxString& title = wxString())
        : mTitle(title), mPrevious(KoSetProgressSink(this))
    {
        KoResetProgressThrottle();
    }
    ~KoCancelAtFirstEvents() override { KoSetProgressSink(mPrevious); }

    bool HasDialog() const override { return mPrevious->HasDialog(); }
    void SetGauge(int value) override { mPrevious->SetGauge(value); }
    void ProcessEvents() override;
    bool IsCancelled() const override { return mPrevious->IsCancelled(); }
    // The operations the core starts itself open their progress dialog (and
    // so their gate) through these: the test runs them as the user would.
    void OpenDialog(const std::string& title, const std::string& message) override
    {
        mPrevious->OpenDialog(title, message);
    }
    void CloseDialog() override { mPrevious->CloseDialog(); }

private:
    wxString mTitle;
    KoProgressSink* mPrevious;
};

// Answers a message box with a button and records its two texts and style.
class KoExpectMessage : public wxExpectModalBase<wxMessageDialog, KoExpectMessage> {
public:
    struct Seen {
        wxString caption;  // the bold headline
        wxString message;  // the text under it
        long style = 0;
        bool shown = false;
    };

    KoExpectMessage(int button, Seen* seen = nullptr) : mButton(button), mSeen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        if (mSeen) {
            mSeen->caption = dialog->GetMessage();
            mSeen->message = dialog->GetExtendedMessage();
            mSeen->style = dialog->GetMessageDialogStyle();
            mSeen->shown = true;
        }
        return mButton;
    }

private:
    int mButton;
    Seen* mSeen;
};

// Answers any dialog of type T with a button after letting `act` look at it.
template <class T>
class KoExpectDialog : public wxExpectModalBase<T, KoExpectDialog<T>> {
public:
    explicit KoExpectDialog(int button, std::function<void(T*)> act = {})
        : mButton(button), mAct(std::move(act))
    {
    }

protected:
    int OnInvoked(T* dialog) const override
    {
        if (mAct)
            mAct(dialog);
        return mButton;
    }

private:
    int mButton;
    std::function<void(T*)> mAct;
};

// Answers the amount dialog under the test hook: the dialog never
// initialises itself there, so the answer first shows the text bound to the
// field as the real dialog does, records it (and the title), then types
// `text`.
KoExpectDialog<KoAmountDialog> KoAnswerAmount(int button, const wxString& text, wxString* shown = nullptr,
                                              wxString* title = nullptr);
