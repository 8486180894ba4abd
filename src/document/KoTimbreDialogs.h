#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// The dialogs of Extract Spectral Envelope..., Apply Spectral Envelope...
// and Morph.... Each starts from the answers it is given (the document keeps
// the last ones for the run) and gives back what it holds. Main thread only.

constexpr const char* kExtractEnvelopeTitle = "Extract Spectral Envelope";
constexpr const char* kApplyEnvelopeTitle = "Apply Spectral Envelope";
constexpr const char* kMorphTitle = "Morph";
// Extract's "Load From File..." button, which also ends its dialog.
constexpr int kButtonLoadEnvelope = 5110;

struct KoExtractEnvelopeAnswers {
    std::string hopMs = "10";
    bool saveToFile = false;
};

// "Frame every [text] ms", "Save it to a file too", over Load From File...,
// Cancel and OK.
class KoExtractEnvelopeDialog : public wxDialog {
public:
    KoExtractEnvelopeDialog(wxWindow* parent, const KoExtractEnvelopeAnswers& answers, bool fromSelection);
    KoExtractEnvelopeAnswers Answers() const;

    wxTextCtrl* mHopMs = nullptr;
    wxCheckBox* mSaveToFile = nullptr;
};

struct KoApplyEnvelopeAnswers {
    std::string mixPercent = "100";
    bool keepLoudness = false;
};

// The current envelope's span, "Mix [text] %", "Keep each partial's
// loudness", over Cancel and OK.
class KoApplyEnvelopeDialog : public wxDialog {
public:
    KoApplyEnvelopeDialog(wxWindow* parent, const KoApplyEnvelopeAnswers& answers, const std::string& envelopeText);
    KoApplyEnvelopeAnswers Answers() const;

    wxTextCtrl* mMix = nullptr;
    wxCheckBox* mKeepLoudness = nullptr;
};

struct KoMorphAnswers {
    int other = 0;  // index in the list of other documents
    std::string startPercent = "0";
    std::string endPercent = "100";
    int matching = 0;  // KoMorphMatching order
    std::string toleranceCents = "100";
};

// "With [choice of the other documents]", "From [text] % to [text] %",
// "Match partials by [choice]", "Tolerance [text] cents", over Cancel and OK.
class KoMorphDialog : public wxDialog {
public:
    KoMorphDialog(wxWindow* parent, const KoMorphAnswers& answers, const std::vector<std::string>& others);
    KoMorphAnswers Answers() const;

    wxChoice* mOther = nullptr;
    wxTextCtrl* mStart = nullptr;
    wxTextCtrl* mEnd = nullptr;
    wxChoice* mMatching = nullptr;
    wxTextCtrl* mTolerance = nullptr;
};
