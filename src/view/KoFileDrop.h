#pragma once

#include <wx/dnd.h>

#include <functional>

class wxWindow;

// Files dropped on any KORVO window open as if chosen with Open: a sound
// file in the analysis dialog, a partial file as a document. The
// application installs the opening; without it drops are refused. Main
// thread only.
class KoFileDropTarget : public wxFileDropTarget {
public:
    // The opening of one file; the application sets it at start-up.
    static void SetOpenRoute(std::function<void(const wxString& path)> open);

    // Opens the files once the drop has finished: opening a sound file runs
    // the analysis dialog, which must not run inside the toolkit's drop.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;
};

// Makes the window (a document window, a floating window, the no-document
// window) accept dropped files.
void KoAcceptFileDrops(wxWindow* window);
