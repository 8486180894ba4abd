#pragma once

#include <cstdint>
#include <vector>

class Ko_ParSet;

// How Morph pairs the partials of two sets. Main thread; reads both sets
// without their locks (the caller keeps them from changing meanwhile).

// How partials pair: by harmonic number where both sets are voiced (the
// default), or by nearest frequency alone.
enum class KoMorphMatching { kHarmonicWhenVoiced, kNearestFrequency };

struct KoMorphMatchSettings {
    KoMorphMatching matching = KoMorphMatching::kHarmonicWhenVoiced;
    float f0Hop = 0.01f;           // seconds between the frames of the F0 tracks
    float toleranceCents = 100;    // furthest apart two partials pair by frequency
};

struct KoMorphPairs {
    // For each partial of the first set, its partner in the second (-1: none),
    // and the other way round.
    std::vector<int32_t> partnerOfFirst;
    std::vector<int32_t> partnerOfSecond;
    bool byHarmonic = false;  // both sets had a voiced F0 track
};

// Pairs partials that overlap in time. With kHarmonicWhenVoiced, when both sets have a voiced
// fundamental frequency track, a partial's harmonic number is its
// amplitude-weighted mean ratio to the fundamental over its voiced
// breakpoints, rounded (none when it lies more than a third of a harmonic
// away); partials with the same number pair, nearest in mean frequency
// first. The others, and every partial when a track is unvoiced, pair by
// their amplitude-weighted mean log frequency within the tolerance, nearest
// first. Each partial has at most one partner.
KoMorphPairs KoMatchPartials(const Ko_ParSet& first, const Ko_ParSet& second, const KoMorphMatchSettings& settings);
