#pragma once

#include "document/KoWarpRules.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

// The dialogs of Time Warp..., Frequency Warp... and Frequency Modulate...,
// with Cancel and OK. OK runs Validate: an entry the command would refuse
// shows its sentence under the fields and the dialog stays open. Main
// thread only.

// "Pairs (old new, ...) [text] unit": the pairs of a piecewise-linear map.
class KoWarpDialog : public wxDialog {
public:
    // refusal: the sentence for the typed pairs, empty when they are taken.
    KoWarpDialog(wxWindow* parent, const char* title, const char* unit, const std::string& pairs,
                 std::function<std::string(const std::string&)> refusal);
    bool Validate() override;
    std::string Pairs() const;

    wxTextCtrl* mPairs = nullptr;
    wxStaticText* mProblem = nullptr;

private:
    std::function<std::string(const std::string&)> mRefusal;
};

// Rate (Hz), depth (cents), shape (sine or random) and fade-in (seconds).
class KoModulateDialog : public wxDialog {
public:
    KoModulateDialog(wxWindow* parent, const KoModulateTexts& texts);
    bool Validate() override;
    KoModulateTexts Texts() const;

    wxTextCtrl* mRate = nullptr;
    wxTextCtrl* mDepth = nullptr;
    wxTextCtrl* mFadeIn = nullptr;
    wxRadioBox* mShape = nullptr;  // 0: sine, 1: random
    wxStaticText* mProblem = nullptr;
};
