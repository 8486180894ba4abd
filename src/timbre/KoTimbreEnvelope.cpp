/*
 * Samples a partial set into a spectral envelope and keeps one envelope as the program's current
 * one. Extraction reads each partial, or each selected run of one, at frame times spaced by a
 * step, giving one frequency and dB level per partial per frame. A counting sort groups these by
 * frame, and AddFrame turns each frame's peaks into knots, merging peaks that lie close together.
 * DbAt reads a level back, linear in time between frames and linear in log frequency between
 * knots, holding the end values beyond them. The current envelope lives in a function-local
 * static.
 */
#include "timbre/KoTimbreEnvelope.h"

#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One partial's value at one frame.
struct FramePeak {
    uint32_t frame;
    float hz;
    float db;
};

// Frequency and amplitude of points [first, end) of `p` at time t, which
// lies within their span; `point` is the breakpoint at or before t, moved
// forward as t grows.
void ValuesAt(const Ko_Par& p, int32_t end, int32_t& point, float t, float& hz, float& amplitude)
{
    // point only moves forward, so successive calls must ask about non-decreasing times.
    while (point + 1 < end && p.Time(point + 1) <= t)
        ++point;
    const float* a = p.Row(point);
    if (point + 1 >= end || t <= a[kParTime]) {
        hz = a[kParFrequency];
        amplitude = a[kParAmplitude];
        return;
    }
    const float* b = a + p.dataTypeCount;
    const float span = b[kParTime] - a[kParTime];
    // Two breakpoints at the same time give weight 0 instead of dividing by zero.
    const float w = span > 0 ? (t - a[kParTime]) / span : 0.0f;
    hz = a[kParFrequency] + w * (b[kParFrequency] - a[kParFrequency]);
    amplitude = a[kParAmplitude] + w * (b[kParAmplitude] - a[kParAmplitude]);
}

std::unique_ptr<KoTimbreEnvelope>& CurrentEnvelope()
{
    static std::unique_ptr<KoTimbreEnvelope> current;
    return current;
}

}

float KoAmplitudeDb(float amplitude)
{
    // Zero, negative and NaN amplitudes all give the floor; 0.1 gives −20 dB.
    if (!(amplitude > 0))
        return KoTimbreEnvelope::kFloorDb;
    return std::max(KoTimbreEnvelope::kFloorDb, float(20 * std::log10(double(amplitude))));
}

float KoTimbreEnvelope::FrameDbAt(size_t frame, float hz) const
{
    const float* hzFirst = knotHz.data() + frameStarts[frame];
    const float* hzEnd = knotHz.data() + frameStarts[frame + 1];
    const float* db = knotDb.data() + frameStarts[frame];
    const float* upper = std::upper_bound(hzFirst, hzEnd, hz);
    // Below the first knot the first level holds, above the last the last level holds.
    if (upper == hzFirst)
        return db[0];
    if (upper == hzEnd)
        return db[hzEnd - hzFirst - 1];
    const size_t i = size_t(upper - hzFirst);
    // Knots at 100 Hz (−10 dB) and 400 Hz (−20 dB) give w = 0.5 and −15 dB at 200 Hz.
    const double w = std::log(double(hz) / hzFirst[i - 1]) / std::log(double(hzFirst[i]) / hzFirst[i - 1]);
    return float(db[i - 1] + w * (db[i] - db[i - 1]));
}

float KoTimbreEnvelope::DbAt(float time, float hz) const
{
    // Needs at least one frame; times before the first frame or after the last use that end frame.
    const auto upper = std::upper_bound(frameTimes.begin(), frameTimes.end(), time);
    if (upper == frameTimes.begin())
        return FrameDbAt(0, hz);
    if (upper == frameTimes.end())
        return FrameDbAt(frameTimes.size() - 1, hz);
    const size_t next = size_t(upper - frameTimes.begin());
    const float t0 = frameTimes[next - 1], t1 = frameTimes[next];
    // Frames at 1.0 and 1.5 with time 1.2 give w = 0.4.
    const float w = (time - t0) / (t1 - t0);
    const float a = FrameDbAt(next - 1, hz), b = FrameDbAt(next, hz);
    return a + w * (b - a);
}

void KoTimbreEnvelope::AddFrame(float time, std::vector<std::pair<float, float>>& peaksHzDb)
{
    // A frame with no peaks, or one not later than the last frame, is dropped without notice.
    if (peaksHzDb.empty() || (!frameTimes.empty() && !(time > frameTimes.back())))
        return;
    std::sort(peaksHzDb.begin(), peaksHzDb.end());
    if (frameStarts.empty())
        frameStarts.push_back(0);
    const float ratio = float(std::exp2(kPeakSpacingOctaves));
    // kept marks this frame's first knot, so merging never reaches into the previous frame.
    size_t kept = knotHz.size();
    for (const auto& [hz, db] : peaksHzDb) {
        // A peak less than kPeakSpacingOctaves above the last knot folds into it: the knot keeps
        // its lower frequency and takes the louder level.
        if (knotHz.size() > kept && hz < knotHz.back() * ratio) {
            if (db > knotDb.back())
                knotDb.back() = db;
            continue;
        }
        knotHz.push_back(hz);
        knotDb.push_back(db);
    }
    frameTimes.push_back(time);
    frameStarts.push_back(uint32_t(knotHz.size()));
}

KoTimbreEnvelope KoExtractSpectralEnvelope(const Ko_ParSet& set, float hop)
{
    KoTimbreEnvelope envelope;
    const bool selected = set.hasSelection;
    const double t0 = selected ? set.selMinTime : set.minTime;
    const double t1 = selected ? set.selMaxTime : set.maxTime;
    if (set.PartialCount() == 0 || !(t1 >= t0))
        return envelope;
    // A missing, zero, negative or non-finite hop falls back to the default.
    double step = std::isfinite(hop) && hop > 0 ? hop : KoTimbreEnvelope::kDefaultHop;
    // Widening the step keeps the frame count at or below kMaxEnvelopeFrames; equal t0 and t1 give
    // one frame.
    step = std::max(step, (t1 - t0) / double(kMaxEnvelopeFrames - 1));
    // A one-second span with a 0.01 s step gives 101 frames.
    const uint32_t frames = uint32_t(std::floor((t1 - t0) / step)) + 1;

    std::vector<FramePeak> peaks;
    const auto addRun = [&](const Ko_Par& p, int32_t first, int32_t end) {
        const double ta = p.Time(first), tb = p.Time(end - 1);
        // The epsilon keeps a frame time that lands on a run's end only through rounding inside
        // the run, and the clamp below keeps t within the run despite it.
        const double kFirst = std::max(0.0, std::ceil((ta - t0) / step - 1e-9));
        const double kLast = std::min(double(frames - 1), std::floor((tb - t0) / step + 1e-9));
        int32_t point = first;
        for (double k = kFirst; k <= kLast; ++k) {
            const float t = float(std::clamp(t0 + k * step, ta, tb));
            float hz = 0, amplitude = 0;
            ValuesAt(p, end, point, t, hz, amplitude);
            // Points with a non-positive or non-finite frequency give no peak.
            if (hz > 0 && std::isfinite(hz))
                peaks.push_back({uint32_t(k), hz, KoAmplitudeDb(amplitude)});
        }
    };
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& p = *set.Partial(i);
        if (p.PointCount() == 0)
            continue;
        if (!selected) {
            addRun(p, 0, p.PointCount());
            continue;
        }
        for (const auto& [first, end] : p.selection)
            addRun(p, int32_t(first), int32_t(end));
    }

    // Counting sort by frame.
    std::vector<uint32_t> starts(size_t(frames) + 1, 0);
    for (const FramePeak& peak : peaks)
        ++starts[peak.frame + 1];
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    std::vector<std::pair<float, float>> ordered(peaks.size());
    // fill starts at each frame's offset; filling in peak order keeps partials in set order within
    // each frame.
    std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
    for (const FramePeak& peak : peaks)
        ordered[fill[peak.frame]++] = {peak.hz, peak.db};
    peaks = {};

    std::vector<std::pair<float, float>> frame;
    for (uint32_t k = 0; k < frames; ++k) {
        frame.assign(ordered.begin() + starts[k], ordered.begin() + starts[k + 1]);
        // Frames without peaks are dropped by AddFrame, so the envelope may hold fewer frames than
        // counted here, or none.
        envelope.AddFrame(float(t0 + k * step), frame);
    }
    return envelope;
}

const KoTimbreEnvelope* KoCurrentSpectralEnvelope()
{
    return CurrentEnvelope().get();
}

void KoSetCurrentSpectralEnvelope(KoTimbreEnvelope envelope)
{
    // The previous envelope is freed, so a pointer returned earlier by KoCurrentSpectralEnvelope
    // must not be used after this.
    CurrentEnvelope() = std::make_unique<KoTimbreEnvelope>(std::move(envelope));
}

void KoClearCurrentSpectralEnvelope()
{
    CurrentEnvelope().reset();
}
