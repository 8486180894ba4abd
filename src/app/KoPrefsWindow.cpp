/*
 * Lays out the preferences dialog: a notebook whose Display page holds a two-choice radio box and
 * whose Files and Analysis pages are empty, above Cancel and OK buttons, with OK as the default.
 * The constructor binds no handlers to the radio box or the buttons, so their ids alone decide how
 * a modal run ends.
 */
#include "app/KoPrefsWindow.h"

#include "app/KoCommandIds.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

KoPrefsWindow::KoPrefsWindow()
    : wxDialog(nullptr, wxID_ANY, "Preferences", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(14);

    auto* notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    notebook->SetFont(*wxNORMAL_FONT);
    auto* pages = new wxBoxSizer(wxVERTICAL);
    // The minimum goes on the sizer around the notebook, so SetSizerAndFit gives the pages at
    // least 620 x 380 pixels.
    pages->SetMinSize(620, 380);
    pages->Add(notebook, 1, wxEXPAND);
    column->Add(pages, 1, wxEXPAND | wxLEFT | wxRIGHT, 20);

    auto* display = new wxPanel(notebook);
    auto* displaySizer = new wxBoxSizer(wxVERTICAL);
    const wxString choices[] = {"Highlight Zero Amplitude Points", "Choice foo"};
    displaySizer->Add(new wxRadioBox(display, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 2, choices, 2, wxRA_SPECIFY_ROWS),
                      0, wxALL, 8);
    display->SetSizer(displaySizer);
    notebook->AddPage(display, "Display");
    // Each of these pages gets an empty vertical sizer and no controls.
    for (const char* label : {"Files", "Analysis"}) {
        auto* page = new wxPanel(notebook);
        page->SetSizer(new wxBoxSizer(wxVERTICAL));
        notebook->AddPage(page, label);
    }

    column->AddSpacer(16);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxRIGHT, 12);
    auto* ok = new wxButton(this, kButtonOK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    SetSizerAndFit(column);

    CentreOnScreen(wxHORIZONTAL);
    // CentreOnScreen(wxHORIZONTAL) keeps the vertical position; the dialog is then moved 80 pixels
    // down from there.
    Move(GetPosition().x, GetPosition().y + 80);
}
