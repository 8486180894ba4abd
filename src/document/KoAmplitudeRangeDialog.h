#pragma once

#include "view/KoViewScale.h"

#include <wx/dialog.h>

#include <optional>
#include <string>

class wxTextCtrl;

constexpr const char* kSetAmplitudeRangeTitle = "Set Amplitude Range";

// The range every document's view draws with, kept in the settings for
// every run (the default range when none was set or the stored one is not
// usable). Main thread only.
KoAmplitudeRange KoAmplitudeRangeSetting();
void KoSetAmplitudeRangeSetting(const KoAmplitudeRange& range);

// The dialog's texts: the floor ("" for none) and the ceiling, in dB.
struct KoAmplitudeRangeTexts {
    std::string floorDb;
    std::string ceilingDb;
};
KoAmplitudeRangeTexts KoAmplitudeRangeTextsOf(const KoAmplitudeRange& range);
// The range the texts ask for; nothing unless both are numbers (or the
// floor blank) and the floor lies below the ceiling.
std::optional<KoAmplitudeRange> KoAcceptAmplitudeRange(const KoAmplitudeRangeTexts& texts);

// Set Amplitude Range...: "Floor [text] dB (blank: none)", "Ceiling [text]
// dB", over Cancel and OK. Main thread only.
class KoAmplitudeRangeDialog : public wxDialog {
public:
    KoAmplitudeRangeDialog(wxWindow* parent, const KoAmplitudeRangeTexts& texts);
    KoAmplitudeRangeTexts Texts() const;

    wxTextCtrl* mFloor = nullptr;
    wxTextCtrl* mCeiling = nullptr;
};
