/*
 * Builds the Set View Range dialog as one grid row per entry of kViewRangeFields, filling each
 * field from the matching text. Texts reads them back in the same order.
 */
#include "document/KoViewRangeDialog.h"

#include "appkit/KoUtils.h"
#include "document/KoDialogButtons.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

KoViewRangeDialog::KoViewRangeDialog(wxWindow* parent, const KoViewRangeTexts& texts)
    : wxDialog(parent, wxID_ANY, kSetViewRangeTitle)
{
    // Pointers in kViewRangeFields order, so index i pairs each text with its label and units.
    const std::string* values[] = {&texts.startTime, &texts.endTime, &texts.lowFrequency, &texts.highFrequency};
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    for (size_t i = 0; i < mFields.size(); ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, kViewRangeFields[i].label), 0, wxALIGN_CENTER_VERTICAL);
        // wxFILTER_NUMERIC only filters characters; text such as "1-2" still gets through, so the
        // caller must parse Texts.
        mFields[i] = new wxTextCtrl(this, wxID_ANY, KoWx(*values[i]), wxDefaultPosition, wxSize(90, -1), 0,
                                    wxTextValidator(wxFILTER_NUMERIC));
        grid->Add(mFields[i], 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, kViewRangeFields[i].units), 0, wxALIGN_CENTER_VERTICAL);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    KoFinishOkCancelDialog(this, column);
}

KoViewRangeTexts KoViewRangeDialog::Texts() const
{
    // Indices follow kViewRangeFields: start, end, low frequency, high frequency.
    return {KoStd(mFields[0]->GetValue()), KoStd(mFields[1]->GetValue()), KoStd(mFields[2]->GetValue()),
            KoStd(mFields[3]->GetValue())};
}
