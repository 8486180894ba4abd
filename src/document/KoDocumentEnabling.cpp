// Which of the document's menu items and tools are enabled, and the
// document's own keyboard shortcuts.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "document/KoClipboardOffer.h"
#include "document/KoCommandRules.h"
#include "document/KoEditRules.h"
#include "document/KoKeyEvents.h"
#include "document/KoSonogramDialog.h"
#include "document/KoPlaybackLogic.h"
#include "base/KoLog.h"
#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"
#include "synth/SynthModel.h"
#include "timbre/KoTimbreEnvelope.h"
#include "view/KoView.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

void KoDocument::OnUpdateUI(wxUpdateUIEvent& event)
{
    // Windows get update events too, under their own identifiers: the scroll
    // bars are windows 0 and 1, the numbers of New From Selection and Save A
    // Copy As. Only menu items and tools are commands.
    wxObject* source = event.GetEventObject();
    // (wxToolBarBase has no class information of its own: wxDynamicCast
    // would take any control for a toolbar.)
    if (!dynamic_cast<wxMenu*>(source) && !dynamic_cast<wxToolBarBase*>(source)) {
        event.Skip();
        return;
    }
    const int id = event.GetId();
    if (id >= kCmdSpeed1 && id <= kCmdSpeedOther) {
        // GTK flips a check item when it is chosen; the marks show what the
        // engine plays at, as the transport window does: Other... for a speed
        // none of the listed items has.
        const float timeStretch = gSynthControl ? gSynthControl->mTimeStretch.load() : 1.0f;
        event.Check(id == kCmdSpeedOther ? KoIsOtherSpeed(1.0 / double(timeStretch))
                                         : KoCheckedSpeedCommand(timeStretch) == id);
        return;
    }
    if (id == kCmdShowFundamental)
        event.Check(mShowFundamental);  // GTK flips it when chosen, as the speeds
    if (id == kCmdShowSpectrogram)
        event.Check(KoShowSpectrogramSetting());
    KoCommandState state;
    state.partials = mPartials && mPartials->PartialCount() > 0;
    state.selection = CheckSelection() != nullptr;
    state.documents = !sWindowList.empty();
    state.dirty = mDirty;
    state.hasSavePath = !mSavePath.empty();
    state.undoAvailable = mUndoManager && mUndoManager->UndoAvailable();
    state.redoAvailable = mUndoManager && mUndoManager->RedoAvailable();
    state.clipboardHasParset = KoClipboardOffer::OffersParSet();
    state.dragging = mView && mView->IsDragging();
    state.envelope = KoCurrentSpectralEnvelope() != nullptr;
    state.otherDocuments = !MorphPartners().empty();
    switch (KoCommandEnabling(event.GetId(), state)) {
    case KoEnabling::kEnable:
        event.Enable(true);
        break;
    case KoEnabling::kDisable:
        event.Enable(false);
        break;
    case KoEnabling::kLeave:
        event.Skip();
        break;
    }
}

void KoDocument::OnKeyDown(wxKeyEvent& event)
{
    if (!mPartials) {
        event.Skip();
        return;
    }
    const KoViewScale& scale = mView->Scale();
    KoKeyContext context;
    context.selection = CheckSelection() != nullptr;
    context.pixelsPerHz = scale.mPixelsPerHz;
    context.pixelsPerSecond = scale.mPixelsPerSecond;
    KoKeyAction action = KoShortcutFor(KoKeyPressOf(event), context);

    // A key handled here is never skipped: the application passes keys on
    // to the current document too, and would handle it a second time.
    switch (action.command) {
    case KoKeyCommand::kPassOn:
        event.Skip();
        return;
    case KoKeyCommand::kConsume:
        return;
    case KoKeyCommand::kTogglePlayback:
        if (!sTogglePlayback) {
            event.Skip();
            return;
        }
        sTogglePlayback(*this, action.selectionOnly, action.fromMarker);
        DoEnableDisableUI();
        return;
    default:
        break;
    }

    // A drag holds the set half-changed and its undo group open until the
    // release: editing keys wait for it.
    if (mView->IsDragging())
        return;
    // Nudges stop at the time limits; other amounts beyond what a set can
    // hold are refused with the reason on the status line.
    if (action.command == KoKeyCommand::kShiftTime) {
        action.amount = KoEdit::ClampTimeShift(*mPartials, action.amount, false);
        if (action.amount == 0)
            return;
    }
    const std::string refusal = KeyRefusal(action);
    if (!refusal.empty()) {
        KoLog("%s", refusal.c_str());
        SetStatusText(KoWx(refusal));
        return;
    }

    KoUndoManager::CurrentScope current(mUndoManager.get());
    const bool ripple = action.command == KoKeyCommand::kScaleTime && action.ripple;
    const std::vector<int32_t> rippled = ripple ? KoEdit::RippledPartials(*mPartials) : std::vector<int32_t>();
    // A nudge of a large selection runs under a progress dialog; cancelled,
    // it is taken back (RunCancellable), the document as it was.
    RunCancellable([&] {
        RecordedEdit(false, rippled, action.nudgeKey, [&] {
            switch (action.command) {
            case KoKeyCommand::kScaleTime:
                DoScaleTime(action.amount, true, action.ripple, false);
                break;
            case KoKeyCommand::kScaleAmp:
                DoScaleAmp(action.amount, false);
                break;
            case KoKeyCommand::kShiftFreq:
                DoShiftFreq(action.amount, false);
                break;
            case KoKeyCommand::kShiftTime:
                DoShiftTime(action.amount, true, false);
                break;
            default:
                break;
            }
        });
        return true;
    });
    DoEnableDisableUI();
}

std::string KoDocument::KeyRefusal(const KoKeyAction& action) const
{
    switch (action.command) {
    case KoKeyCommand::kScaleTime:
        return KoEdit::ScaleTimeRefusal(*mPartials, action.amount, action.ripple, false);
    case KoKeyCommand::kScaleAmp:
        return KoEdit::ScaleAmpRefusal(*mPartials, action.amount, false);
    case KoKeyCommand::kShiftFreq:
        return KoEdit::ShiftFreqRefusal(*mPartials, action.amount, false);
    case KoKeyCommand::kShiftTime:
        return KoEdit::ShiftTimeRefusal(*mPartials, action.amount, false);
    default:
        return {};
    }
}

bool KoDocument::TryBefore(wxEvent& event)
{
    // Commands from the menus, their keys and the floating windows wait for
    // the end of a drag in this document's view.
    if (event.GetEventType() == wxEVT_MENU && mView && mView->IsDragging() && KoRefusedDuringDrag(event.GetId()))
        return true;
    return wxFrame::TryBefore(event);
}
