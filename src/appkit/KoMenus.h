#pragma once

#include <wx/accel.h>

#include <vector>

class wxMenu;
class wxMenuBar;

// The document frame's menus and extra accelerators, as data. Main thread.

enum class KoMenuEntryKind {
    kItem,
    kCheck,      // an item that can carry a check mark
    kSeparator,
    kSubmenu,    // starts a submenu; the entries up to kEndSubmenu belong to it
    kEndSubmenu,
};

struct KoMenuEntry {
    KoMenuEntryKind kind;
    int id;
    const char* label;  // the text after a tab is the shortcut the menu honours
};

struct KoMenuSpec {
    const char* title;
    std::vector<KoMenuEntry> entries;
};

struct KoAcceleratorSpec {
    int flags;  // wxACCEL_*
    int keyCode;
    int command;
};

// The menus in menu-bar order.
const std::vector<KoMenuSpec>& KoMenuSpecs();
// The accelerators without menu items of their own, in order.
const std::vector<KoAcceleratorSpec>& KoAcceleratorSpecs();

// The number of fixed entries at the foot of the Window menu; set by
// KoMakeMenus once it has built that menu.
extern int kWindowMenuTrailingCount;

// Builds a new menu bar (owned by the caller), hands out its Window menu and
// appends the extra accelerators to the caller's list.
wxMenuBar* KoMakeMenus(wxMenu*& windowMenu, std::vector<wxAcceleratorEntry>& accelerators);

// GTK takes a Shift+letter key as typed text before the menus see it, so
// menu shortcuts of that kind never fire there. Appends an accelerator entry
// for each such shortcut of the menu bar, for the frame's own table.
void KoAppendTextLikeShortcuts(const wxMenuBar* bar, std::vector<wxAcceleratorEntry>& accelerators);

// The menus of the window shown while no document is open: File (New, Open,
// Open Recent, Analyze Sound File and Exit) and Help (KORVO Help and
// Keyboard Shortcuts).
wxMenuBar* KoMakeNoDocumentMenus();

// A title as menu text: '&' would start a mnemonic and a tab a shortcut.
wxString KoMenuText(const wxString& title);
