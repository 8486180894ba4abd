#pragma once

#include "base/StResource.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <memory>

class wxGauge;
class wxWindowDisabler;

// The modeless progress dialog of a long main-thread operation (open,
// import, save, export, analysis): a message, a gauge of 0 to 1000 and a
// Cancel button (also Alt+. and Escape). The operation keeps it current and
// polls it through SetReadProgress; Cancel only hides it and sets
// mCancelled, the operation's creator destroys it.
class KoProgressDialog : public wxDialog {
public:
    KoProgressDialog(const wxString& title, const wxString& message);

    void SetProgress(int value);  // 0 to 1000
    int Progress() const;

    bool mCancelled = false;
    wxGauge* mGauge = nullptr;

private:
    void OnCancel(wxCommandEvent& event);
};

// The progress dialog of the operation in progress, or null.
extern KoProgressDialog* gOpenProgressDialog;

// Destroys the dialog a global points to and clears the global, once.
struct dlogcloser {
    static void Close(KoProgressDialog** global);
};

using StProgressDialog = StResource<KoProgressDialog**, dlogcloser>;

// Opens a progress dialog for an operation: destroys one that is still open,
// creates and shows the new one, records it in gOpenProgressDialog, disables
// every other window (the operation lets events through, and only its Cancel
// may act meanwhile) and lets pending events run once so that the dialog is
// drawn. The holder closes it, enables the windows again and gives the
// keyboard focus back to `focusAfter` (by default the window that had it
// when the dialog opened) if it still exists: disabling took the focus from
// it, and the user's next key belongs to the window that ran the operation.
class StOpenProgressDialog {
public:
    StOpenProgressDialog(const wxString& title, const wxString& message, wxWindow* focusAfter = nullptr);
    ~StOpenProgressDialog();
    void Release();

private:
    wxWeakRef<wxWindow> mFocusAfter;
    StProgressDialog mHolder;
    std::unique_ptr<wxWindowDisabler> mDisabler;
};
