/*
 * Builds the three timbre dialogs. Each lays out a three-column grid of label, field and unit
 * through KoAddGridRow. FinishTimbreDialog then stacks an explanatory sentence, the grid and an
 * optional extra control above the buttons. The answers a dialog is built from set the initial
 * field values, and Answers reads the controls back as text, flags and indices without checking
 * them. Extract's dialog can end three ways, OK, Cancel or kButtonLoadEnvelope, so the caller
 * tells them apart by the value ShowModal returns.
 */
#include "document/KoTimbreDialogs.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "document/KoDialogButtons.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Width 120 with default height; the grid's growable column widens it further.
wxTextCtrl* Field(wxWindow* parent, const std::string& text)
{
    return new wxTextCtrl(parent, wxID_ANY, KoWx(text), wxDefaultPosition, wxSize(120, -1));
}

// The text, the grid and `extra` above the buttons; OK and Cancel end the
// dialog with their ids.
void FinishTimbreDialog(wxDialog* dialog, const wxString& text, wxFlexGridSizer* grid, wxWindow* extra)
{
    // 12-pixel margins keep the sentence, the grid and the extra control aligned on both sides.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(dialog, wxID_ANY, text), 0, wxALL, 12);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    if (extra)
        column->Add(extra, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    column->AddSpacer(12);
    KoFinishOkCancelDialog(dialog, column);
    // Each button ends the modal loop with its own id, which becomes ShowModal's return value.
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(kButtonOK); }, kButtonOK);
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(kButtonCancel); }, kButtonCancel);
}

}

KoExtractEnvelopeDialog::KoExtractEnvelopeDialog(wxWindow* parent, const KoExtractEnvelopeAnswers& answers,
                                                 bool fromSelection)
    : wxDialog(parent, wxID_ANY, kExtractEnvelopeTitle)
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mHopMs = Field(this, answers.hopMs);
    KoAddGridRow(this, grid, "Frame every", mHopMs, "ms");
    // The checkbox and the Load button share one row inside a panel, so FinishTimbreDialog can
    // place them as the single `extra` window.
    auto* extra = new wxPanel(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    mSaveToFile = new wxCheckBox(extra, wxID_ANY, "Save it to a file too");
    mSaveToFile->SetValue(answers.saveToFile);
    row->Add(mSaveToFile, 1, wxALIGN_CENTER_VERTICAL);
    // The button's parent is the panel, but its command event propagates up to the dialog, where
    // the Bind below catches it.
    row->Add(new wxButton(extra, kButtonLoadEnvelope, "Load From File..."), 0, wxLEFT, 12);
    extra->SetSizer(row);
    FinishTimbreDialog(this,
           fromSelection ? "The envelope of the selected points becomes the current envelope."
                         : "The envelope of every partial becomes the current envelope.",
           grid, extra);
    // Ends the dialog with kButtonLoadEnvelope, so the caller can load an envelope instead of
    // extracting one; the fields' answers are still readable afterwards.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kButtonLoadEnvelope); }, kButtonLoadEnvelope);
}

KoExtractEnvelopeAnswers KoExtractEnvelopeDialog::Answers() const
{
    return {KoStd(mHopMs->GetValue()), mSaveToFile->GetValue()};
}

KoApplyEnvelopeDialog::KoApplyEnvelopeDialog(wxWindow* parent, const KoApplyEnvelopeAnswers& answers,
                                             const std::string& envelopeText)
    : wxDialog(parent, wxID_ANY, kApplyEnvelopeTitle)
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    // The mix stays text here; whether it is a usable percentage is decided by whoever reads
    // Answers.
    mMix = Field(this, answers.mixPercent);
    KoAddGridRow(this, grid, "Mix", mMix, "%");
    mKeepLoudness = new wxCheckBox(this, wxID_ANY, "Keep each partial's loudness");
    mKeepLoudness->SetValue(answers.keepLoudness);
    // The sentence about the current envelope comes from the caller, and the loudness checkbox
    // sits under the grid as the extra control.
    FinishTimbreDialog(this, KoWx(envelopeText), grid, mKeepLoudness);
}

KoApplyEnvelopeAnswers KoApplyEnvelopeDialog::Answers() const
{
    return {KoStd(mMix->GetValue()), mKeepLoudness->GetValue()};
}

KoMorphDialog::KoMorphDialog(wxWindow* parent, const KoMorphAnswers& answers, const std::vector<std::string>& others)
    : wxDialog(parent, wxID_ANY, kMorphTitle)
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mOther = new wxChoice(this, wxID_ANY);
    for (const std::string& title : others)
        mOther->Append(KoWx(title));
    // A remembered index that no longer fits the list shows the first document; with two others, a
    // stored 3 selects 0.
    mOther->SetSelection(answers.other >= 0 && answers.other < int(others.size()) ? answers.other : 0);
    KoAddGridRow(this, grid, "With", mOther, "");
    mStart = Field(this, answers.startPercent);
    KoAddGridRow(this, grid, "Amount from", mStart, "%");
    mEnd = Field(this, answers.endPercent);
    KoAddGridRow(this, grid, "to", mEnd, "%");
    const wxString matchings[] = {"harmonic number where both are voiced", "nearest frequency"};
    mMatching = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, matchings);
    // Only 1 picks the second matching; any other stored value shows the first.
    mMatching->SetSelection(answers.matching == 1 ? 1 : 0);
    KoAddGridRow(this, grid, "Match partials by", mMatching, "");
    mTolerance = Field(this, answers.toleranceCents);
    KoAddGridRow(this, grid, "Tolerance", mTolerance, "cents");
    FinishTimbreDialog(this, "A new document between this one and another, the amount going across the selection's time span.",
           grid, nullptr);
}

KoMorphAnswers KoMorphDialog::Answers() const
{
    // The order matches KoMorphAnswers' fields: other, start, end, matching, tolerance.
    return {mOther->GetSelection(), KoStd(mStart->GetValue()), KoStd(mEnd->GetValue()), mMatching->GetSelection(),
            KoStd(mTolerance->GetValue())};
}
