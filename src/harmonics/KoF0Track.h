#pragma once

#include "harmonics/KoF0Estimate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Ko_ParSet;

// Most frames a track holds (80 MB of estimates): a longer set gets a wider hop.
constexpr size_t kKoF0MaxFrames = 10'000'000;

// The fundamental frequency of a partial set over time: one estimate every
// `hop` seconds, frame k at time k x hop, from time 0 to the set's maxTime.
struct KoF0Track {
    static constexpr float kDefaultHop = 0.01f;  // seconds, for sets without an analysis hop

    float hop = kDefaultHop;  // seconds, > 0
    std::vector<KoF0Estimate> frames;

    bool Empty() const { return frames.empty(); }
    float TimeOf(size_t frame) const { return float(double(frame) * hop); }
    // The fundamental at `time` (seconds): interpolated between two voiced
    // frames around it, the nearer frame's when only that one is voiced, 0
    // (unvoiced) otherwise and outside the track.
    // Inline: selections call it for every breakpoint.
    float HzAt(float time) const;
    bool HasVoicedFrame() const;
};

// The hop of a document's analysis in seconds (hop in samples over the
// sampling rate), or KoF0Track::kDefaultHop when either is unknown or
// unusable.
float KoF0HopSeconds(double hopSamples, double sampleRate);

// Estimates the track of `set` every `hop` seconds (a hop that would make
// more than kMaxFrames frames is widened to fit) from the partials alive at
// each frame's time, their frequency and amplitude interpolated between
// breakpoints. Reads the set without its lock: the caller keeps it from
// changing meanwhile. Allocates nothing per frame beyond the peak buffer.
KoF0Track KoEstimateF0Track(const Ko_ParSet& set, float hop, const KoF0Settings& settings = {});

inline float KoF0Track::HzAt(float time) const
{
    if (frames.empty() || !(time >= 0))
        return 0;
    const double position = double(time) / hop;
    if (!(position < double(frames.size())))
        return 0;
    const size_t k = size_t(position);
    const float w = float(position - double(k));
    const float a = frames[k].hz;
    const float b = k + 1 < frames.size() ? frames[k + 1].hz : 0.0f;
    if (a > 0 && b > 0)
        return a + w * (b - a);
    if (w <= 0.5f)
        return a;
    return b;
}
