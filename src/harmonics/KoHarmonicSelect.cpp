#include "harmonics/KoHarmonicSelect.h"

#include "harmonics/KoSelectionApply.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether `hz` lies on a listed harmonic of f0 within the tolerance, given
// as the ratio bounds 2^(-cents / 1200) and 2^(cents / 1200).
bool OnListedHarmonic(float hz, float f0, const KoHarmonicSpec& spec, double lowRatio, double highRatio)
{
    if (!(f0 > 0) || !(hz > 0))
        return false;
    const double ratio = double(hz) / f0;
    const double h = std::max(1.0, std::round(ratio));
    const double off = ratio / h;
    return off >= lowRatio && off <= highRatio &&
           spec.Contains(int(std::min(h, double(KoHarmonicSpec::kMaxHarmonic + 1))));
}

}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, const KoF0Track& track,
                               const KoHarmonicSpec& spec, float cents, KoSelectionMode mode, KoSelectExtent extent)
{
    if (!(cents > 0 && cents <= kKoMaxHarmonicCents))
        return KoEditResult::Refused("The tolerance must be more than 0 and at most 600 cents.");
    if (!track.HasVoicedFrame())
        return KoEditResult::Refused("No fundamental frequency was found in the partials.");
    const double lowRatio = std::exp2(-double(cents) / 1200);
    const double highRatio = std::exp2(double(cents) / 1200);
    KoFoundPoints found;
    Ko_ParSelection points;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        if (partial.dataTypeCount < 3)
            continue;
        points.clear();
        const int32_t n = partial.PointCount();
        int32_t runStart = -1;  // first point of the run of found points in progress
        for (int32_t j = 0; j <= n; ++j) {
            const float* point = j < n ? partial.Row(j) : nullptr;
            const bool hit = point && OnListedHarmonic(point[kParFrequency], track.HzAt(point[kParTime]), spec,
                                                       lowRatio, highRatio);
            if (hit && extent == KoSelectExtent::kWholePartials) {
                points.AddRange(0, uint32_t(n));
                break;
            }
            if (hit && runStart < 0)
                runStart = j;
            if (!hit && runStart >= 0) {
                points.AddRange(uint32_t(runStart), uint32_t(j));
                runStart = -1;
            }
        }
        if (!points.empty()) {
            found.partials.push_back(i);
            found.points.push_back(std::move(points));
            points = Ko_ParSelection();
        }
    }
    return KoApplyFoundPoints(set, undo, found, mode, "No breakpoint lies on the chosen harmonics.");
}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, float hop, const KoHarmonicSpec& spec,
                               float cents, KoSelectionMode mode, KoSelectExtent extent)
{
    return KoSelectHarmonics(set, undo, KoEstimateF0Track(set, hop), spec, cents, mode, extent);
}
