#pragma once

#include "analysis/KoAnalysisDriver.h"

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

// The analysis dialog: the user picks a sound file (its path, sampling rate
// and format are shown) and sets what the analysis does: the stretch of the
// file from Start Time to End Time (End Time shows the file's duration once
// a file is accepted), the minimum and maximum pitch, and the hop (the field
// shows the hop derived from the minimum pitch until a hop is typed). Analyze
// refuses settings the analysis cannot take with a sentence in the dialog,
// which stays open; on acceptance mRequest holds them and the minimum and
// maximum pitch and the typed hop (or "derived") are remembered in the
// settings for the next dialog. Ends with 5100 (Analyze, enabled once a file
// is accepted, then also Return) or 5101 (Cancel, also Ctrl+. and Escape);
// Ctrl+O chooses "Open File...".
class KoAnalyzeDialog : public wxDialog {
public:
    // With a path the file is opened at once (DoOpenFile).
    explicit KoAnalyzeDialog(const wxString* path);

    // Accepts the file when libsndfile opens it; otherwise shows an error box
    // and changes nothing. Whether it was accepted.
    bool DoOpenFile(const wxString& path);

    // Checks the texts bound to the fields against the accepted file: on
    // success fills mRequest, remembers the settings and returns true;
    // otherwise shows the reason in mProblemLabel and returns false. Analyze
    // runs it on what the fields hold; the caller again once the dialog has
    // ended with Analyze.
    bool AcceptSettings();

    // Forgets the remembered settings: the next dialog starts at the defaults.
    static void ForgetSettings();

    wxString mPath;  // the accepted sound file; empty until one is accepted
    wxString mStartTimeText = "0.0";
    wxString mEndTimeText = "10.0";
    wxString mMinimumPitchText = "32";
    wxString mMaximumPitchText = "20000";
    wxString mHopSizeText;  // the derived hop, or the hop typed
    wxStaticText* mFileNameLabel = nullptr;
    wxStaticText* mRateLabel = nullptr;
    wxStaticText* mFormatLabel = nullptr;
    wxStaticText* mProblemLabel = nullptr;  // why Analyze was refused; empty otherwise
    wxButton* mAnalyzeButton = nullptr;
    wxTextCtrl* mMinimumPitchField = nullptr;
    wxTextCtrl* mHopSizeField = nullptr;
    KoAnalysisRequest mRequest;  // what Analyze accepted

private:
    void OnOpen(wxCommandEvent& event);
    void OnAnalyze(wxCommandEvent& event);
    // Shows the hop derived from the minimum pitch now typed and the file's
    // rate, unless a hop was typed.
    void ShowDerivedHop();

    int mSampleRate = 44100;  // Hz, of the accepted file
    int64_t mFrames = 0;      // of the accepted file
    // The derived hop the hop field shows, while it shows one; a hop field
    // holding anything else holds a hop the user typed.
    wxString mShownDerivedHop;
};

// The dialog's texts as a request for a sound of `frames` frames at
// `sampleRate` Hz: the empty string and the request, or the sentence that
// refuses them (a text that is not a number, or KoAnalysisRefusal). An
// empty hop text, or hopTyped false, asks for the derived hop.
struct KoAnalysisTexts {
    std::string startTime, endTime, minimumPitch, maximumPitch, hopSize;
    bool hopTyped = false;
};
std::string KoAnalysisRequestFrom(const KoAnalysisTexts& texts, int sampleRate, int64_t frames,
                                  KoAnalysisRequest& request);

// The End Time a file's duration shows: seconds to the millisecond,
// rounded up so that the untouched field still reaches the file's end.
wxString KoEndTimeText(int sampleRate, int64_t frames);

// Whether the file is a sound file the analysis can read (libsndfile opens
// it); such files are analysed instead of being opened as partial files.
bool KoIsSoundFile(const wxString& path);
