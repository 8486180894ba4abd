/*
 * Builds the warp and modulation dialogs, each with a red problem line under its fields. OK calls
 * the overridden Validate, which gets a refusal sentence for what is typed. ShowProblem then shows
 * that sentence, re-fits the dialog and returns true only when the sentence is empty, so a refused
 * entry keeps the dialog open with its reason shown. The warp dialog gets its refusal from a
 * function the caller passes in; the modulation dialog uses KoAcceptModulation.
 */
#include "document/KoWarpDialogs.h"

#include "appkit/KoUtils.h"
#include "document/KoDialogButtons.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Used both as the line's initial width and as the wrap width, so a long reason breaks into lines
// instead of widening the dialog.
constexpr int kProblemWidth = 360;  // pixels: the sentence wraps within it

wxStaticText* ProblemLine(wxWindow* parent)
{
    auto* line = new wxStaticText(parent, wxID_ANY, "", wxDefaultPosition, wxSize(kProblemWidth, -1));
    // Starts empty, so a fresh dialog shows no problem.
    line->SetForegroundColour(*wxRED);
    return line;
}

// `content`, then the problem line, then the buttons.
void FinishWarpDialog(wxDialog* dialog, wxSizer* content, wxStaticText* problem)
{
    // The problem line sits between the content and the buttons.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(content, 0, wxEXPAND | wxALL, 12);
    column->Add(problem, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    column->AddSpacer(12);
    KoFinishOkCancelDialog(dialog, column);
}

// Shows why (or nothing) and says whether the entry is taken.
bool ShowProblem(wxDialog* dialog, wxStaticText* problem, const std::string& why)
{
    problem->SetLabel(KoWx(why));
    // Wrap must follow SetLabel because it breaks the text already set.
    problem->Wrap(kProblemWidth);
    dialog->Layout();
    // Fit grows the dialog for a longer reason and shrinks it back once the reason clears.
    dialog->GetSizer()->Fit(dialog);
    return why.empty();
}

}

// The refusal is stored, not called here; a null refusal accepts any pairs.
KoWarpDialog::KoWarpDialog(wxWindow* parent, const char* title, const char* unit, const std::string& pairs,
                           std::function<std::string(const std::string&)> refusal)
    : wxDialog(parent, wxID_ANY, title), mRefusal(std::move(refusal))
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mPairs = new wxTextCtrl(this, wxID_ANY, KoWx(pairs), wxDefaultPosition, wxSize(240, -1));
    // A pair like "1 2" maps the old value 1 to the new value 2.
    mPairs->SetToolTip("Old and new values, pairs separated by commas, both increasing: for example "
                       "0 0, 1 2, 3 3.5. Beyond the first and last pairs their slopes go on.");
    KoAddGridRow(this, grid, "Pairs (old new, ...)", mPairs, unit);
    mProblem = ProblemLine(this);
    FinishWarpDialog(this, grid, mProblem);
}

bool KoWarpDialog::Validate()
{
    // The empty string from a null refusal makes ShowProblem clear the line and accept.
    return ShowProblem(this, mProblem, mRefusal ? mRefusal(Pairs()) : std::string());
}

std::string KoWarpDialog::Pairs() const
{
    return KoStd(mPairs->GetValue());
}

KoModulateDialog::KoModulateDialog(wxWindow* parent, const KoModulateTexts& texts)
    : wxDialog(parent, wxID_ANY, kFrequencyModulateTitle)
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mRate = new wxTextCtrl(this, wxID_ANY, KoWx(texts.rate), wxDefaultPosition, wxSize(100, -1));
    mDepth = new wxTextCtrl(this, wxID_ANY, KoWx(texts.depth), wxDefaultPosition, wxSize(100, -1));
    mFadeIn = new wxTextCtrl(this, wxID_ANY, KoWx(texts.fadeIn), wxDefaultPosition, wxSize(100, -1));
    KoAddGridRow(this, grid, "Rate", mRate, "Hz");
    KoAddGridRow(this, grid, "Depth", mDepth, "cents");
    KoAddGridRow(this, grid, "Fade-in", mFadeIn, "s");
    const wxString shapes[] = {"Sine", "Random"};
    mShape = new wxRadioBox(this, wxID_ANY, "Shape", wxDefaultPosition, wxDefaultSize, 2, shapes, 2);
    // Any shape other than kRandom shows Sine, matching the 0 and 1 order of the radio box.
    mShape->SetSelection(texts.shape == KoModulationShape::kRandom ? 1 : 0);
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(grid, 0, wxEXPAND);
    content->Add(mShape, 0, wxEXPAND | wxTOP, 8);
    mProblem = ProblemLine(this);
    FinishWarpDialog(this, content, mProblem);
}

bool KoModulateDialog::Validate()
{
    // The same acceptance the command uses, so a reason shown here is one the command would give.
    return ShowProblem(this, mProblem, KoAcceptModulation(Texts()).reason);
}

KoModulateTexts KoModulateDialog::Texts() const
{
    // Reads the radio box with the same 0/1 mapping used when it was set.
    return {KoStd(mRate->GetValue()), KoStd(mDepth->GetValue()), KoStd(mFadeIn->GetValue()),
            mShape->GetSelection() == 1 ? KoModulationShape::kRandom : KoModulationShape::kSine};
}
