// The document's editing commands: undo and redo, the clipboard commands,
// select all and slice, the transforms with their amount dialogs and
// frequency flip, and the Do… edits that the menus, the keyboard shortcuts
// and the view's tools share.
//
// Every step of a command's undo history goes into this document's own
// manager, also when another document or a floating window is current; the
// manager is made current for the command as well, for code that records
// into the current one.

#include "document/KoDocument.h"

#include "appkit/KoAmountDialog.h"
#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "base/KoLog.h"
#include "document/KoClipboardOffer.h"
#include "document/KoEditRules.h"
#include "base/KoErrorBox.h"
#include "model/KoEditLimits.h"
#include "model/KoEditProgress.h"
#include "model/KoEditRecording.h"
#include "model/KoParSetAmountEdits.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"
#include "model/KoSelectionProgress.h"
#include "view/KoView.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

namespace {

// The amount texts of the five transforms, shared by every document for the
// whole run.
KoAmountTexts& AmountTexts()
{
    static KoAmountTexts texts;
    return texts;
}

}

void KoDocument::ForgetAmountTexts()
{
    AmountTexts() = KoAmountTexts();
    ForgetSetCommandTexts();
    ForgetWarpTexts();
}

std::function<void(KoDocument&, bool, bool)> KoDocument::sTogglePlayback = &KoDocument::TogglePlayback;

void KoDocument::FollowEdits()
{
    // Inside a running edit (a key's nudge edits through the Do… calls) the
    // following is part of that edit's work, under its scope.
    if (KoEditProgress::Running()) {
        mView->FollowEdits();
        return;
    }
    KoEditProgressScope quiet("Edit", "Drawing the partials...", mPartials->PartialCount(), KoEditDialog::kNever);
    mView->FollowEdits();
}

void KoDocument::PartialsEdited(bool timeChanged)
{
    FollowEdits();
    F0Outdated();
    if (timeChanged)
        mView->UpdateTimeLimits();
    mView->Refresh();
    SetDirty(true);
}

bool KoDocument::DoTranspose(float factor, bool all)
{
    if (!KoEdit::Transpose(*mPartials, factor, all))
        return false;
    PartialsEdited(false);
    return true;
}

bool KoDocument::DoScaleAmp(float dB, bool all)
{
    if (!KoEdit::ScaleAmp(*mPartials, dB, all))
        return false;
    PartialsEdited(false);
    return true;
}

bool KoDocument::DoScaleTime(float factor, bool updateIndex, bool ripple, bool all)
{
    if (!KoEdit::ScaleTime(*mPartials, factor, updateIndex, ripple, all))
        return false;
    PartialsEdited(updateIndex);
    return true;
}

bool KoDocument::DoShiftTime(float seconds, bool updateIndex, bool all)
{
    return DoShiftTimeFreq(seconds, 0, updateIndex, all);
}

bool KoDocument::DoShiftFreq(float hertz, bool all)
{
    return DoShiftTimeFreq(0, hertz, false, all);
}

bool KoDocument::DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all)
{
    if (!KoEdit::ShiftTimeFreq(*mPartials, seconds, hertz, updateIndex, all))
        return false;
    PartialsEdited(updateIndex && seconds != 0);
    return true;
}

void KoDocument::DoFinishDrag()
{
    KoEdit::FinishDrag(*mPartials);
    PartialsEdited(true);
}

void KoDocument::RecordEditUndo(bool all, const std::vector<int32_t>& alsoChanged)
{
    KoEdit::RecordEditUndo(*mUndoManager, *mPartials, all, alsoChanged);
}

void KoDocument::RecordEditRedo(bool all, const std::vector<int32_t>& alsoChanged)
{
    // The end of a drag: the partials changed.
    F0Outdated();
    KoEdit::RecordEditRedo(*mUndoManager, *mPartials, all, alsoChanged);
}

void KoDocument::RecordedEdit(bool all, const std::vector<int32_t>& alsoChanged, int nudgeKey,
                              const std::function<void()>& edit)
{
    // Closes the group also when the edit throws: an open group would refuse
    // every later undo.
    struct GroupCloser {
        KoUndoManager& undo;
        ~GroupCloser() { undo.StopRecord(); }
    } closer{*mUndoManager};
    if (nudgeKey)
        KoEdit::RecordNudgeUndo(*mUndoManager, *mPartials, nudgeKey, alsoChanged);
    else
        RecordEditUndo(all, alsoChanged);
    edit();
    RecordEditRedo(all, alsoChanged);
}

void KoDocument::OnUndo(wxCommandEvent&)
{
    bool performed = false;
    const bool wasDirty = IsDirty();
    const KoEditOutcome outcome = KoUndoUnderProgress(*mPartials, *mUndoManager, &performed);
    if (!performed)
        return;
    if (outcome == KoEditOutcome::kCancelled) {
        EditCancelled(wasDirty);
        return;
    }
    // The state undone may differ from the file: closing must ask.
    PartialsEdited(true);
}

void KoDocument::OnRedo(wxCommandEvent&)
{
    bool performed = false;
    const bool wasDirty = IsDirty();
    const KoEditOutcome outcome = KoRedoUnderProgress(*mPartials, *mUndoManager, &performed);
    if (!performed)
        return;
    if (outcome == KoEditOutcome::kCancelled) {
        EditCancelled(wasDirty);
        return;
    }
    PartialsEdited(true);
}

bool KoDocument::RunCancellable(const std::function<bool()>& edit)
{
    KoUndoManager::CurrentScope current(mUndoManager.get());
    const bool wasDirty = IsDirty();
    if (KoRunCancellableEdit(*mPartials, *mUndoManager, "Edit", edit) == KoEditOutcome::kDone)
        return true;
    EditCancelled(wasDirty);
    return false;
}

void KoDocument::EditCancelled(bool wasDirty)
{
    // The undo manager marked the document changed on the way; it is not.
    SetDirty(wasDirty);
    // The set is as it was, but its partials may be new objects: everything
    // drawn or cached from them is taken again.
    FollowEdits();
    mView->UpdateTimeLimits();
    mView->Refresh();
    DoEnableDisableUI();
}

void KoDocument::OnCut(wxCommandEvent&)
{
    SelectionToClipboard(true);
}

void KoDocument::OnCopy(wxCommandEvent&)
{
    SelectionToClipboard(false);
}

void KoDocument::SelectionToClipboard(bool cut)
{
    Ko_ParSet* set = CheckSelection();
    if (!set)
        return;
    // A clipboard that cannot be opened leaves the selection where it is.
    wxClipboardLocker clipboard(KoClipboardOffer::Clipboard());
    if (!clipboard)
        return;
    // The points leave the set only once the clipboard has taken them: a
    // clipboard that refuses them must not cost the user the selection.
    // Copying an hour's selection takes a while: Cancel leaves the clipboard
    // and the set as they were.
    std::shared_ptr<Ko_ParSet> copy;
    {
        KoEditProgressScope scope(cut ? "Cut" : "Copy", "Copying partials...", set->PartialCount());
        copy = KoEdit::CopySelection(*set);
        if (scope.Cancelled())
            return;
    }
    if (!copy || !KoClipboardOffer::Place(std::move(copy))) {
        KoLog("The clipboard refused the selection: nothing was %s", cut ? "cut" : "copied");
        return;
    }
    if (!cut)
        return;
    bool cleared = false;
    if (RunCancellable([&] { return cleared = KoEdit::ClearSelection(*set, *mUndoManager); }) && cleared)
        PartialsEdited(true);
}

void KoDocument::OnPaste(wxCommandEvent&)
{
    const std::shared_ptr<Ko_ParSet> clip = KoClipboardOffer::Read();
    if (!clip)
        return;
    bool pasted = false;
    if (RunCancellable([&] { return pasted = KoEdit::Paste(*mPartials, *clip, mMarkerTime, *mUndoManager); }) && pasted)
        PartialsEdited(true);
}

void KoDocument::OnClear(wxCommandEvent&)
{
    bool cleared = false;
    if (RunCancellable([&] { return cleared = KoEdit::ClearSelection(*mPartials, *mUndoManager); }) && cleared)
        PartialsEdited(true);
}

void KoDocument::OnSlice(wxCommandEvent&)
{
    bool sliced = false;
    if (RunCancellable([&] { return sliced = KoEdit::SliceSelection(*mPartials, *mUndoManager); }) && sliced)
        PartialsEdited(false);
}

void KoDocument::OnSelectAll(wxCommandEvent&)
{
    bool selected = false;
    // A cancelled Select All leaves the selection as it was; the view kept
    // its picture meanwhile and draws it again either way.
    KoRunCancellableSelection(*mPartials, "Select All", [&] { selected = KoEdit::SelectAll(*mPartials); });
    if (selected)
        mView->Refresh();
}

void KoDocument::OnFlipFreq(wxCommandEvent&)
{
    if (!CheckSelection())
        return;
    KoUndoManager::CurrentScope current(mUndoManager.get());
    if (KoFlipFrequencies(*mPartials, *mUndoManager))
        PartialsEdited(false);
}

void KoDocument::OnTranspose(wxCommandEvent&)
{
    RunAmountTransform(kCmdTranspose);
}

void KoDocument::OnScaleAmp(wxCommandEvent&)
{
    RunAmountTransform(kCmdChangeAmplitude);
}

void KoDocument::OnScaleTime(wxCommandEvent&)
{
    RunAmountTransform(kCmdTimeStretch);
}

void KoDocument::OnShiftTime(wxCommandEvent&)
{
    RunAmountTransform(kCmdTimeOffset);
}

void KoDocument::OnShiftFreq(wxCommandEvent&)
{
    RunAmountTransform(kCmdFrequencyShift);
}

bool KoDocument::AskAmount(const wxString& title, const wxString& label, const wxString& units, std::string& text)
{
    wxString value = KoWx(text);
    KoAmountDialog dialog(title, label, units, value);
    const int answer = dialog.ShowModal();
    text = KoStd(dialog.mValueText->GetValue());
    return answer == kButtonOK;
}

void KoDocument::RunAmountTransform(int command)
{
    bool all = true;
    const KoAmountDialogSpec* spec = KoAmountDialogFor(command);
    if (!spec || !KoEdit::Targets(*mPartials, all))
        return;

    // The dialog shows what was entered last time, also when it was
    // cancelled then.
    std::string& remembered = AmountTexts().Text(command);
    float x = 0;
    if (AskAmount(spec->title, spec->label, spec->units, remembered) && KoAcceptAmount(command, remembered, x)) {
        KoEditResult result;
        if (!RunCancellable([&] {
                result = KoApplyAmountEdit(*mPartials, *mUndoManager, spec->edit, x);
                return bool(result);
            })) {
            SetFocus();
            return;
        }
        if (result)
            PartialsEdited(KoAmountEditMovesTime(spec->edit));
        else
            ShowErrorDialog(std::string(spec->title) + " was not applied.", result.reason);
    }
    SetFocus();
}
