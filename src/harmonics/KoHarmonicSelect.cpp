#include "harmonics/KoHarmonicSelect.h"

#include "harmonics/KoSelectionApply.h"
#include "model/Ko_ParSet.h"

#include <cmath>

namespace {

// Whether `hz` lies on a listed harmonic of f0 within `cents`.
bool OnListedHarmonic(float hz, float f0, const KoHarmonicSpec& spec, float cents)
{
    if (!(f0 > 0) || !(hz > 0))
        return false;
    const double ratio = double(hz) / f0;
    const double h = std::max(1.0, std::round(ratio));
    return spec.Contains(int(std::min(h, double(KoHarmonicSpec::kMaxHarmonic + 1)))) &&
           std::abs(1200.0 * std::log2(ratio / h)) <= cents;
}

}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, const KoF0Track& track,
                               const KoHarmonicSpec& spec, float cents, KoSelectionMode mode, KoSelectExtent extent)
{
    if (!(cents > 0 && cents <= kKoMaxHarmonicCents))
        return KoEditResult::Refused("The tolerance must be more than 0 and at most 600 cents.");
    if (!track.HasVoicedFrame())
        return KoEditResult::Refused("No fundamental frequency was found in the partials.");
    KoFoundPoints found;
    Ko_ParSelection points;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        if (partial.dataTypeCount < 3)
            continue;
        points.clear();
        const int32_t n = partial.PointCount();
        for (int32_t j = 0; j < n; ++j) {
            const float* point = partial.Row(j);
            if (OnListedHarmonic(point[kParFrequency], track.HzAt(point[kParTime]), spec, cents)) {
                if (extent == KoSelectExtent::kWholePartials) {
                    points.AddRange(0, uint32_t(n));
                    break;
                }
                points.AddRange(uint32_t(j), uint32_t(j) + 1);
            }
        }
        if (!points.empty()) {
            found.partials.push_back(i);
            found.points.push_back(points);
        }
    }
    return KoApplyFoundPoints(set, undo, found, mode, "No breakpoint lies on the chosen harmonics.");
}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, float hop, const KoHarmonicSpec& spec,
                               float cents, KoSelectionMode mode, KoSelectExtent extent)
{
    return KoSelectHarmonics(set, undo, KoEstimateF0Track(set, hop), spec, cents, mode, extent);
}
