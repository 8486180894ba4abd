#pragma once

#include <wx/dialog.h>

class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;

// The preferences dialog: a notebook of four pages (Display, Files,
// Analysis, Drawing) with Cancel and OK. The Analysis page holds the two settings the
// configuration store keeps: the number of threads an analysis uses
// ("analysis-threads", every core by default) and the most partials
// playback renders at once ("max-partials", 4096 by default; the quietest
// beyond it are skipped). The one choice on the Display page matches the
// drawing of zero-amplitude points, which is always on, and is not kept.
// The Drawing page holds the drawing tools' settings (KoDrawSettings: the
// level of a drawn partial, the Reshape and brush radii, the brush's step).
// Shown modally by the Preferences command; main thread.
class KoPrefsWindow : public wxDialog {
public:
    KoPrefsWindow();

    // Stores the fields in the configuration store and hands the partial
    // limit to the synthesis engine, which uses it from its next start. The
    // Preferences command calls it when the dialog ends with OK.
    void Apply();

private:
    void AddDrawingPage(wxNotebook* notebook);

    wxSpinCtrl* mAnalysisThreads;
    wxSpinCtrl* mMaxPartials;
    wxSpinCtrl* mDrawLevel = nullptr;      // dB
    wxSpinCtrl* mReshapeRadius = nullptr;  // pixels
    wxSpinCtrl* mBrushRadius = nullptr;    // pixels
    wxSpinCtrlDouble* mBrushStep = nullptr;  // dB
};

// The stored settings, or their defaults when the configuration store has
// none (or an unusable value).
unsigned KoPreferredAnalysisThreads();
int KoPreferredMaxPartials();
