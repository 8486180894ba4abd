#include "document/KoDialogButtons.h"

#include "appkit/KoCommandIds.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

void KoFinishOkCancelDialog(wxDialog* dialog, wxBoxSizer* column)
{
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(dialog, kButtonCancel, "Cancel"));
    auto* ok = new wxButton(dialog, kButtonOK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dialog->SetSizerAndFit(column);
    dialog->CentreOnParent();
}
