#pragma once

#include <wx/dialog.h>

class wxButton;
class wxStaticText;

// The analysis dialog: the user picks a sound file (its path, sampling rate
// and format are shown) and sets the minimum pitch, the one setting the
// analysis uses; start and end time, maximum pitch and hop size are shown
// and validated but the analysis always covers the whole file and chooses
// its own hop. Ends with 5100 (Analyze, enabled once a file is accepted) or
// 5101 (Cancel, also Ctrl+. and Escape); Ctrl+O chooses "Open File...".
class KoAnalyzeDialog : public wxDialog {
public:
    // With a path the file is opened at once (DoOpenFile).
    explicit KoAnalyzeDialog(const wxString* path);

    // Accepts the file when libsndfile opens it; otherwise shows an error box
    // and changes nothing. Whether it was accepted.
    bool DoOpenFile(const wxString& path);

    wxString mPath;  // the accepted sound file; empty until one is accepted
    wxString mStartTimeText = "0.0";
    wxString mEndTimeText = "10.0";
    wxString mMinimumPitchText = "32";
    wxString mMaximumPitchText = "20000";
    wxString mHopSizeText = "128";
    wxStaticText* mFileNameLabel = nullptr;
    wxStaticText* mRateLabel = nullptr;
    wxStaticText* mFormatLabel = nullptr;
    wxButton* mAnalyzeButton = nullptr;

private:
    void OnOpen(wxCommandEvent& event);
};

// Whether the file is a sound file the analysis can read (libsndfile opens
// it); such files are analysed instead of being opened as partial files.
bool KoIsSoundFile(const wxString& path);
