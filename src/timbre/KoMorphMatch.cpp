/*
 * Pairs the partials of two sets for morphing. Keys reduces each partial with a positive frequency
 * to its amplitude-weighted mean log2 frequency, its time span and, when F0 tracks are used, a
 * harmonic number. The second set's keys are sorted by harmonic, then frequency. Each key of the
 * first set scans outward from its place in that order, and every partner that shares its
 * harmonic, lies within the tolerance when it has none, and overlaps in time becomes a candidate.
 * Candidates are taken nearest first, each partial at most once, so the pairing is greedy.
 */
#include "timbre/KoMorphMatch.h"

#include "harmonics/KoF0Track.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Candidates looked at on each side of a partial's place in the other set's
// order: bounds the work in a dense set, where the nearest lie close anyway.
constexpr int kCandidatesEachSide = 12;
constexpr float kHarmonicSlack = 1.0f / 3;

// index is the partial's index in its set, not in the key list, because empty partials get no key.
struct PartialKey {
    int32_t harmonic = 0;   // 0: none
    float logHz = 0;        // amplitude-weighted mean log2 frequency
    float start = 0, end = 0;
    int32_t index = 0;
};

std::vector<PartialKey> Keys(const Ko_ParSet& set, const KoF0Track* track)
{
    std::vector<PartialKey> keys;
    keys.reserve(size_t(set.PartialCount()));
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& p = *set.Partial(i);
        if (p.PointCount() == 0)
            continue;
        double logSum = 0, weightSum = 0, ratioSum = 0, voicedWeight = 0;
        for (int32_t k = 0; k < p.PointCount(); ++k) {
            const float* point = p.Row(k);
            const float hz = point[kParFrequency];
            if (!(hz > 0))
                continue;
            // The tiny addition keeps all-silent breakpoints counted, so weightSum stays positive
            // whenever a frequency is positive.
            const double weight = std::fabs(double(point[kParAmplitude])) + 1e-9;
            logSum += weight * std::log2(double(hz));
            weightSum += weight;
            if (track) {
                // A breakpoint at 660 Hz over an F0 of 220 Hz adds ratio 3; unvoiced frames (F0 of
                // 0) are left out of the ratio.
                const float f0 = track->HzAt(point[kParTime]);
                if (f0 > 0) {
                    ratioSum += weight * hz / f0;
                    voicedWeight += weight;
                }
            }
        }
        // A partial with no positive frequency gets no key and so never pairs.
        if (weightSum <= 0)
            continue;
        PartialKey key;
        key.logHz = float(logSum / weightSum);
        if (voicedWeight > 0) {
            const double ratio = ratioSum / voicedWeight;
            const double harmonic = std::round(ratio);
            // A mean ratio of 2.3 gives harmonic 2, while 2.4 lies more than a third away and
            // gives none; the upper bound keeps the int32_t conversion in range.
            if (harmonic >= 1 && std::fabs(ratio - harmonic) <= kHarmonicSlack && harmonic < 1e6)
                key.harmonic = int32_t(harmonic);
        }
        key.start = p.startTime;
        key.end = p.endTime;
        key.index = i;
        keys.push_back(key);
    }
    return keys;
}

bool Before(const PartialKey& a, const PartialKey& b)
{
    // Partials without a harmonic number (0) sort before every numbered one, then by frequency
    // within each number.
    return std::tie(a.harmonic, a.logHz) < std::tie(b.harmonic, b.logHz);
}

}

KoMorphPairs KoMatchPartials(const Ko_ParSet& first, const Ko_ParSet& second, const KoMorphMatchSettings& settings)
{
    KoMorphPairs pairs;
    pairs.partnerOfFirst.assign(size_t(first.PartialCount()), -1);
    pairs.partnerOfSecond.assign(size_t(second.PartialCount()), -1);
    KoF0Track firstTrack, secondTrack;
    // In nearest-frequency mode both tracks stay default-constructed and are never estimated.
    if (settings.matching == KoMorphMatching::kHarmonicWhenVoiced) {
        firstTrack = KoEstimateF0Track(first, settings.f0Hop);
        secondTrack = KoEstimateF0Track(second, settings.f0Hop);
    }
    // If either set is unvoiced, both sets pair by frequency alone.
    pairs.byHarmonic = firstTrack.HasVoicedFrame() && secondTrack.HasVoicedFrame();
    const std::vector<PartialKey> a = Keys(first, pairs.byHarmonic ? &firstTrack : nullptr);
    std::vector<PartialKey> b = Keys(second, pairs.byHarmonic ? &secondTrack : nullptr);
    std::sort(b.begin(), b.end(), Before);

    // 100 cents is 1/12 octave; a negative tolerance becomes 0, so only equal mean frequencies
    // would pair.
    const float toleranceOctaves = std::max(0.0f, settings.toleranceCents) / 1200;
    struct Candidate {
        float distance;  // octaves
        int32_t first, second;
    };
    std::vector<Candidate> candidates;
    for (const PartialKey& key : a) {
        const auto place = std::lower_bound(b.begin(), b.end(), key, Before) - b.begin();
        const auto consider = [&](const PartialKey& other) {
            // Since b is sorted by harmonic first, a different harmonic ends the scan in that
            // direction.
            if (other.harmonic != key.harmonic)
                return false;
            const float distance = std::fabs(other.logHz - key.logHz);
            // Partials with the same harmonic number pair whatever their frequency distance; only
            // those without one need the tolerance, and one beyond it ends the scan because the
            // rest lie farther.
            if (key.harmonic == 0 && distance > toleranceOctaves)
                return false;
            // A partner that does not overlap in time adds no candidate but lets the scan go on.
            if (other.start <= key.end && key.start <= other.end)
                candidates.push_back({distance, key.index, other.index});
            return true;
        };
        for (ptrdiff_t j = place, n = 0; j < ptrdiff_t(b.size()) && n < kCandidatesEachSide; ++j, ++n) {
            if (!consider(b[size_t(j)]))
                break;
        }
        for (ptrdiff_t j = place - 1, n = 0; j >= 0 && n < kCandidatesEachSide; --j, ++n) {
            if (!consider(b[size_t(j)]))
                break;
        }
    }
    // The indices break ties between equal distances, so the pairing does not depend on the sort's
    // order of equal elements.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return std::tie(x.distance, x.first, x.second) < std::tie(y.distance, y.first, y.second);
    });
    for (const Candidate& c : candidates) {
        // A candidate whose partial is already taken is dropped.
        if (pairs.partnerOfFirst[size_t(c.first)] >= 0 || pairs.partnerOfSecond[size_t(c.second)] >= 0)
            continue;
        pairs.partnerOfFirst[size_t(c.first)] = c.second;
        pairs.partnerOfSecond[size_t(c.second)] = c.first;
    }
    return pairs;
}
