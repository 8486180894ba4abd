#pragma once

#include "sonogram/KoSonogramSettings.h"

#include <wx/dialog.h>

#include <optional>
#include <string>

class wxTextCtrl;

constexpr const char* kSpectrogramSettingsTitle = "Spectrogram Settings";

// Whether the views show the spectrogram beneath the partials, and how it is
// drawn: kept in the settings for every run (the defaults when none was
// stored or the stored ones are not usable). Main thread only.
bool KoShowSpectrogramSetting();
void KoSetShowSpectrogramSetting(bool show);
KoSonogramSettings KoSonogramSetting();
void KoSetSpectrogramSetting(const KoSonogramSettings& settings);

// The dialog's texts: the window length in samples, floor and ceiling in dB.
struct KoSonogramTexts {
    std::string windowLength;
    std::string floorDb;
    std::string ceilingDb;
};
KoSonogramTexts KoSonogramTextsOf(const KoSonogramSettings& settings);
// The settings the texts ask for; nothing unless the window length is an
// even whole number of samples within the limits, both levels numbers and
// the floor below the ceiling.
std::optional<KoSonogramSettings> KoAcceptSpectrogramSettings(const KoSonogramTexts& texts);

// Spectrogram Settings...: "Window length [text] samples", "Floor [text] dB",
// "Ceiling [text] dB", over Cancel and OK. Main thread only.
class KoSonogramDialog : public wxDialog {
public:
    KoSonogramDialog(wxWindow* parent, const KoSonogramTexts& texts);
    KoSonogramTexts Texts() const;

    wxTextCtrl* mWindowLength = nullptr;
    wxTextCtrl* mFloor = nullptr;
    wxTextCtrl* mCeiling = nullptr;
};
