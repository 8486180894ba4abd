/*
 * Builds the Generate Partials dialog from a KoGenerateRequest and writes its fields back on
 * request. The constructor fills two text fields and a choice from the request, which the dialog
 * holds by reference, so the request must outlive the dialog. Cancel, OK and the accelerator keys
 * only end the modal loop with their id. The request changes only when TransferDataFromWindow is
 * called.
 */
#include "document/KoGenerateDialog.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

KoGenerateDialog::KoGenerateDialog(KoGenerateRequest& request)
    : wxDialog(nullptr, wxID_ANY, "Generate Partials", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxSTAY_ON_TOP),
      mRequest(request)
{
    // Three columns, 8 pixels apart: the label, the field, then a hint or the amplitude-kind
    // choice. Column 1 grows, so the fields widen with the window.
    auto* grid = new wxFlexGridSizer(3, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Ratios:"), 0, wxALIGN_CENTER_VERTICAL);
    mRatios = new wxTextCtrl(this, wxID_ANY, KoWx(request.ratios), wxDefaultPosition, wxSize(160, -1));
    grid->Add(mRatios, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "as 2-8 or 0.5, 2, 3.01"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "Amplitudes:"), 0, wxALIGN_CENTER_VERTICAL);
    mAmplitudes = new wxTextCtrl(this, wxID_ANY, KoWx(request.amplitudes), wxDefaultPosition, wxSize(160, -1));
    grid->Add(mAmplitudes, 1, wxEXPAND);
    const wxString kinds[] = {"dB per octave roll-off", "dB, one level per ratio"};
    mAmplitudeKind = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, kinds);
    // Choice index 1 stands for levels and 0 for the roll-off; TransferDataFromWindow maps them
    // back the same way.
    mAmplitudeKind->SetSelection(request.levels ? 1 : 0);
    grid->Add(mAmplitudeKind, 0, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxTOP | wxBOTTOM, 8);
    auto* ok = new wxButton(this, kButtonOK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 8);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY,
                                 "New partials follow each selected partial at these ratios of its frequency."),
                0, wxALL, 12);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    column->AddSpacer(8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT, 4);
    SetSizer(column);
    Fit();

    // Alt+. and Escape send a menu event with the Cancel id, which the wxEVT_MENU binding below
    // turns into the same EndDialog call as the Cancel button.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_ALT, '.', kButtonCancel);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, kButtonCancel);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    CentreOnScreen();
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EndDialog(kButtonCancel); }, kButtonCancel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(kButtonCancel); }, kButtonCancel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(kButtonOK); }, kButtonOK);
}

bool KoGenerateDialog::TransferDataFromWindow()
{
    mRequest.ratios = KoStd(mRatios->GetValue());
    mRequest.amplitudes = KoStd(mAmplitudes->GetValue());
    // Any selection other than 1 reads as a roll-off. The texts are stored as typed, and the
    // method returns true whatever they hold.
    mRequest.levels = mAmplitudeKind->GetSelection() == 1;
    return true;
}
