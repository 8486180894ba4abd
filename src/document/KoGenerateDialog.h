#pragma once

#include <wx/dialog.h>

#include <string>

class wxChoice;
class wxTextCtrl;

// What Generate Partials asks for: the ratios of the new partials to the
// selected ones, and their amplitudes relative to them, as a roll-off in dB
// per octave of the ratio or as a list of levels in dB.
struct KoGenerateRequest {
    std::string ratios = "2-8";
    std::string amplitudes = "6";
    bool levels = false;  // amplitudes lists levels in dB instead of one roll-off
};

// The modal dialog of Generate Partials, with Cancel and OK (5100; Cancel,
// Alt+. and Escape give 5101). It starts from the request it is given;
// TransferDataFromWindow writes the fields back into it (the caller does so
// after OK). Main thread.
class KoGenerateDialog : public wxDialog {
public:
    explicit KoGenerateDialog(KoGenerateRequest& request);

    wxTextCtrl* mRatios = nullptr;
    wxTextCtrl* mAmplitudes = nullptr;
    wxChoice* mAmplitudeKind = nullptr;  // 0: roll-off, 1: levels

    bool TransferDataFromWindow() override;

private:
    KoGenerateRequest& mRequest;
};
