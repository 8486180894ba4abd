/*
 * Builds the Select Harmonics and Select By Rule dialogs from a set of answers and reads the
 * answers back from their controls. Both share a four-way mode radio box and
 * FinishSelectionDialog, which stacks the content, the mode box, an optional extra control and the
 * OK and Cancel buttons. The radio box's index is the KoSelectMode value in both directions, and
 * the rule dialog's rows follow KoRuleQuantity.
 */
#include "document/KoSelectionDialogs.h"

#include "appkit/KoUtils.h"
#include "document/KoDialogButtons.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// These are in KoSelectMode order: ModeBox selects int(mode) and the Answers methods cast the
// selection back, so both orders must stay the same.
const wxString kModeChoices[] = {"Replace the selection", "Add to the selection", "Remove from the selection",
                                 "Within the selection"};

wxRadioBox* ModeBox(wxWindow* parent, KoSelectMode mode)
{
    // This makes one column of four buttons.
    auto* box = new wxRadioBox(parent, wxID_ANY, "Mode", wxDefaultPosition, wxDefaultSize, 4, kModeChoices, 1);
    box->SetSelection(int(mode));
    return box;
}

// The mode box (and `extra`) under `content`, then the buttons.
void FinishSelectionDialog(wxDialog* dialog, wxSizer* content, wxRadioBox* mode, wxWindow* extra = nullptr)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(content, 0, wxEXPAND | wxALL, 12);
    column->Add(mode, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    if (extra)
        column->Add(extra, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    column->AddSpacer(12);
    KoFinishOkCancelDialog(dialog, column);
}

struct RuleRow {
    const char* label;
    const char* units;
};

// In KoRuleQuantity order.
constexpr RuleRow kRuleRows[] = {
    {"Duration", "s"},       {"Peak amplitude", "dB"}, {"Mean amplitude", "dB"}, {"Mean frequency", "Hz"},
    {"Start time", "s"},     {"End time", "s"},        {"Breakpoints", ""},
};
// This ties the table to the enumeration, so a quantity cannot be added without its row.
static_assert(std::size(kRuleRows) == size_t(KoRuleQuantity::kCount));

}

KoSelectHarmonicsDialog::KoSelectHarmonicsDialog(wxWindow* parent, const KoSelectHarmonicsAnswers& answers)
    : wxDialog(parent, wxID_ANY, kSelectHarmonicsTitle)
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mHarmonics = new wxTextCtrl(this, wxID_ANY, KoWx(answers.harmonics), wxDefaultPosition, wxSize(140, -1));
    mHarmonics->SetToolTip("For example odd, even, all, 1-5, 1,3,8 or odd 1-9");
    mCents = new wxTextCtrl(this, wxID_ANY, KoWx(answers.cents), wxDefaultPosition, wxSize(140, -1));
    grid->Add(new wxStaticText(this, wxID_ANY, "Harmonics"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(mHarmonics, 1, wxEXPAND);
    // An empty cell fills the third column of the harmonics row, so Tolerance starts the next row.
    grid->Add(new wxStaticText(this, wxID_ANY, ""));
    grid->Add(new wxStaticText(this, wxID_ANY, "Tolerance"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(mCents, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "cents"), 0, wxALIGN_CENTER_VERTICAL);
    mMode = ModeBox(this, answers.mode);
    mWholePartials = new wxCheckBox(this, wxID_ANY, "Whole partials");
    mWholePartials->SetValue(answers.wholePartials);
    FinishSelectionDialog(this, grid, mMode, mWholePartials);
}

KoSelectHarmonicsAnswers KoSelectHarmonicsDialog::Answers() const
{
    // The initialisation is positional, so this order must match the fields of
    // KoSelectHarmonicsAnswers.
    return {KoStd(mHarmonics->GetValue()), KoStd(mCents->GetValue()), KoSelectMode(mMode->GetSelection()),
            mWholePartials->GetValue()};
}

KoSelectByRuleDialog::KoSelectByRuleDialog(wxWindow* parent, const KoSelectByRuleAnswers& answers)
    : wxDialog(parent, wxID_ANY, kSelectByRuleTitle)
{
    // Each quantity takes six columns: its label, "more than" and its field, "less than" and its
    // field, then its units. Breakpoints has empty units, which still fill the cell.
    auto* grid = new wxFlexGridSizer(6, wxSize(8, 8));
    // The loop runs over mBounds, and q indexes kRuleRows and answers.rows alike.
    for (size_t q = 0; q < mBounds.size(); ++q) {
        grid->Add(new wxStaticText(this, wxID_ANY, kRuleRows[q].label), 0, wxALIGN_CENTER_VERTICAL);
        const std::string* texts[] = {&answers.rows[q].above, &answers.rows[q].below};
        const char* words[] = {"more than", "less than"};
        for (size_t side = 0; side < 2; ++side) {
            grid->Add(new wxStaticText(this, wxID_ANY, words[side]), 0, wxALIGN_CENTER_VERTICAL);
            // Side 0 holds the above bound and side 1 the below bound, and Answers reads them back
            // in that order.
            mBounds[q][side] = new wxTextCtrl(this, wxID_ANY, KoWx(*texts[side]), wxDefaultPosition, wxSize(80, -1));
            grid->Add(mBounds[q][side], 0);
        }
        grid->Add(new wxStaticText(this, wxID_ANY, kRuleRows[q].units), 0, wxALIGN_CENTER_VERTICAL);
    }
    mMode = ModeBox(this, answers.mode);
    FinishSelectionDialog(this, grid, mMode);
}

KoSelectByRuleAnswers KoSelectByRuleDialog::Answers() const
{
    KoSelectByRuleAnswers answers;
    for (size_t q = 0; q < mBounds.size(); ++q)
        answers.rows[q] = {KoStd(mBounds[q][0]->GetValue()), KoStd(mBounds[q][1]->GetValue())};
    answers.mode = KoSelectMode(mMode->GetSelection());
    return answers;
}
