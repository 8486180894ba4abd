#include "harmonics/KoHarmonicSelect.h"

#include "harmonics/KoSelectionApply.h"
#include "model/KoEditProgress.h"
#include "model/KoPrefetch.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Whether each harmonic number is listed, indexed by h (entry 0 unused); the
// last entry stands for every number above kMaxHarmonic.
using ListedHarmonics = std::array<bool, KoHarmonicSpec::kMaxHarmonic + 2>;

ListedHarmonics ListedOf(const KoHarmonicSpec& spec)
{
    ListedHarmonics listed{};
    for (int h = 1; h < int(listed.size()); ++h)
        listed[size_t(h)] = spec.Contains(h);
    return listed;
}

// Whether `hz` lies on a listed harmonic of f0 within the tolerance, given
// as the ratio bounds 2^(-cents / 1200) and 2^(cents / 1200). h is the
// harmonic nearest to the ratio (halves round up). The tests are combined
// without branches: taken one by one they go either way at random from one
// breakpoint to the next, and the mispredictions cost more than the tests.
inline bool OnListedHarmonic(float hz, float f0, const ListedHarmonics& listed, double lowRatio, double highRatio)
{
    if (!(f0 > 0) || !(hz > 0))
        return false;
    const double ratio = double(hz) / f0;
    constexpr double kLastListed = KoHarmonicSpec::kMaxHarmonic + 1;
    if (!(ratio < kLastListed)) {
        // Beyond the table every harmonic counts as its last entry.
        const double h = std::round(ratio);
        return ratio >= lowRatio * h && ratio <= highRatio * h && listed.back();
    }
    const int64_t h = std::max<int64_t>(1, int64_t(ratio + 0.5));
    const double near = double(h);
    return (ratio >= lowRatio * near) & (ratio <= highRatio * near) & listed[size_t(h)];
}

}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, const KoF0Track& track,
                               const KoHarmonicSpec& spec, float cents, KoSelectMode mode, KoSelectWhole extent)
{
    if (!(cents > 0 && cents <= kKoMaxHarmonicCents))
        return KoEditResult::Refused("The tolerance must be more than 0 and at most 600 cents.");
    if (!track.HasVoicedFrame())
        return KoEditResult::Refused("No fundamental frequency was found in the partials.");
    const double lowRatio = std::exp2(-double(cents) / 1200);
    const double highRatio = std::exp2(double(cents) / 1200);
    const ListedHarmonics listed = ListedOf(spec);
    const bool wholePartials = extent == KoSelectWhole::kPartials;
    const int32_t count = set.PartialCount();
    // The breakpoints are allocations of their own too: fetched half as far
    // ahead as the partials, whose pointers to them must be there first.
    constexpr int32_t kAhead = kKoPrefetchAhead;
    KoFoundPoints found;
    Ko_ParSelection points;
    for (int32_t i = 0; i < count; ++i) {
        KoEditProgress::Advance();
        if (i + kAhead < count)
            __builtin_prefetch(set.Partial(i + kAhead));
        if (i + kAhead / 2 < count)
            __builtin_prefetch(set.Partial(i + kAhead / 2)->Row(0));
        const Ko_Par& partial = *set.Partial(i);
        if (partial.dataTypeCount < 3)
            continue;
        const int32_t n = partial.PointCount();
        const float* row = n > 0 ? partial.Row(0) : nullptr;
        const int32_t stride = partial.dataTypeCount;
        int32_t runStart = -1;  // first point of the run of found points in progress
        for (int32_t j = 0; j < n; ++j, row += stride) {
            const bool hit = OnListedHarmonic(row[kParFrequency], track.HzAt(row[kParTime]), listed, lowRatio,
                                              highRatio);
            if (hit & wholePartials) {
                points.AddRange(0, uint32_t(n));
                runStart = -1;
                break;
            }
            if (hit && runStart < 0) {
                runStart = j;
            } else if (!hit && runStart >= 0) {
                points.emplace_hint(points.end(), uint32_t(runStart), uint32_t(j));
                runStart = -1;
            }
        }
        if (runStart >= 0)
            points.emplace_hint(points.end(), uint32_t(runStart), uint32_t(n));
        if (!points.empty()) {
            found.partials.push_back(i);
            found.points.push_back(std::move(points));
            points = Ko_ParSelection();
        }
    }
    return KoApplyFoundPoints(set, undo, std::move(found), mode, "No breakpoint lies on the chosen harmonics.");
}

KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, float hop, const KoHarmonicSpec& spec,
                               float cents, KoSelectMode mode, KoSelectWhole extent)
{
    return KoSelectHarmonics(set, undo, KoEstimateF0Track(set, hop), spec, cents, mode, extent);
}
