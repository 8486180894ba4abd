/*
 * Keeps a sash window's size as fractions of its parent's client size. A finished drag sets the
 * fractions and resizes the window to them. Each size event then asks the enclosing KoDocument to
 * lay itself out.
 */
#include "document/RSashLayoutWindow.h"

#include "document/KoDocument.h"
#include "document/KoDocumentLogic.h"

wxBEGIN_EVENT_TABLE(RSashLayoutWindow, wxSashLayoutWindow)
    EVT_SASH_DRAGGED(wxID_ANY, RSashLayoutWindow::OnSash)
    EVT_SIZE(RSashLayoutWindow::OnSize)
wxEND_EVENT_TABLE()

RSashLayoutWindow::RSashLayoutWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxSashLayoutWindow(parent, id, pos, size, style)
{
}

void RSashLayoutWindow::OnSash(wxSashEvent& event)
{
    // Ignores drags that did not end well, such as a drag out of range, and windows with no
    // parent.
    if (event.GetDragStatus() != wxSASH_STATUS_OK || !GetParent())
        return;
    const wxSize parent = GetParent()->GetClientSize();
    const wxRect dragged = event.GetDragRect();
    // The dragged rectangle becomes fractions of the parent's client size, for later resizes of
    // the frame.
    const KoSashRatios ratios =
        KoSashDragRatios(dragged.GetWidth(), dragged.GetHeight(), parent.GetWidth(), parent.GetHeight());
    mWidthRatio = ratios.width;
    mHeightRatio = ratios.height;
    // The size comes back from the stored fractions rather than straight from the drag rectangle.
    SetSize(KoRatioSize(mWidthRatio, parent.GetWidth()), KoRatioSize(mHeightRatio, parent.GetHeight()));
}

void RSashLayoutWindow::OnSize(wxSizeEvent&)
{
    wxWindow* parent = GetParent();
    // Only a KoDocument grandparent is laid out; any other grandparent gets nothing.
    if (auto* document = dynamic_cast<KoDocument*>(parent ? parent->GetParent() : nullptr))
        document->DoLayout();
}
