#pragma once

#include <wx/dialog.h>

// The preferences dialog: a notebook of three pages (Display, Files,
// Analysis) with Cancel and OK. Nothing in it is stored or applied yet: the
// one choice on the Display page matches the drawing of zero-amplitude
// points, which is always on. Shown modally by the Preferences command.
class KoPrefsWindow : public wxDialog {
public:
    KoPrefsWindow();
};
