// The document's set commands beyond the point transforms: Split and Insert
// at the playback marker, Join, Fix Selection Gaps, Time Reverse, and
// Frequency Smooth and Flatten Amplitude with their amount dialogs. The
// commands themselves (KoParSetCommands.h) hold the set's lock and record
// their undo step; here they get the document's history, the marker, the
// clipboard and the dialogs, and a refusal reaches the user.

#include "document/KoDocument.h"

#include "appkit/KoUtils.h"
#include "document/KoClipboardOffer.h"
#include "document/KoCommandRules.h"
#include "model/KoParSetCommands.h"
#include "view/KoView.h"

#include <wx/msgdlg.h>

#include <map>

namespace {

// The texts of the set commands' amount dialogs, shared by every document
// for the whole run: each starts at its rule's default and keeps what the
// dialog last held.
std::map<const KoAmountRule*, std::string>& RememberedTexts()
{
    static std::map<const KoAmountRule*, std::string> texts;
    return texts;
}

std::string& RememberedText(const KoAmountRule& rule)
{
    return RememberedTexts().try_emplace(&rule, rule.defaultText).first->second;
}

}

void KoDocument::ForgetSetCommandTexts()
{
    RememberedTexts().clear();
}

void KoDocument::RunSetCommand(const std::function<KoEditResult()>& command, bool markDirty)
{
    KoEditResult result;
    if (!RunCancellable([&] {
            result = command();
            return bool(result);
        })) {
        SetFocus();
        return;
    }
    if (result) {
        if (markDirty) {
            PartialsEdited(true);
        } else {
            mView->Refresh();
        }
    } else {
        ShowMessageDialog(KoWx(result.reason), wxEmptyString, wxOK | wxICON_INFORMATION, this);
    }
    DoEnableDisableUI();
    SetFocus();
}

void KoDocument::OnSplit(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    RunSetCommand([&] { return KoSplitPartialsAt(*mPartials, *mUndoManager, mMarkerTime); });
}

void KoDocument::OnJoin(wxCommandEvent&)
{
    if (!CheckSelection())
        return;
    RunSetCommand([&] { return KoJoinPartials(*mPartials, *mUndoManager); });
}

void KoDocument::OnFixSelectionGaps(wxCommandEvent&)
{
    if (!CheckSelection())
        return;
    // Only the selection changes: the data stays as saved.
    RunSetCommand([&] { return KoFixSelectionGaps(*mPartials, *mUndoManager); }, false);
}

void KoDocument::OnInsert(wxCommandEvent&)
{
    // The clipboard set as Paste reads it.
    const std::shared_ptr<Ko_ParSet> clip = KoClipboardOffer::Read();
    if (!clip)
        return;
    RunSetCommand([&] { return KoInsertPartials(*mPartials, *mUndoManager, *clip, mMarkerTime); });
}

void KoDocument::OnTimeReverse(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    RunSetCommand([&] { return KoTimeReverse(*mPartials, *mUndoManager); });
}

void KoDocument::OnFrequencySmooth(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    const KoAmountRule& rule = kFrequencySmoothRule;
    std::string& text = RememberedText(rule);
    if (!AskAmount(rule.title, rule.label, rule.units, text))
        return;
    // A number out of range reaches the command, which says why it refuses.
    if (const std::optional<double> widthMs = KoParseFiniteNumber(text))
        RunSetCommand([&] { return KoFrequencySmooth(*mPartials, *mUndoManager, float(*widthMs)); });
}

void KoDocument::OnFlattenAmplitude(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    const KoAmountRule& rule = kFlattenAmplitudeRule;
    std::string& text = RememberedText(rule);
    std::optional<float> levelDb;
    if (AskAmount(rule.title, rule.label, rule.units, text) && KoAcceptFlattenLevel(text, levelDb))
        RunSetCommand([&] { return KoFlattenAmplitude(*mPartials, *mUndoManager, levelDb); });
}
