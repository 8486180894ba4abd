/*
 * Keeps the static lists of open documents and mirrors sWindowList into each document's Window
 * menu. Membership is decided by sAllDocuments: adding a document twice returns its existing
 * index, and removing an unknown document returns -1. Document entries fill menu positions 0 to
 * n−1, ahead of kWindowMenuTrailingCount fixed items. Their identifiers are kCmdWindowFirst plus
 * the position, which OnWindowMenu maps back to a document.
 */
#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoMenus.h"
#include "appkit/KoShellHooks.h"
#include "base/KoLog.h"

#include <wx/menu.h>

// The registry of open documents and the Window menu that lists them.

KoDocument* KoDocument::sCurrentDocument = nullptr;
KoDocumentArray KoDocument::sWindowList;
KoDocumentArray KoDocument::sAllDocuments;
int KoDocument::untitledCount = 0;
int KoDocument::kScrollControlSize = 16;
int KoDocument::kScrollOverlap = 1;

int KoDocumentArray::Index(const KoDocument* document) const
{
    for (size_t i = 0; i < size(); ++i) {
        if ((*this)[i] == document)
            return static_cast<int>(i);
    }
    return -1;
}

int KoDocument::WindowListAdd(KoDocument* document)
{
    // A document already present returns its index in sAllDocuments, not its place in sWindowList.
    const int active = sAllDocuments.Index(document);
    if (active >= 0)
        return active;
    sAllDocuments.Add(document);
    sWindowList.Add(document);
    KoShellHooks::DocumentsChanged();
    return static_cast<int>(sWindowList.size()) - 1;
}

int KoDocument::WindowListRemove(KoDocument* document)
{
    const int active = sAllDocuments.Index(document);
    if (active < 0)
        return -1;
    sAllDocuments.RemoveAt(active);
    // The document is always dropped from sAllDocuments. The returned value is its old sWindowList
    // position, or -1 when it was never window-listed.
    const int position = sWindowList.Index(document);
    if (position >= 0)
        sWindowList.RemoveAt(position);
    KoShellHooks::DocumentsChanged();
    return position;
}

void KoDocument::UpdateWindowMenu()
{
    if (!mWindowMenu)
        return;
    const int trailing = kWindowMenuTrailingCount;
    const int entries = static_cast<int>(mWindowMenu->GetMenuItemCount());
    for (size_t i = 0; i < sWindowList.size(); ++i) {
        KoDocument* document = sWindowList[i];
        const int position = static_cast<int>(i);
        const wxString text = KoMenuText(document->GetTitle());
        wxMenuItem* item = nullptr;
        // Positions that already hold a document entry are relabelled in place. Positions past
        // them get a new check item whose identifier follows its position.
        if (position < entries - trailing) {
            item = mWindowMenu->FindItemByPosition(i);
            if (!item) {
                KoLog("ERROR menu item not found!");
                continue;
            }
            item->SetItemLabel(text);
        } else {
            item = mWindowMenu->InsertCheckItem(i, kCmdWindowFirst + position, text, wxEmptyString);
        }
        // Only the entry for the document that owns this menu is checked.
        item->Check(document == this);
    }
    // Surplus entries are removed at position n until the menu holds n plus the trailing items.
    // For example, 3 documents, 2 trailing items and 7 entries means 2 removals.
    while (mWindowMenu->GetMenuItemCount() > sWindowList.size() + static_cast<size_t>(trailing))
        mWindowMenu->Destroy(mWindowMenu->FindItemByPosition(sWindowList.size()));
}

void KoDocument::OnWindowMenu(wxCommandEvent& event)
{
    const int position = event.GetId() - kCmdWindowFirst;
    if (position >= 0 && position < static_cast<int>(sWindowList.size()))
        sWindowList[position]->Raise();
}

void KoDocument::SetTitle(const wxString& title)
{
    mTitle = title;
    const int position = sWindowList.Index(this);
    // An entry is relabelled only when this document's position falls among the document entries,
    // not among the trailing items.
    if (position >= 0 && mWindowMenu
        && position < static_cast<int>(mWindowMenu->GetMenuItemCount()) - kWindowMenuTrailingCount) {
        if (wxMenuItem* item = mWindowMenu->FindItemByPosition(position))
            item->SetItemLabel(KoMenuText(title));
    }
    ShowTitle();
}
