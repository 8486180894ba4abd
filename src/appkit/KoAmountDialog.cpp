/*
 * Builds a small modal dialog with a numeric field between two labels, plus Cancel and OK buttons.
 * The field is bound to the caller's string through a text validator. The validator fills the
 * field when the dialog starts and writes the text back when the toolkit's OK id (kButtonOK) ends
 * it. Escape and Alt+. arrive as menu events carrying kButtonCancel, and the bound lambda ends the
 * dialog with that id. The first idle event selects the field's text and gives it the focus.
 */
#include "appkit/KoAmountDialog.h"

#include "appkit/KoCommandIds.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

KoAmountDialog::KoAmountDialog(const wxString& title, const wxString& before,
                               const wxString& after, wxString& value)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxSTAY_ON_TOP)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(8);
    row->Add(new wxStaticText(this, wxID_ANY, before), 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
    mValueText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(70, -1), 0,
                                wxTextValidator(wxFILTER_NUMERIC, &value));
    row->Add(mValueText, 1, wxTOP | wxBOTTOM, 8);
    row->Add(new wxStaticText(this, wxID_ANY, after), 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxTOP | wxBOTTOM, 8);
    auto* ok = new wxButton(this, kButtonOK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 8);
    buttons->AddSpacer(8);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(12);
    column->Add(row, 0, wxEXPAND);
    column->AddSpacer(12);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(column);
    // Sets only a minimum width of 240 pixels; the -1 leaves the height to Fit.
    SetMinSize(wxSize(240, -1));
    Fit();

    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_ALT, '.', kButtonCancel);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, kButtonCancel);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    CentreOnScreen(wxHORIZONTAL);
    Move(GetPosition().x, GetPosition().y + 120);
    Bind(wxEVT_IDLE, &KoAmountDialog::OnIdle, this);
    // The accelerators deliver a menu command, which dialogs do not answer
    // on their own.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EndDialog(kButtonCancel); }, kButtonCancel);
}

void KoAmountDialog::OnIdle(wxIdleEvent& event)
{
    // The flag limits this to the first idle event; later idle events only pass on through Skip.
    if (mFirstIdle) {
        mFirstIdle = false;
        mValueText->SelectAll();
        mValueText->SetFocus();
    }
    event.Skip();
}
