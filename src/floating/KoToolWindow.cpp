/*
 * Builds the tool palette and holds KoToolModel::DoSetTool, through which tool changes reach it.
 * Each tool of KoToolModel::Tools gets a bitmap button at its column and row in a fixed client
 * area. Its normal and highlighted pictures are kept at index tool - kFirstTool. Clicks
 * (wxEVT_BUTTON) and the palette's own keys (wxEVT_MENU) both reach OnToolSelected. That hands a
 * new, choosable tool to DoToolSelected, which swaps the two buttons' pictures, stores
 * KoToolModel::CurrentTool and updates the status text. While the palette is open it is
 * KoFloatingWindows::sToolWindow.
 */
#include "floating/KoToolWindow.h"

#include "view/KoFileDrop.h"
#include "floating/KoFloatingFrames.h"
#include "view/KoToolArt.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/settings.h>

#ifdef KORVO_FLOATING_GTK
#include <gtk/gtk.h>
#endif

namespace {

// The keys the palette answers itself; the document windows have all of them.
const int kPaletteKeyTools[] = {KoToolModel::kSelectTool, KoToolModel::kTimeSelectTool, KoToolModel::kRectSelectTool};

// A GTK button pads its picture by more than the pixel or so that the
// palette leaves, which would crop the picture: the palette's buttons have
// no padding and no border of their own (the pictures draw their tiles).
void FitPictureToButton(wxBitmapButton* button)
{
#ifdef KORVO_FLOATING_GTK
    // The CSS provider is made once by the static initializer and shared by every button. Each
    // button adds it at application priority, so it overrides the theme's padding.
    static GtkCssProvider* css = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider, "button { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0; }", -1, nullptr);
        return provider;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(button->GetHandle()), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
#endif
}

int Index(int tool)
{
    // Index into mPictures, mHilitePictures and mButtons. GetToolButton checks KoToolModel::Find
    // first, and GetToolPicture uses at(), which throws std::out_of_range for an index outside the
    // arrays.
    return tool - KoToolModel::kFirstTool;
}

}

void KoToolModel::DoSetTool(int tool, bool viaWindow)
{
    // A tool that CanChoose rejects changes nothing, in the palette or in CurrentTool.
    if (!CanChoose(tool))
        return;
    // With the palette open, a change made through the window passes through DoToolSelected, so
    // the button pictures follow. Otherwise only CurrentTool changes, and an open palette's
    // pictures are not redrawn.
    if (viaWindow && KoFloatingWindows::sToolWindow)
        KoFloatingWindows::sToolWindow->DoToolSelected(tool);
    else
        CurrentTool = tool;
}

KoToolWindow::KoToolWindow()
    : wxMiniFrame(nullptr, wxID_ANY, "Tools", wxPoint(0, 0), wxDefaultSize, KoFloatingWindowStyle())
{
    KoFloatingWindows::sToolWindow = this;
    KoAcceptFileDrops(this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // 2 columns by 8 rows of 32 x 30 buttons gives a client area of 64 x 240 pixels.
    KoSetFloatingClientSize(this, wxSize(2 * kButtonWidth, 8 * kButtonHeight));

    for (const KoToolInfo& info : KoToolModel::Tools()) {
        const int i = Index(info.id);
        mPictures[i] = KoLoadToolPicture(info.image);
        mHilitePictures[i] = KoLoadToolPicture(info.hiliteImage);
        // The button's identifier is the tool identifier, which the ranged Bind below receives as
        // the event id. Column 1, row 2 lands at (32, 60).
        auto* button = new wxBitmapButton(this, info.id, mPictures[i],
                                          wxPoint(kButtonWidth * info.column, kButtonHeight * info.row),
                                          wxSize(kButtonWidth, kButtonHeight), wxBU_AUTODRAW);
        // A tool with an empty name gets no tooltip.
        if (*info.name)
            button->SetToolTip(info.name);
        button->Enable(info.enabled);
        FitPictureToButton(button);
        mButtons[i] = button;
    }
    Bind(wxEVT_BUTTON, &KoToolWindow::OnToolSelected, this, KoToolModel::kFirstTool, KoToolModel::kLastTool);
    Bind(wxEVT_MENU, &KoToolWindow::OnToolSelected, this, KoToolModel::kFirstTool, KoToolModel::kLastTool);

    std::vector<wxAcceleratorEntry> keys;
    // Each entry sends wxEVT_MENU with the tool identifier as its id, so a key takes the same path
    // as a click. Find must succeed for each of the three tools.
    for (int tool : kPaletteKeyTools)
        keys.emplace_back(wxACCEL_NORMAL, KoToolModel::Find(tool)->key, tool);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));

    KoPlaceFloatingWindow(this, KoToolWindowPlace);
    // Highlights the current tool. The old and new tool are the same here, so its button ends up
    // highlighted.
    DoToolSelected(KoToolModel::CurrentTool);
    Show();
}

KoToolWindow::~KoToolWindow()
{
    Unregister();
}

bool KoToolWindow::Destroy()
{
    // Closed at once for the rest of the program, though the toolkit deletes
    // the window later.
    Unregister();
    return wxMiniFrame::Destroy();
}

void KoToolWindow::Unregister()
{
    if (KoFloatingWindows::sToolWindow == this)
        KoFloatingWindows::sToolWindow = nullptr;
}

void KoToolWindow::DoToolSelected(int tool)
{
    if (!KoToolModel::Find(tool))
        return;
    // Un-highlights the old button before CurrentTool is overwritten, because after that the old
    // tool is no longer known.
    ShowPicture(KoToolModel::CurrentTool, false);
    KoToolModel::CurrentTool = tool;
    ShowPicture(tool, true);
    KoToolModel::SetToolStatusText();
}

void KoToolWindow::OnToolSelected(wxCommandEvent& event)
{
    // Clicking the current tool, or a tool CanChoose rejects such as a disabled one, does nothing.
    if (event.GetId() != KoToolModel::CurrentTool && KoToolModel::CanChoose(event.GetId()))
        DoToolSelected(event.GetId());
}

wxBitmapButton* KoToolWindow::GetToolButton(int tool) const
{
    return KoToolModel::Find(tool) ? mButtons[Index(tool)] : nullptr;
}

const wxBitmap& KoToolWindow::GetToolPicture(int tool, bool highlighted) const
{
    return highlighted ? mHilitePictures.at(Index(tool)) : mPictures.at(Index(tool));
}

void KoToolWindow::ShowPicture(int tool, bool highlighted)
{
    if (wxBitmapButton* button = GetToolButton(tool)) {
        // Refresh makes the button redraw with its new picture.
        button->SetBitmapLabel(GetToolPicture(tool, highlighted));
        button->Refresh();
    }
}
