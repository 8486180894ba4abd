#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <functional>
#include <vector>

// Sampling partials on a regular grid of frames, for the export formats that
// hold frames rather than breakpoints (SDIF 1TRC, ATS, OM text). Frame k lies
// at k / rate seconds from time 0, so every format places a partial at the
// same times. Main thread.

// The time of frame k in seconds, rounded to a float as breakpoint times and
// the files' frame times are: a partial starting at 0.1 s holds the frame at
// 0.1 s.
inline double KoFrameTime(int64_t frame, double rate)
{
    return double(float(double(frame) / rate));
}

// True when frames up to lastFrame still have times of their own as floats;
// otherwise logs that the rate is too high for times that late.
bool KoDistinctFrameTimes(int64_t lastFrame, double rate, const char* writer);

constexpr double kKoDefaultExportFrameRate = 100.0;  // frames per second
constexpr double kKoMaxExportFrameRate = 10000.0;    // frames per second

// True when the set has a partial with points and every value of every point
// is a number (no NaN, no infinity) with times in [0, kKoMaxBreakpointTime];
// otherwise logs the reason (the first offending point), naming the writer.
bool KoExportableSet(const Ko_ParSet& set, const char* writer);

// The frames a partial sounds in, [first, last]. A partial that holds no frame
// time (shorter than a frame spacing, or a single point) sounds in the one
// frame nearest its middle, so that no partial is lost.
struct KoFrameSpan {
    int64_t first = 0;
    int64_t last = -1;
};

// The partial must have a point.
KoFrameSpan KoFrameSpanOf(const Ko_Par& partial, double rate);

// One partial's values at frames visited in increasing order.
class KoFrameSampler {
public:
    KoFrameSampler(const Ko_Par& partial, double rate) : mPartial(&partial), mRate(rate) {}

    // Frequency (Hz) and amplitude interpolated at the frame's time, clamped
    // into the partial's span (so frames before it get its first values and
    // frames after it its last); phase (radians, in [-pi, pi]) carried from
    // the nearest point before the frame by the mean frequency in between, or
    // back from the first point; 0 for partials without phase. Frames must
    // not decrease from one call to the next.
    void Sample(int64_t frame, float& frequency, float& amplitude, float& phase);

private:
    const Ko_Par* mPartial;
    double mRate;
    int32_t mSegment = 0;  // the point at or before the last frame's time
};

// One row of a frame: a partial's values at the frame's time.
struct KoFrameRow {
    int32_t partial;  // position in the set
    float frequency;  // Hz
    float amplitude;  // linear; 0 on the silent rows at a partial's ends
    float phase;      // radians
};

// Called for every frame that holds rows, in increasing frame order; the rows
// are in the order the partials started, then by position in the set. Returns
// false to stop (a write error).
using KoFrameWriter = std::function<bool(int64_t frame, const std::vector<KoFrameRow>& rows)>;

// Hands the set's rows, frame by frame, to `write`: every partial with points
// gets a row in each frame of its span and, with silentEnds, a row of
// amplitude 0 in the frame before (unless that would be before time 0) and
// in the frame after it. Reports progress through SetReadProgress. False when
// `write` failed or the user cancelled.
bool KoSweepFrames(const Ko_ParSet& set, double rate, bool silentEnds, const KoFrameWriter& write);
