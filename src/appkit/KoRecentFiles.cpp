/*
 * Keeps the recent-file list in the application's wxConfig store under one group, as the numbered
 * keys file1, file2 and so on, and rebuilds the Open Recent submenu of every frame from that
 * store. Files reads the keys in order. Note, Remove and Clear each edit a copy of that list and
 * hand it to Store. Store rewrites the whole group, flushes it and refreshes all menus. The store
 * is the only state, so the menus of all windows show the same list.
 */
#include "appkit/KoRecentFiles.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoMenus.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

const char kGroup[] = "/RecentFiles";

wxString KeyOf(size_t index)
{
    // Keys are one-based: index 0 becomes "/RecentFiles/file1".
    return wxString::Format("%s/file%zu", kGroup, index + 1);
}

void Store(const std::vector<wxString>& files)
{
    wxConfigBase* config = wxConfigBase::Get();
    // Deleting the group first drops keys past the new length, so a list that shrank from 3
    // entries to 2 leaves no stale file3 for Files to read.
    config->DeleteGroup(kGroup);
    // Entries past kMaxFiles are not written, which is how an eleventh noted file pushes out the
    // oldest.
    for (size_t i = 0; i < files.size() && i < KoRecentFiles::kMaxFiles; ++i)
        config->Write(KeyOf(i), files[i]);
    config->Flush();
    KoRecentFiles::UpdateAllMenus();
}

wxString Absolute(const wxString& path)
{
    wxFileName name(path);
    // Note stores this normalized form, so "./a/../b.sdif" and its full path count as one entry.
    name.MakeAbsolute();
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    return name.GetFullPath();
}

// "name.sdif   (folder)": the name first, so that the list reads by name.
wxString LabelOf(const wxString& path)
{
    const wxFileName name(path);
    return KoMenuText(name.GetFullName() + "   (" + name.GetPath() + ")");
}

}

std::vector<wxString> KoRecentFiles::Files()
{
    std::vector<wxString> files;
    wxConfigBase* config = wxConfigBase::Get();
    wxString path;
    // Reading stops at the first missing key, so a gap in the numbering ends the list.
    for (size_t i = 0; i < kMaxFiles && config->Read(KeyOf(i), &path); ++i)
        files.push_back(path);
    return files;
}

void KoRecentFiles::Note(const wxString& path)
{
    const wxString absolute = Absolute(path);
    std::vector<wxString> files = Files();
    // Removing any existing copy before inserting at the front makes a file noted twice move up
    // instead of appearing twice.
    files.erase(std::remove(files.begin(), files.end(), absolute), files.end());
    files.insert(files.begin(), absolute);
    Store(files);
}

void KoRecentFiles::Remove(const wxString& path)
{
    std::vector<wxString> files = Files();
    // The path is compared as given, not made absolute, so it matches only an entry spelled
    // exactly as Files returns it.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    Store(files);
}

void KoRecentFiles::Clear()
{
    Store({});
}

void KoRecentFiles::FillMenu(wxMenuBar* bar)
{
    // Menu bars without an Open Recent item, or whose item has no submenu, are left alone.
    wxMenuItem* submenu = bar ? bar->FindItem(kCmdOpenRecent) : nullptr;
    if (!submenu || !submenu->GetSubMenu())
        return;
    wxMenu* menu = submenu->GetSubMenu();
    // Destroying position 0 until the menu is empty removes all old entries, including the
    // separator and Clear Menu, before the rebuild.
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    const std::vector<wxString> files = Files();
    for (size_t i = 0; i < files.size(); ++i)
        menu->Append(kCmdRecentFirst + int(i), LabelOf(files[i]));
    if (!files.empty())
        menu->AppendSeparator();
    menu->Append(kCmdClearRecent, "Clear Menu");
    // An empty list has nothing to clear.
    menu->Enable(kCmdClearRecent, !files.empty());
}

void KoRecentFiles::UpdateAllMenus()
{
    for (wxWindow* window : wxTopLevelWindows) {
        // Only frames have menu bars; other top-level windows are skipped.
        if (auto* frame = dynamic_cast<wxFrame*>(window))
            FillMenu(frame->GetMenuBar());
    }
}
