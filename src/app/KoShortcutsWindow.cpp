/*
 * Builds the shortcuts list from the same tables that define the tools, menus and accelerators,
 * and shows it in one report-style list window held in sWindow. Rows makes three passes: enabled
 * tools with their keys, then menu items whose label carries a shortcut after a tab, then every
 * accelerator not bound to a tool. Accelerators in the third pass are named from the view table or
 * from the menu item with the same command. The constructor fills the list once from Rows, and the
 * destructor clears sWindow so that ShowWindow makes a new window after this one is gone.
 */
#include "app/KoShortcutsWindow.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoMenus.h"
#include "view/KoFileDrop.h"
#include "view/KoToolModel.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <cstring>
#include <map>

KoShortcutsWindow* KoShortcutsWindow::sWindow = nullptr;

namespace {

// The keys with no menu item: what they do, in words.
const std::map<int, const char*> kViewCommandNames = {
    {kCmdScrollRight, "Scroll right"},
    {kCmdScrollLeft, "Scroll left"},
    {kCmdScrollUp, "Scroll up"},
    {kCmdScrollDown, "Scroll down"},
    {kCmdScrollPageLeft, "Scroll a page left"},
    {kCmdScrollPageRight, "Scroll a page right"},
    {kCmdScrollPageUp, "Scroll a page up"},
    {kCmdScrollPageDown, "Scroll a page down"},
    {kCmdScrollHome, "Scroll to the start"},
    {kCmdScrollEnd, "Scroll to the end"},
};

wxString WithoutMnemonic(const char* text)
{
    wxString plain = wxString::FromUTF8(text);
    // Removes every '&', so "Save &As" becomes "Save As".
    plain.Replace("&", "");
    return plain;
}

// The key of an accelerator as the menus write it; letters as on the key.
wxString KeyText(int flags, int keyCode)
{
    // Lower-case letters become upper case, e.g. 's' becomes 'S', so the text names the key as the
    // menus write it.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode += 'A' - 'a';
    return wxAcceleratorEntry(flags, keyCode).ToString();
}

wxString ToolName(const KoToolInfo& tool)
{
    if (*tool.name)
        return wxString::FromUTF8(tool.name);
    // A tool without a tooltip yet: the first sentence of its help.
    wxString help = wxString::FromUTF8(tool.help);
    // BeforeFirst returns the whole text when there is no '.', so a help text without a full stop
    // is used whole.
    return help.BeforeFirst('.');
}

// "File > Save" for every menu item with a shortcut, by command.
std::map<int, wxString> MenuCommandNames()
{
    std::map<int, wxString> names;
    for (const KoMenuSpec& menu : KoMenuSpecs()) {
        for (const KoMenuEntry& entry : menu.entries) {
            // Only plain and check items are named; when two items share a command, the later one
            // in menu order wins.
            if (entry.kind == KoMenuEntryKind::kItem || entry.kind == KoMenuEntryKind::kCheck)
                names[entry.id] = WithoutMnemonic(menu.title) + " > " + WithoutMnemonic(entry.label).BeforeFirst('\t');
        }
    }
    return names;
}

}

std::vector<KoShortcutsWindow::Row> KoShortcutsWindow::Rows()
{
    std::vector<Row> rows;
    std::map<int, wxString> toolKeys;
    // Keys of the accelerators whose command is a tool, looked up by tool id below; when several
    // accelerators name the same tool, the last one is kept.
    for (const KoAcceleratorSpec& key : KoAcceleratorSpecs()) {
        if (KoToolModel::Find(key.command))
            toolKeys[key.command] = KeyText(key.flags, key.keyCode);
    }
    for (const KoToolInfo& tool : KoToolModel::Tools()) {
        if (!tool.enabled)
            continue;
        const auto key = toolKeys.find(tool.id);
        // A tool without an accelerator still gets a row, with an empty key.
        rows.push_back({key == toolKeys.end() ? wxString() : key->second, ToolName(tool), "Tools"});
    }

    for (const KoMenuSpec& menu : KoMenuSpecs()) {
        for (const KoMenuEntry& entry : menu.entries) {
            // The shortcut is the label text after the tab, e.g. "Save\tCtrl+S" gives "Ctrl+S";
            // items without a tab get no row here.
            const char* tab = std::strchr(entry.label, '\t');
            if (tab && (entry.kind == KoMenuEntryKind::kItem || entry.kind == KoMenuEntryKind::kCheck))
                rows.push_back({wxString::FromUTF8(tab + 1),
                                WithoutMnemonic(menu.title) + " > " + WithoutMnemonic(entry.label).BeforeFirst('\t'),
                                "Menus"});
        }
    }

    const std::map<int, wxString> menuNames = MenuCommandNames();
    for (const KoAcceleratorSpec& key : KoAcceleratorSpecs()) {
        // Tool keys were listed in the first pass.
        if (KoToolModel::Find(key.command))
            continue;
        wxString name;
        if (const auto view = kViewCommandNames.find(key.command); view != kViewCommandNames.end())
            name = view->second;
        else if (const auto menu = menuNames.find(key.command); menu != menuNames.end())
            name = menu->second;
        // An accelerator for a menu command is listed again here under its menu item's name; one
        // found in neither table gets an empty command.
        rows.push_back({KeyText(key.flags, key.keyCode), name, "View"});
    }
    return rows;
}

void KoShortcutsWindow::ShowWindow()
{
    // Made only once; later calls show and raise the same window.
    if (!sWindow)
        sWindow = new KoShortcutsWindow;
    sWindow->Show();
    sWindow->Raise();
}

KoShortcutsWindow::KoShortcutsWindow()
    : wxFrame(nullptr, wxID_ANY, "Keyboard Shortcuts", wxDefaultPosition, wxSize(560, 640))
{
    KoAcceptFileDrops(this);
    mList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    mList->AppendColumn("Key", wxLIST_FORMAT_LEFT, 150);
    mList->AppendColumn("Command", wxLIST_FORMAT_LEFT, 300);
    mList->AppendColumn("Kind", wxLIST_FORMAT_LEFT, 80);
    for (const Row& row : Rows()) {
        // Inserting at the current item count appends, keeping the list in Rows order.
        const long index = mList->InsertItem(mList->GetItemCount(), row.key);
        mList->SetItem(index, 1, row.command);
        mList->SetItem(index, 2, row.group);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(mList, 1, wxEXPAND);
    SetSizer(column);
}

KoShortcutsWindow::~KoShortcutsWindow()
{
    if (sWindow == this)
        sWindow = nullptr;
}
