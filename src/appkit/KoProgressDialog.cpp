/*
 * Implements the progress dialog and the scoped holder that opens it. OpenProgressDialog replaces
 * any dialog still recorded in gOpenProgressDialog, StOpenProgressDialog disables the other
 * windows around it, and dlogcloser destroys it and clears that global when the holder releases.
 */
#include "appkit/KoProgressDialog.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

KoProgressDialog* gOpenProgressDialog = nullptr;

KoProgressDialog::KoProgressDialog(const wxString& title, const wxString& message)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxSTAY_ON_TOP)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(8);
    column->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 8);
    mGauge = new wxGauge(this, wxID_ANY, 1000, wxDefaultPosition, wxSize(320, 24), wxGA_HORIZONTAL);
    column->Add(mGauge, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxALL, 8);
    buttons->AddSpacer(8);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);

    CentreOnScreen(wxHORIZONTAL);
    Move(GetPosition().x, GetPosition().y + 120);

    wxAcceleratorEntry keys[2];
    // Alt+. and Escape send a menu event with the Cancel button's id, so both bindings below lead
    // to OnCancel.
    keys[0].Set(wxACCEL_ALT, '.', kButtonCancel);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, kButtonCancel);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Bind(wxEVT_BUTTON, &KoProgressDialog::OnCancel, this, kButtonCancel);
    Bind(wxEVT_MENU, &KoProgressDialog::OnCancel, this, kButtonCancel);
    SetFocus();
}

void KoProgressDialog::SetProgress(int value)
{
    // Clamped to the gauge's range: -5 shows as 0, 1200 as 1000.
    mGauge->SetValue(value < 0 ? 0 : (value > 1000 ? 1000 : value));
}

int KoProgressDialog::Progress() const
{
    return mGauge->GetValue();
}

void KoProgressDialog::OnCancel(wxCommandEvent&)
{
    // Hidden, not destroyed: the running operation still holds the dialog and polls mCancelled.
    mCancelled = true;
    Hide();
}

void dlogcloser::Close(KoProgressDialog** global)
{
    if (*global) {
        (*global)->Destroy();
        *global = nullptr;
    }
}

namespace {
KoProgressDialog** OpenProgressDialog(const wxString& title, const wxString& message)
{
    dlogcloser::Close(&gOpenProgressDialog);
    gOpenProgressDialog = new KoProgressDialog(title, message);
    gOpenProgressDialog->Show();
    return &gOpenProgressDialog;
}
}

// Members initialise in declaration order: the focus is captured before the dialog opens, and the
// disabler is made after mHolder has set gOpenProgressDialog, so that dialog stays enabled.
StOpenProgressDialog::StOpenProgressDialog(const wxString& title, const wxString& message, wxWindow* focusAfter)
    : mFocusAfter(focusAfter ? focusAfter : wxWindow::FindFocus()),
      mHolder(OpenProgressDialog(title, message)),
      mDisabler(std::make_unique<wxWindowDisabler>(gOpenProgressDialog))
{
    KoProcessPendingEvents();
}

StOpenProgressDialog::~StOpenProgressDialog()
{
    Release();
}

void StOpenProgressDialog::Release()
{
    // Only a first Release still sees the disabler, so an explicit Release followed by the
    // destructor's call restores the focus once.
    const bool wasOpen = mDisabler != nullptr;
    mHolder.Release();
    // Windows are enabled again before the focus is restored, since a disabled window cannot take
    // it.
    mDisabler.reset();
    if (wasOpen && mFocusAfter && mFocusAfter->IsShownOnScreen())
        mFocusAfter->SetFocus();
}
