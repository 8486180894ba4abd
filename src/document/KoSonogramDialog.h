#pragma once

#include "spectrum/KoSpectrogramSettings.h"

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
KoSpectrogramSettings KoSpectrogramSetting();
void KoSetSpectrogramSetting(const KoSpectrogramSettings& settings);

// The dialog's texts: the window length in samples, floor and ceiling in dB.
struct KoSpectrogramTexts {
    std::string windowLength;
    std::string floorDb;
    std::string ceilingDb;
};
KoSpectrogramTexts KoSpectrogramTextsOf(const KoSpectrogramSettings& settings);
// The settings the texts ask for; nothing unless the window length is an
// even whole number of samples within the limits, both levels numbers and
// the floor below the ceiling.
std::optional<KoSpectrogramSettings> KoAcceptSpectrogramSettings(const KoSpectrogramTexts& texts);

// Spectrogram Settings...: "Window length [text] samples", "Floor [text] dB",
// "Ceiling [text] dB", over Cancel and OK. Main thread only.
class KoSpectrogramDialog : public wxDialog {
public:
    KoSpectrogramDialog(wxWindow* parent, const KoSpectrogramTexts& texts);
    KoSpectrogramTexts Texts() const;

    wxTextCtrl* mWindowLength = nullptr;
    wxTextCtrl* mFloor = nullptr;
    wxTextCtrl* mCeiling = nullptr;
};
