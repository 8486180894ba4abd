#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

// Every file the user chooses (open, import, save, export, sound file) is
// asked for through this one function, so that tests can answer in place of
// the platform's file dialog. Main thread only.

struct KoFileRequest {
    enum Kind { kOpen, kSave };
    Kind kind = kOpen;    // open: an existing file; save: asks before overwriting
    wxString message;     // the dialog's prompt or title
    wxString directory;   // where it starts; empty for the dialog's own choice
    wxString fileName;    // the proposed name
    wxString wildcard;
    wxWindow* parent = nullptr;
    // When not null, receives the index of the wildcard's file type the user
    // had chosen (left as it was when the chooser cannot tell).
    int* chosenType = nullptr;
};

// The chosen full path, or an empty string when the user cancelled.
wxString KoChooseFile(const KoFileRequest& request);

// Replaces the platform's dialog; an empty function brings it back. Returns
// the previous chooser.
using KoFileChooser = std::function<wxString(const KoFileRequest&)>;
KoFileChooser KoSetFileChooser(KoFileChooser chooser);
