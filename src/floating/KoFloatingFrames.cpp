/*
 * Keeps the floating tool, status, transport and info windows, all held in KoFloatingWindows'
 * statics. It creates them on demand, sizes and places them on the usable screen area, raises them
 * without taking focus and tears them down. KoKeepFloatingAbove is meant to follow document
 * activation so the open floating windows stay above it. On GTK this uses transient links instead
 * of stay-on-top.
 */
#include "floating/KoFloatingFrames.h"

#include "floating/KoStatusWindow.h"
#include "floating/KoToolWindow.h"
#include "view/KoView.h"

#include <wx/display.h>
#include <wx/minifram.h>

#ifdef KORVO_FLOATING_GTK
#include <gtk/gtk.h>
#endif

#include <array>

namespace {

// Null where a window is closed.
std::array<wxTopLevelWindow*, 3> FloatingWindows()
{
    // Info is not listed, so KoKeepFloatingAbove never raises it.
    return {KoFloatingWindows::sToolWindow, KoFloatingWindows::sStatusWindow, KoFloatingWindows::sTransportWindow};
}

}

long KoFloatingWindowStyle()
{
    // Under GTK, transient links in KoKeepFloatingAbove keep these windows above the document
    // instead of wxSTAY_ON_TOP.
    const long style = wxCAPTION | wxCLOSE_BOX | wxMINIMIZE_BOX | wxFRAME_TOOL_WINDOW;
#ifdef KORVO_FLOATING_GTK
    return style;
#else
    return style | wxSTAY_ON_TOP;
#endif
}

void KoSetFloatingClientSize(wxTopLevelWindow* window, const wxSize& client)
{
    // The frame adds its border to the wanted client size: outer 300x200 with client 290x170 and a
    // wanted 400x100 gives 410x130.
    window->SetSize(window->GetSize() - window->GetClientSize() + client);
}

wxRect KoUsableScreenArea(const wxWindow* window)
{
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    // Falls back to display 0 for a null window or one not on any display.
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

void KoPlaceFloatingWindow(wxTopLevelWindow* window, KoPlacement place)
{
    const wxRect area = KoUsableScreenArea(window);
    const wxSize size = window->GetSize();
    // The placement sees the window's size at the origin and the usable area; only the x and y it
    // returns are used.
    const KoScreenRect rect = place({0, 0, size.x, size.y}, {area.x, area.y, area.width, area.height});
    window->Move(rect.x, rect.y);
}

void KoRaiseWithoutFocus(wxTopLevelWindow* window)
{
#ifdef KORVO_FLOATING_GTK
    // wxTopLevelWindow::Raise presents the window, which also focuses it.
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle()))
        gdk_window_raise(gdkWindow);
#else
    window->Raise();
#endif
}

void KoKeepFloatingAbove(wxTopLevelWindow* document)
{
    for (wxTopLevelWindow* floating : FloatingWindows()) {
        // Skips closed and hidden windows and the document itself.
        if (!floating || floating == document || !floating->IsShown())
            continue;
#ifdef KORVO_FLOATING_GTK
        // GTK drops the link by itself when the document is destroyed.
        gtk_window_set_transient_for(GTK_WINDOW(floating->GetHandle()),
                                     document ? GTK_WINDOW(document->GetHandle()) : nullptr);
#endif
        KoRaiseWithoutFocus(floating);
    }
}

KoToolWindow* KoShowToolWindow()
{
    // The new window is not kept here; what is returned is what sToolWindow holds after the
    // construction.
    if (!KoFloatingWindows::sToolWindow)
        new KoToolWindow;
    return KoFloatingWindows::sToolWindow;
}

KoStatusWindow* KoShowStatusWindow()
{
    if (!KoFloatingWindows::sStatusWindow)
        new KoStatusWindow;
    // Raised even when it already exists, so asking for it brings it forward without focus.
    KoRaiseWithoutFocus(KoFloatingWindows::sStatusWindow);
    return KoFloatingWindows::sStatusWindow;
}

void KoCloseFloatingWindows()
{
    if (KoFloatingWindows::sToolWindow)
        KoFloatingWindows::sToolWindow->Destroy();
    if (KoFloatingWindows::sStatusWindow)
        KoFloatingWindows::sStatusWindow->Destroy();
    // The transport and info pointers are reset to null here, after Destroy.
    for (wxFrame** window : {&KoFloatingWindows::sTransportWindow, &KoFloatingWindows::sInfoWindow}) {
        if (*window) {
            (*window)->Destroy();
            *window = nullptr;
        }
    }
}

void KoConnectStatusWindow()
{
    // The callback looks up sStatusWindow on every report, so reports made while it is closed are
    // dropped and a reopened window gets them without reconnecting.
    KoView::SetCursorReport([](float seconds, float hz) {
        if (KoStatusWindow* status = KoFloatingWindows::sStatusWindow)
            status->SetCursorLoc(seconds, hz);
    });
    KoView::SetFundamentalReport([](float hz) {
        if (KoStatusWindow* status = KoFloatingWindows::sStatusWindow)
            status->SetFundamental(hz);
    });
}
