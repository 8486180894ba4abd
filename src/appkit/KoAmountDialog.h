#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

// A modal dialog for one number: "before [field] after" with Cancel and OK.
// The field is bound to the caller's string: it shows the string when the
// dialog starts and writes the text back when OK closes it (5100; Cancel,
// Alt+. and Escape give 5101). Only numeric characters are admitted.
class KoAmountDialog : public wxDialog {
public:
    KoAmountDialog(const wxString& title, const wxString& before, const wxString& after,
                   wxString& value);

    wxTextCtrl* mValueText = nullptr;
    bool mFirstIdle = true;

private:
    // On the first idle time after it appears the whole text is selected and
    // the field takes the focus.
    void OnIdle(wxIdleEvent& event);
};
