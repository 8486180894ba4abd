// Installing an analysis in the document: the core's analysis driver fills a
// new set from the sound file, on as many threads as the preferences say; the
// document takes it with the sound's rate and hop, remembers the sound and
// names itself after it.

#include "document/KoDocument.h"

#include "analysis/KoAnalysisDriver.h"
#include "appkit/KoPrefsWindow.h"
#include "appkit/KoUtils.h"
#include "document/KoDocumentLogic.h"
#include "formats/KoSourceSound.h"

#include <cmath>
#include <limits>

bool KoDocument::DoAnalyze(const wxString& path, const KoAnalysisRequest& request)
{
    KoAnalysisResult result;
    if (!KoAnalyzeSoundFile(KoStd(path), request, result, KoPreferredAnalysisThreads()) || !result.partials)
        return false;
    mAnalysisRate = result.sampleRate;
    mNameValues = {{kKoAnalysisHopKey, double(result.hopSize)}};
    KoRecordSourceSound(mNameValues, {KoStd(path), result.startTime, result.endTime});
    SetPartials(result.partials, true);
    mSourcePath = path;
    SetTitle(KoWx(KoAnalysisTitle(KoStd(path))));
    SetDirty(true);
    return true;
}

float KoDocument::AnalysisHopSeconds() const
{
    // NaN when the table has no hop (KoNameValueNumber) or the rate is unusable.
    const double hop = KoNameValueNumber(mNameValues, kKoAnalysisHopKey) / mAnalysisRate;
    return std::isfinite(hop) && hop > 0 ? float(hop) : std::numeric_limits<float>::quiet_NaN();
}
