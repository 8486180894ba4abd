#pragma once

#include <wx/string.h>

#include <vector>

class wxMenuBar;

// File > Open Recent: the last documents opened or saved, newest first, kept
// in the settings so that they outlive the run. Every File menu (each
// document window's and the no-document window's) lists the same files above
// Clear Menu. Main thread only.
class KoRecentFiles {
public:
    static constexpr size_t kMaxFiles = 10;

    // The files, newest first, as absolute paths.
    static std::vector<wxString> Files();
    // Puts the file first (a file already listed moves up; the oldest beyond
    // kMaxFiles goes), saves the list and updates every menu.
    static void Note(const wxString& path);
    static void Remove(const wxString& path);
    static void Clear();

    // Fills the Open Recent submenu of a menu bar that has one.
    static void FillMenu(wxMenuBar* bar);
    // Fills it in every window.
    static void UpdateAllMenus();
};
