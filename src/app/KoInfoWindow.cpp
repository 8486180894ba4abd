/*
 * Keeps one info frame for the whole program, held in KoFloatingWindows::sInfoWindow, that lists a
 * document's figures as label and value pairs in a two-column grid. ShowFor creates the frame on
 * first use and raises it without taking focus. Refresh and Forget act only when the frame exists,
 * and Forget switches documents only when the departing one is the one shown. ShowDocument
 * rebuilds all rows, and Rows reads them back from the grid. Destroy and the destructor clear the
 * shared pointer so Get does not return a destroyed frame.
 */
#include "app/KoInfoWindow.h"

#include "appkit/KoUtils.h"
#include "document/KoDocument.h"
#include "document/KoDocumentInfo.h"
#include "view/KoFileDrop.h"
#include "floating/KoFloatingFrames.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

KoInfoWindow* KoInfoWindow::Get()
{
    return static_cast<KoInfoWindow*>(KoFloatingWindows::sInfoWindow);
}

KoInfoWindow::KoInfoWindow()
    : wxMiniFrame(nullptr, wxID_ANY, "Info", wxDefaultPosition, wxDefaultSize, KoFloatingWindowStyle())
{
    KoAcceptFileDrops(this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Two columns, with 4 pixels between rows and 12 between columns.
    mGrid = new wxFlexGridSizer(2, 4, 12);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(mGrid, 1, wxALL | wxEXPAND, 8);
    SetSizer(column);
    int left = 0;
    int top = 0;
    int right = 0;
    GetWindowPositionBounds(&left, &top, &right, nullptr);
    Move(right - 320, top + 22);
}

KoInfoWindow::~KoInfoWindow()
{
    if (KoFloatingWindows::sInfoWindow == this)
        KoFloatingWindows::sInfoWindow = nullptr;
}

bool KoInfoWindow::Destroy()
{
    if (KoFloatingWindows::sInfoWindow == this)
        KoFloatingWindows::sInfoWindow = nullptr;
    return wxMiniFrame::Destroy();
}

void KoInfoWindow::ShowFor(KoDocument* document)
{
    KoInfoWindow* window = Get();
    if (!window) {
        window = new KoInfoWindow;
        KoFloatingWindows::sInfoWindow = window;
    }
    window->ShowDocument(document);
    window->Show();
    KoRaiseWithoutFocus(window);
}

void KoInfoWindow::Refresh(KoDocument* document)
{
    if (KoInfoWindow* window = Get())
        window->ShowDocument(document);
}

void KoInfoWindow::Forget(const KoDocument* going, KoDocument* next)
{
    KoInfoWindow* window = Get();
    if (window && window->mDocument == going)
        window->ShowDocument(next);
}

void KoInfoWindow::ShowDocument(KoDocument* document)
{
    // Kept only for comparison, so Forget can tell whether the departing document is the one
    // shown.
    mDocument = document;
    KoInfoRows rows;
    if (document) {
        rows.emplace_back("Document", KoStd(document->GetTitle()));
        const KoInfoRows figures =
            KoDocumentInfoRows(document->Partials(), document->mAnalysisRate, document->mNameValues);
        rows.insert(rows.end(), figures.begin(), figures.end());
    } else {
        rows.emplace_back("Document", "none");
    }

    // Clear(true) deletes the old text windows; freezing hides the half-built grid, and
    // SetSizeHints refits the frame to the new rows.
    Freeze();
    mGrid->Clear(true);
    for (const auto& [label, value] : rows) {
        mGrid->Add(new wxStaticText(this, wxID_ANY, KoWx(label) + ":"), 0, wxALIGN_RIGHT);
        mGrid->Add(new wxStaticText(this, wxID_ANY, KoWx(value)), 0, wxALIGN_LEFT);
    }
    GetSizer()->SetSizeHints(this);
    Layout();
    Thaw();
}

std::vector<std::pair<wxString, wxString>> KoInfoWindow::Rows() const
{
    std::vector<std::pair<wxString, wxString>> rows;
    const wxSizerItemList& items = mGrid->GetChildren();
    for (auto item = items.begin(); item != items.end(); ++item) {
        // Children come in pairs, label then value, as ShowDocument adds them; an unpaired last
        // label is dropped.
        auto* label = static_cast<wxStaticText*>((*item)->GetWindow());
        if (++item == items.end())
            break;
        auto* value = static_cast<wxStaticText*>((*item)->GetWindow());
        wxString text = label->GetLabel();
        // Removes the ':' that ShowDocument appended, so "Document:" reads back as "Document".
        text.RemoveLast();
        rows.emplace_back(text, value->GetLabel());
    }
    return rows;
}
