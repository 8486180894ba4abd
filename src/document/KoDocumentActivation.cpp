#include "document/KoDocument.h"

#include "appkit/KoShellHooks.h"
#include "appkit/KoTransportWindow.h"
#include "document/KoClipboardOffer.h"
#include "floating/KoFloatingFrames.h"
#include "floating/KoStatusWindow.h"
#include "view/KoFloatingWindows.h"
#include "view/KoToolModel.h"

#include <wx/app.h>

// Which document is current: activation moves it to the end of the
// activation order and makes its undo history and commands the live ones.

void KoDocument::OnActivate(wxActivateEvent& event)
{
    DoActivate(event.GetActive());
    event.Skip();
}

void KoDocument::DoActivate(bool active)
{
    if (!active) {
        sCurrentDocument = nullptr;
        KoUndoManager::SetCurrentManager(nullptr);
        return;
    }
    wxTheApp->SetTopWindow(this);
    sCurrentDocument = this;
    const int position = sAllDocuments.Index(this);
    if (position >= 0 && position != static_cast<int>(sAllDocuments.size()) - 1) {
        sAllDocuments.RemoveAt(position);
        sAllDocuments.Add(this);
    }
    UpdateWindowMenu();
    KoUndoManager::SetCurrentManager(mUndoManager.get());
    // Another program may have taken the clipboard meanwhile.
    KoClipboardOffer::Refresh();
    KoKeepFloatingAbove(this);
    KoToolModel::SetToolStatusText();
    DoEnableDisableUI();
}

void KoDocument::DoEnableDisableUI()
{
    if (sCurrentDocument == this)
        KoShellHooks::ActiveDocumentChanged(this);
    UpdateWindowUI(wxUPDATE_UI_NONE);
    // The floating windows show state the last action may have changed (an
    // Alt-scrub sets the engine's pitch behind the transport's back).
    KoTransportWindow::ShowEngineSettingsEverywhere();
    if (KoFloatingWindows::sStatusWindow)
        KoFloatingWindows::sStatusWindow->Refresh();
}
