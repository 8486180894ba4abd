/*
 * Keeps the export format and frame rate in the application's wxConfigBase under two keys. When no
 * config object exists, Get(false) does not create one, so the getters give their defaults and the
 * setters do nothing.
 */
#include "document/KoExportSettings.h"

#include "appkit/KoUtils.h"

#include <wx/config.h>

namespace {

const char* const kFormatKey = "export-format";
const char* const kFrameRateKey = "export-frame-rate";

}

KoExportFormat KoExportFormatSetting()
{
    KoExportFormat format = KoExportFormat::kTextFrame;
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        wxString name;
        // An unknown stored name falls back to the text frame format, and a missing key leaves it
        // there.
        if (config->Read(kFormatKey, &name) && !KoExportFormatNamed(KoStd(name), format))
            format = KoExportFormat::kTextFrame;
    }
    return format;
}

void KoSetExportFormatSetting(KoExportFormat format)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(kFormatKey, wxString(KoExportFormatName(format)));
}

double KoExportFrameRateSetting()
{
    double rate = 0;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Read(kFrameRateKey, &rate, 0.0);
    // A stored rate outside (0, kKoMaxExportFrameRate] reads as 0.
    return rate > 0 && rate <= kKoMaxExportFrameRate ? rate : 0;
}

void KoSetExportFrameRateSetting(double framesPerSecond)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(kFrameRateKey, framesPerSecond);
}
