#pragma once

#include "appkit/KoTransportLogic.h"

#include <wx/minifram.h>


class wxScrollEvent;
class wxSlider;
class wxStaticText;

// The floating palette that changes the synthesis engine while it plays:
// speed, pitch in semitones and volume in dB, one slider each. Every slider
// movement goes straight into the engine (gSynthControl, made if there is
// none yet) and into the value label beside the slider; the window keeps no
// setting of its own. It opens showing the engine's settings and follows the
// Speed menu (ShowEngineSettingsEverywhere), so the two never disagree.
//
// It has a caption (a mini frame on GTK has a title bar, and so can be moved
// and closed, only with one), sits on the bottom edge of the usable screen
// area and stays above the document windows. Main thread only.
class KoTransportWindow : public wxMiniFrame {
public:
    explicit KoTransportWindow(wxWindow* parent = nullptr);
    ~KoTransportWindow() override;
    bool Destroy() override;

    // Shows the engine's current settings in every open transport window
    // (after a command other than the sliders changed them).
    static void ShowEngineSettingsEverywhere();

    void OnScrollSpeed(wxScrollEvent& event);
    void OnScrollPitch(wxScrollEvent& event);
    void OnScrollAmp(wxScrollEvent& event);

    wxSlider* Slider(KoTransportControl control) const { return mSliders[int(control)]; }
    wxStaticText* ValueLabel(KoTransportControl control) const { return mValueLabels[int(control)]; }

private:
    // Clears the floating-window registry's pointer when it is this window.
    void Forget();
    // Slider positions to the nearest of the engine's settings, labels to
    // their exact values; centred with the start texts without an engine.
    void ShowEngineSettings();
    void Apply(KoTransportControl control, int position);

    const int mSpeedRange;
    const int mPitchRange;
    const int mAmpRange;
    wxSlider* mSliders[kTransportControlCount] = {};
    wxStaticText* mValueLabels[kTransportControlCount] = {};

    wxDECLARE_EVENT_TABLE();
};
