/*
 * Reads and writes the spectrogram preferences in the wx config and converts settings to and from
 * the dialog's texts. KoSonogramSetting falls back to defaults unless all three stored keys read
 * and the result passes Usable. KoAcceptSpectrogramSettings goes the other way, from typed texts
 * to settings or nothing. The dialog shows the texts that KoSonogramTextsOf made and hands back
 * whatever is typed, unchecked. The caller then runs KoAcceptSpectrogramSettings on those texts
 * before storing anything with KoSetSpectrogramSetting.
 */
#include "document/KoSonogramDialog.h"

#include "appkit/KoUtils.h"
#include "document/KoCommandRules.h"
#include "document/KoDialogButtons.h"

#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Config keys; renaming one makes earlier stored values unreachable, so the defaults come back.
const char* const kShowKey = "show-spectrogram";
const char* const kWindowKey = "spectrogram-window";
const char* const kFloorKey = "spectrogram-floor-db";
const char* const kCeilingKey = "spectrogram-ceiling-db";

// One decimal, so a floor of -80 shows as "-80.0" and -72.25 as "-72.2" or "-72.3" by printf
// rounding.
std::string SonogramDecibels(float dB)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(dB));
    return text;
}

}

bool KoShowSpectrogramSetting()
{
    bool show = false;
    wxConfigBase* config = wxConfigBase::Get(false);
    // Read fails on a missing key and leaves show false, so with no config or no stored value the
    // spectrogram is off.
    return config && config->Read(kShowKey, &show) && show;
}

void KoSetShowSpectrogramSetting(bool show)
{
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(kShowKey, show);
        // Flush writes at once rather than waiting for the config object to be destroyed.
        config->Flush();
    }
}

KoSonogramSettings KoSonogramSetting()
{
    KoSonogramSettings settings;
    wxConfigBase* config = wxConfigBase::Get(false);
    long window = 0;
    double floorDb = 0, ceilingDb = 0;
    // All three must read; one missing key discards the other two and keeps the defaults.
    if (config && config->Read(kWindowKey, &window) && config->Read(kFloorKey, &floorDb) &&
        config->Read(kCeilingKey, &ceilingDb)) {
        KoSonogramSettings stored;
        // A stored length above the maximum becomes kMaxWindowLength + 1, not the maximum, so it
        // stays out of range; the clamp also keeps the long inside int before the cast.
        stored.windowLength = int(std::clamp<long>(window, 0, KoSonogramSettings::kMaxWindowLength + 1));
        stored.floorDb = float(floorDb);
        stored.ceilingDb = float(ceilingDb);
        // Stored values that fail Usable are dropped whole, leaving every field at its default.
        if (stored.Usable())
            settings = stored;
    }
    return settings;
}

void KoSetSpectrogramSetting(const KoSonogramSettings& settings)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->Write(kWindowKey, long(settings.windowLength));
    config->Write(kFloorKey, double(settings.floorDb));
    config->Write(kCeilingKey, double(settings.ceilingDb));
    config->Flush();
}

KoSonogramTexts KoSonogramTextsOf(const KoSonogramSettings& settings)
{
    // The window length is a plain integer, so 1024 round-trips exactly through the texts.
    return {std::to_string(settings.windowLength), SonogramDecibels(settings.floorDb), SonogramDecibels(settings.ceilingDb)};
}

std::optional<KoSonogramSettings> KoAcceptSpectrogramSettings(const KoSonogramTexts& texts)
{
    const std::optional<double> window = KoParseFiniteNumber(texts.windowLength);
    const std::optional<double> floorDb = KoParseFiniteNumber(texts.floorDb);
    const std::optional<double> ceilingDb = KoParseFiniteNumber(texts.ceilingDb);
    // Rejects a fractional length such as "512.5" and any magnitude past the maximum such as
    // "1e12", which also keeps the int cast below in range. A negative length within the limit
    // reaches Usable.
    if (!window || !floorDb || !ceilingDb || *window != std::floor(*window) ||
        std::fabs(*window) > KoSonogramSettings::kMaxWindowLength)
        return std::nullopt;
    KoSonogramSettings settings;
    settings.windowLength = int(*window);
    settings.floorDb = float(*floorDb);
    settings.ceilingDb = float(*ceilingDb);
    // The final range rules are Usable's, so the dialog and the stored settings share one test.
    return settings.Usable() ? std::optional(settings) : std::nullopt;
}

KoSonogramDialog::KoSonogramDialog(wxWindow* parent, const KoSonogramTexts& texts)
    : wxDialog(parent, wxID_ANY, kSpectrogramSettingsTitle)
{
    // Three columns of label, field and unit; column 1 grows, so only the fields widen with the
    // dialog.
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    const auto row = [&](const char* label, const std::string& text, const char* unit) {
        auto* field = new wxTextCtrl(this, wxID_ANY, KoWx(text), wxDefaultPosition, wxSize(90, -1));
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL);
        return field;
    };
    mWindowLength = row("Window length", texts.windowLength, "samples");
    mFloor = row("Floor", texts.floorDb, "dB");
    mCeiling = row("Ceiling", texts.ceilingDb, "dB");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    // KoFinishOkCancelDialog finishes the dialog with its Cancel and OK under the column.
    KoFinishOkCancelDialog(this, column);
}

KoSonogramTexts KoSonogramDialog::Texts() const
{
    // The texts exactly as typed, not checked; the caller must pass them through
    // KoAcceptSpectrogramSettings.
    return {KoStd(mWindowLength->GetValue()), KoStd(mFloor->GetValue()), KoStd(mCeiling->GetValue())};
}
