#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class Ko_ParSet;

// A time-varying spectral envelope: at each frame time, the level in dB
// (relative to amplitude 1) against frequency, as knots joined by straight
// lines on a log-frequency axis and held flat beyond the first and last
// knot. Between frames the levels are interpolated linearly in time; before
// the first frame and after the last the nearest frame holds.
//
// The knots are the spectral peaks of the partials alive at the frame: a
// peak-interpolating envelope. It passes through every peak, so a sound's
// own partials get their own levels back, and a tilt of so many dB per
// octave is a straight line on its axis, which carries over exactly to
// partials at other frequencies.
struct KoTimbreEnvelope {
    // Knots closer than this on the log-frequency axis are one peak: the
    // louder is kept, so a weak partial beside a strong one cannot cut a
    // notch into the envelope.
    static constexpr double kPeakSpacingOctaves = 1.0 / 24;
    static constexpr float kFloorDb = -200;  // level of a silent partial
    static constexpr float kDefaultHop = 0.01f;  // seconds between frames

    std::vector<float> frameTimes;      // seconds, strictly increasing
    std::vector<uint32_t> frameStarts;  // first knot of each frame, then the knot count: one more than frames
    std::vector<float> knotHz;          // per frame strictly increasing, > 0
    std::vector<float> knotDb;

    size_t FrameCount() const { return frameTimes.size(); }
    bool Empty() const { return frameTimes.empty(); }
    float StartTime() const { return frameTimes.front(); }
    float EndTime() const { return frameTimes.back(); }

    // The level in dB at `time` seconds and `hz`; the envelope is not empty.
    float DbAt(float time, float hz) const;
    // The level of one frame at `hz`.
    float FrameDbAt(size_t frame, float hz) const;

    // Appends a frame of peaks (hz > 0, finite dB, any order) at a time after
    // the last frame's; thins them to one per kPeakSpacingOctaves. A frame
    // without peaks is not added.
    void AddFrame(float time, std::vector<std::pair<float, float>>& peaksHzDb);
};

// The envelope of the selected points of `set` (of every partial when it has
// no selection): a frame every `hop` seconds across their time span (the hop
// is widened to keep the frames at most kMaxEnvelopeFrames), each through the
// partials alive there (frequency and amplitude interpolated between
// breakpoints of a selected run). Empty when there is nothing to measure.
constexpr size_t kMaxEnvelopeFrames = 200000;
KoTimbreEnvelope KoExtractSpectralEnvelope(const Ko_ParSet& set, float hop = KoTimbreEnvelope::kDefaultHop);

// The level in dB of a linear amplitude, kFloorDb for silence.
float KoAmplitudeDb(float amplitude);

// The process's current envelope, as Copy makes the clipboard's set: one for
// every document. Main thread only.
const KoTimbreEnvelope* KoCurrentSpectralEnvelope();
void KoSetCurrentSpectralEnvelope(KoTimbreEnvelope envelope);
void KoClearCurrentSpectralEnvelope();
