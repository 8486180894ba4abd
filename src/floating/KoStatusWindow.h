#pragma once

#include <wx/minifram.h>

class wxStaticText;

// A small floating window showing where the mouse points in the active
// partial view: the time, the frequency, the fractional key number of the
// equal-tempered scale and the nearest note with its octave (formatted by
// KoFormatCursorLoc). It registers itself in KoFloatingWindows while it is
// open; the views reach it through KoConnectStatusWindow. Main thread only.
class KoStatusWindow : public wxMiniFrame {
public:
    // Makes, places (KoStatusWindowPlace) and shows the window.
    KoStatusWindow();
    ~KoStatusWindow() override;
    bool Destroy() override;

    // Shows a position: seconds and Hz, negative values as 0.
    void SetCursorLoc(float seconds, float hz);
    // Shows the fundamental at the mouse's time (KoFormatFundamental).
    void SetFundamental(float hz);

    const wxStaticText* GetTimeText() const { return mTimeText; }
    const wxStaticText* GetFreqText() const { return mFreqText; }
    const wxStaticText* GetKeyText() const { return mKeyText; }
    const wxStaticText* GetNoteText() const { return mNoteText; }
    const wxStaticText* GetFundamentalText() const { return mFundamentalText; }

private:
    void Unregister();

    wxStaticText* mTimeText = nullptr;
    wxStaticText* mFreqText = nullptr;
    wxStaticText* mKeyText = nullptr;
    wxStaticText* mNoteText = nullptr;
    wxStaticText* mFundamentalText = nullptr;
};
