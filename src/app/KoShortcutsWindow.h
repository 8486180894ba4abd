#pragma once

#include <wx/frame.h>

#include <vector>

class wxListCtrl;

// Help > Keyboard Shortcuts: every key of the tools, the menus and the view,
// read from the tables the tool model, the menus and the accelerators are
// made from, so it never disagrees with what the keys do. One window for the
// whole program. Main thread only.
class KoShortcutsWindow : public wxFrame {
public:
    struct Row {
        wxString key;      // as the user presses it, e.g. "Ctrl+Shift+S"; empty for a tool without a key
        wxString command;  // the tool, the menu item ("File > Save") or the view command
        wxString group;    // "Tools", "Menus" or "View"
    };
    // The rows in the order shown: the tools in palette order, the menu
    // items in menu order, then the keys without a menu item.
    static std::vector<Row> Rows();

    // Creates the window or raises it.
    static void ShowWindow();
    static KoShortcutsWindow* sWindow;

    ~KoShortcutsWindow() override;

    wxListCtrl* mList = nullptr;

private:
    KoShortcutsWindow();
};
