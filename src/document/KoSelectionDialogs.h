#pragma once

#include "harmonics/KoSelectionParsers.h"

#include <wx/dialog.h>

#include <array>
#include <string>

class wxCheckBox;
class wxRadioBox;
class wxTextCtrl;

// What Select Harmonics... asks: the harmonic numbers, the tolerance in
// cents, the mode and whether partials count whole. Kept for the whole run
// of the program: each dialog starts from what the last one held.
struct KoSelectHarmonicsAnswers {
    std::string harmonics = "odd";
    std::string cents = "50";
    KoSelectMode mode = KoSelectMode::kReplace;
    bool wholePartials = false;
};

// What Select By Rule... asks: a row of bounds per quantity (KoRuleQuantity
// order) and the mode. Kept for the run as above.
struct KoSelectByRuleAnswers {
    std::array<KoRuleBoundTexts, size_t(KoRuleQuantity::kCount)> rows;
    KoSelectMode mode = KoSelectMode::kReplace;
};

constexpr const char* kSelectHarmonicsTitle = "Select Harmonics";
constexpr const char* kSelectByRuleTitle = "Select By Rule";

// Select Harmonics...: "Harmonics [text]", "Tolerance [text] cents", the
// mode, "Whole partials", over Cancel and OK. Main thread only.
class KoSelectHarmonicsDialog : public wxDialog {
public:
    KoSelectHarmonicsDialog(wxWindow* parent, const KoSelectHarmonicsAnswers& answers);
    KoSelectHarmonicsAnswers Answers() const;

    wxTextCtrl* mHarmonics = nullptr;
    wxTextCtrl* mCents = nullptr;
    wxRadioBox* mMode = nullptr;
    wxCheckBox* mWholePartials = nullptr;
};

// Select By Rule...: a row per quantity, "label more than [text] less than
// [text] units", the mode, over Cancel and OK. Main thread only.
class KoSelectByRuleDialog : public wxDialog {
public:
    KoSelectByRuleDialog(wxWindow* parent, const KoSelectByRuleAnswers& answers);
    KoSelectByRuleAnswers Answers() const;

    std::array<std::array<wxTextCtrl*, 2>, size_t(KoRuleQuantity::kCount)> mBounds{};  // above, below
    wxRadioBox* mMode = nullptr;
};
