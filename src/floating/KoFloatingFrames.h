#pragma once

#include "view/KoFloatingWindows.h"

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

// The floating windows on screen: their style, their first place, keeping
// them above the document windows, and making them on start-up and on the
// Window menu's commands. Main thread only.
//
// On GTK a mini frame draws its own small title bar, only with wxCAPTION and
// a title that is not empty: the caption lets the user move and close the
// window, also where no window manager runs. "Float on parent"
// needs a parent window, but these windows outlive every document, so they
// have none; instead, each time a document window is activated, they become
// transient for it (the window manager then keeps them above that document,
// and below other programs and the document's own dialogs) and are raised
// without taking the keyboard focus. The raise alone keeps them above the
// documents where no window manager runs (bare Xvfb), where transience does
// nothing. wxSTAY_ON_TOP would float them over every program and over the
// application's own dialogs, and also needs a window manager.

// wxMiniFrame style of the floating windows.
long KoFloatingWindowStyle();
// Gives a floating window that is not shown yet the client size `client`.
// (wxGTK's mini frame forgets a client size set before it is shown, and
// then cannot narrow; an outer size set before it is shown holds.)
void KoSetFloatingClientSize(wxTopLevelWindow* window, const wxSize& client);

// The usable area (without panels and docks) of the screen showing `window`,
// or of the primary screen for null.
wxRect KoUsableScreenArea(const wxWindow* window = nullptr);

// Moves a floating window to its first place in the usable screen area
// (KoToolWindowPlace, KoStatusWindowPlace), keeping its size.
using KoPlacement = KoScreenRect (*)(const KoScreenRect& window, const KoScreenRect& area);
void KoPlaceFloatingWindow(wxTopLevelWindow* window, KoPlacement place);

// Call from a document window's activation: keeps the open floating windows
// (palette, status, transport) above `document` without taking its focus.
void KoKeepFloatingAbove(wxTopLevelWindow* document);
// Brings a window to the front without giving it the keyboard focus.
void KoRaiseWithoutFocus(wxTopLevelWindow* window);

// Start-up and the Window menu's "Tools" command: makes the palette if it is
// closed (an open palette is left where it is). Returns the palette.
KoToolWindow* KoShowToolWindow();
// Start-up and the Window menu's "Status" command: makes the status window if
// it is closed and brings it to the front. Returns it.
KoStatusWindow* KoShowStatusWindow();
// The application's end: destroys every floating window and clears every
// pointer of KoFloatingWindows.
void KoCloseFloatingWindows();

// Start-up: the partial views report the data position under the mouse to
// the status window open at the time of each report (none while it is closed).
void KoConnectStatusWindow();
