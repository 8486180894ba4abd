#include "harmonics/KoF0Track.h"

#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>

namespace {

// A partial alive at the sweep's time, with the index of the breakpoint at
// or before that time.
struct LivePartial {
    const Ko_Par* partial;
    int32_t point;
};

// Frequency and amplitude of `live` at time t, moving its breakpoint index
// forward (t never decreases). False when t lies outside the partial.
bool ValuesAt(LivePartial& live, float t, KoSpectralPeak& peak)
{
    const Ko_Par& p = *live.partial;
    const int32_t count = p.PointCount();
    while (live.point + 1 < count && p.Time(live.point + 1) <= t)
        ++live.point;
    const float* a = p.Row(live.point);
    if (t < a[kParTime])
        return false;
    if (live.point + 1 >= count) {
        if (t > a[kParTime])
            return false;
        peak = {a[kParFrequency], a[kParAmplitude]};
        return true;
    }
    const float* b = a + p.dataTypeCount;
    const float span = b[kParTime] - a[kParTime];
    const float w = span > 0 ? (t - a[kParTime]) / span : 0.0f;
    peak = {a[kParFrequency] + w * (b[kParFrequency] - a[kParFrequency]),
            a[kParAmplitude] + w * (b[kParAmplitude] - a[kParAmplitude])};
    return true;
}

}

bool KoF0Track::HasVoicedFrame() const
{
    return std::any_of(frames.begin(), frames.end(), [](const KoF0Estimate& f) { return f.voiced(); });
}

float KoF0HopSeconds(double hopSamples, double sampleRate)
{
    const double hop = hopSamples / sampleRate;
    return std::isfinite(hop) && hop >= 1e-4 && hop <= 1.0 ? float(hop) : KoF0Track::kDefaultHop;
}

KoF0Track KoEstimateF0Track(const Ko_ParSet& set, float hop, const KoF0Settings& settings)
{
    KoF0Track track;
    track.hop = std::isfinite(hop) && hop > 0 ? hop : KoF0Track::kDefaultHop;
    const int32_t count = set.PartialCount();
    float end = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (set.Partial(i)->PointCount() > 0)
            end = std::max(end, set.Partial(i)->endTime);
    }
    if (count == 0 || set.Partial(0)->dataTypeCount < 3 || !(end > 0))
        return track;
    if (double(end) / track.hop >= double(kKoF0MaxFrames))
        track.hop = float(double(end) / double(kKoF0MaxFrames - 1));
    // A frame a rounding error after the end still belongs to the track.
    const size_t frameCount = size_t(double(end) / track.hop + 1e-3) + 1;
    track.frames.resize(frameCount);

    // Partials in order of their start; the sweep admits them as time
    // reaches their start and drops them after their end.
    std::vector<int32_t> order;
    order.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        if (set.Partial(i)->PointCount() > 0)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b) { return set.Partial(a)->startTime < set.Partial(b)->startTime; });

    std::vector<LivePartial> live;
    std::vector<KoSpectralPeak> peaks;
    size_t next = 0;
    for (size_t k = 0; k < frameCount; ++k) {
        const float t = track.TimeOf(k);
        while (next < order.size() && set.Partial(order[next])->startTime <= t) {
            live.push_back({set.Partial(order[next]), 0});
            ++next;
        }
        peaks.clear();
        for (size_t j = 0; j < live.size();) {
            if (live[j].partial->endTime < t) {
                live[j] = live.back();
                live.pop_back();
                continue;
            }
            KoSpectralPeak peak;
            if (ValuesAt(live[j], t, peak))
                peaks.push_back(peak);
            ++j;
        }
        if (!peaks.empty())
            track.frames[k] = KoEstimateF0(peaks, settings);
    }
    return track;
}
