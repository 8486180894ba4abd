/*
 * Layout helpers for the modal dialogs. One appends the Cancel and OK row, then fits and centres
 * the dialog; the other adds a label, field and units row to a three-column grid.
 */
#include "document/KoDialogButtons.h"

#include "appkit/KoCommandIds.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void KoFinishOkCancelDialog(wxDialog* dialog, wxBoxSizer* column)
{
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(dialog, kButtonCancel, "Cancel"));
    auto* ok = new wxButton(dialog, kButtonOK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    // Realize orders the two buttons by the platform's convention, whatever order they were added
    // in.
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    // The dialog is fitted to the column as it stands, so this must come last.
    dialog->SetSizerAndFit(column);
    dialog->CentreOnParent();
}

void KoAddGridRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label, wxWindow* field, const char* units)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field, 1, wxEXPAND);
    grid->Add(new wxStaticText(parent, wxID_ANY, units), 0, wxALIGN_CENTER_VERTICAL);
}
