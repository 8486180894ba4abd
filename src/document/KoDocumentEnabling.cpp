// Which of the document's menu items and tools are enabled, and the
// document's own keyboard shortcuts.

#include "document/KoDocument.h"

#include "app/KoCommandIds.h"
#include "document/KoClipboardOffer.h"
#include "document/KoCommandRules.h"
#include "document/KoEditRules.h"
#include "document/KoKeyEvents.h"
#include "document/KoPlaybackLogic.h"
#include "model/KoParSetEdit.h"
#include "synth/SynthModel.h"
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
    KoCommandState state;
    state.partials = mPartials && mPartials->PartialCount() > 0;
    state.selection = CheckSelection() != nullptr;
    state.documents = !sWindowList.empty();
    state.dirty = mDirty;
    state.hasSavePath = !mSavePath.empty();
    state.undoAvailable = mUndoManager && mUndoManager->UndoAvailable();
    state.redoAvailable = mUndoManager && mUndoManager->RedoAvailable();
    state.clipboardHasParset = KoClipboardOffer::OffersParSet();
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
    const KoKeyAction action = KoShortcutFor(KoKeyPressOf(event), context);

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

    KoUndoManager::CurrentScope current(mUndoManager.get());
    const bool ripple = action.command == KoKeyCommand::kScaleTime && action.ripple;
    const std::vector<int32_t> rippled = ripple ? KoEdit::RippledPartials(*mPartials) : std::vector<int32_t>();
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
    DoEnableDisableUI();
}
