/*
 * Checks export options and sets before a frame-based writer runs, works out which grid frames
 * each partial covers, samples partials at those frames, and drives the sweep that hands rows, one
 * frame at a time, to a writer callback. KoSweepFrames finds every partial's span with
 * KoFrameSpanOf and confirms that the last frame still has a float time of its own. It then walks
 * frames in increasing order and keeps one KoFrameSampler per active partial. Each sampler only
 * moves forward through its partial's points, which is why the frames must come in order.
 */
#include "formats/KoFrameGrid.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "formats/KoExportOptions.h"
#include "formats/KoFormatIO.h"
#include "model/KoPhase.h"

#include <algorithm>
#include <cmath>

namespace {


// Indexed by point column, for the refusal message; at most these five columns are checked.
const char* const kValueNames[5] = {"time", "frequency", "amplitude", "phase", "noise"};

// Into [-pi, pi].
float WrappedPhase(double phase)
{
    // nearbyint, in the default rounding mode, picks the nearest whole turn: 7 radians loses one
    // turn of 2π and becomes about 0.717.
    return float(phase - kKoTwoPi * std::nearbyint(phase / kKoTwoPi));
}

}

bool KoValidExportOptions(const KoExportOptions& options, const char* writer)
{
    // Negated so that a NaN rate fails as well.
    if (!(options.frameRate > 0 && options.frameRate <= kKoMaxExportFrameRate)) {
        KoLog("%s: frame rate %g is outside 0 to %g frames per second", writer, options.frameRate,
              kKoMaxExportFrameRate);
        return false;
    }
    if (!(options.analysisRate > 0 && std::isfinite(options.analysisRate))) {
        KoLog("%s: analysis rate %g is not a sampling rate", writer, options.analysisRate);
        return false;
    }
    return true;
}

bool KoExportableSet(const Ko_ParSet& set, const char* writer)
{
    bool anyPoint = false;
    for (int32_t p = 0; p < set.PartialCount(); ++p) {
        const Ko_Par& partial = *set.Partial(p);
        // Points may carry more than five values, and only the first five are checked.
        const int32_t width = std::min<int32_t>(partial.dataTypeCount, 5);
        for (int32_t k = 0; k < partial.PointCount(); ++k) {
            const float* point = partial.Row(k);
            for (int32_t v = 0; v < width; ++v) {
                if (!std::isfinite(point[v])) {
                    KoLog("%s: refused: partial %d, point %d: %s %g is not a finite number", writer, int(p), int(k),
                          kValueNames[v], double(point[v]));
                    return false;
                }
            }
            // Tested after the finiteness loop, so a NaN time is reported as not a number rather
            // than as out of range.
            if (!(point[kParTime] >= 0 && point[kParTime] <= kKoMaxBreakpointTime)) {
                KoLog("%s: refused: partial %d, point %d lies at %g seconds, outside 0 to %g", writer, int(p), int(k),
                      double(point[kParTime]), kKoMaxBreakpointTime);
                return false;
            }
            anyPoint = true;
        }
    }
    if (!anyPoint)
        KoLog("%s: no partials to write", writer);
    return anyPoint;
}

bool KoDistinctFrameTimes(int64_t lastFrame, double rate, const char* writer)
{
    // Frame times are rounded to float, so late frames can collapse at high rates. Near 3600 s a
    // float step is about 0.000244 s, so at 10000 frames per second neighbouring frames round to
    // the same time.
    if (lastFrame < 1 || KoFrameTime(lastFrame, rate) > KoFrameTime(lastFrame - 1, rate))
        return true;
    KoLog("%s: refused: at %g frames per second, frames %g seconds from the start would share their times", writer,
          rate, KoFrameTime(lastFrame, rate));
    return false;
}

KoFrameSpan KoFrameSpanOf(const Ko_Par& partial, double rate)
{
    const double start = partial.Time(0);
    const double end = partial.Time(partial.PointCount() - 1);
    // The rounding of start * rate can land one frame off either way; the
    // frame times themselves decide.
    KoFrameSpan span{int64_t(std::ceil(start * rate)), int64_t(std::floor(end * rate))};
    // A partial starting at the float nearest 0.1 s gives start * rate just above 10, so ceil
    // gives 11. Frame 10's time, float(0.1), equals start, so the second loop steps back to 10.
    while (KoFrameTime(span.first, rate) < start)
        ++span.first;
    while (span.first > 0 && KoFrameTime(span.first - 1, rate) >= start)
        --span.first;
    while (KoFrameTime(span.last, rate) > end)
        --span.last;
    while (KoFrameTime(span.last + 1, rate) <= end)
        ++span.last;
    // No frame time falls in [start, end]. A single point at 0.123 s at 100 frames per second
    // gives first 13 and last 12, so the one frame used is round(12.3) = 12.
    if (span.first > span.last)
        span.first = span.last = std::max<int64_t>(0, std::llround(0.5 * (start + end) * rate));
    return span;
}

void KoFrameSampler::Sample(int64_t frame, float& frequency, float& amplitude, float& phase)
{
    const Ko_Par& partial = *mPartial;
    const int32_t width = partial.dataTypeCount;
    const int32_t last = partial.PointCount() - 1;
    const double t = KoFrameTime(frame, mRate);
    // Advances to the last point at or before t. mSegment never moves back, so an earlier frame
    // would be sampled from a later segment.
    while (mSegment < last && double(partial.Time(mSegment + 1)) <= t)
        ++mSegment;
    const float* p = partial.Row(mSegment);
    // Missing columns read as 0, so a partial holding only times samples to silence at 0 Hz.
    const double f0 = width > kParFrequency ? p[kParFrequency] : 0.0;
    const double a0 = width > kParAmplitude ? p[kParAmplitude] : 0.0;
    const double phase0 = width > kParPhase ? p[kParPhase] : 0.0;
    const double dt = t - double(p[kParTime]);
    // dt is 0 on a point and negative only before the first point. Past the last point dt is
    // positive, and the phase runs on at the last frequency.
    if (mSegment == last || dt <= 0) {
        // Before the first point or after the last one: its values, with the
        // phase carried at its frequency.
        frequency = float(f0);
        amplitude = float(a0);
        phase = width > kParPhase ? WrappedPhase(phase0 + kKoTwoPi * f0 * dt) : 0.0f;
        return;
    }
    const float* q = partial.Row(mSegment + 1);
    const double w = dt / (double(q[kParTime]) - double(p[kParTime]));
    const double f = f0 + w * ((width > kParFrequency ? q[kParFrequency] : 0.0) - f0);
    frequency = float(f);
    amplitude = float(a0 + w * ((width > kParAmplitude ? q[kParAmplitude] : 0.0) - a0));
    // Integrating a linear frequency ramp gives the mean frequency times dt. From 100 Hz to 110 Hz
    // over 0.005 s, the phase advances 2π · 105 · 0.005 ≈ 3.30 rad, which wraps to about -2.98.
    phase = width > kParPhase ? WrappedPhase(phase0 + 0.5 * kKoTwoPi * (f0 + f) * dt) : 0.0f;
}

namespace {

// A partial on the grid: its rows go in frames [firstRow, lastRow].
struct GridPartial {
    int32_t index;
    KoFrameSpan span;
    int64_t firstRow;
    int64_t lastRow;
};

}

bool KoSweepFrames(const Ko_ParSet& set, double rate, bool silentEnds, const KoFrameWriter& write)
{
    std::vector<GridPartial> partials;
    int64_t totalRows = 0;
    for (int32_t p = 0; p < set.PartialCount(); ++p) {
        const Ko_Par& partial = *set.Partial(p);
        if (partial.PointCount() == 0)
            continue;
        const KoFrameSpan span = KoFrameSpanOf(partial, rate);
        // The silent row before the span is dropped at frame 0: a partial spanning frames 0 to 5
        // gets rows 0 to 6.
        const int64_t firstRow = silentEnds ? std::max<int64_t>(0, span.first - 1) : span.first;
        const int64_t lastRow = silentEnds ? span.last + 1 : span.last;
        partials.push_back({p, span, firstRow, lastRow});
        totalRows += lastRow - firstRow + 1;
    }
    int64_t lastFrame = 0;
    for (const GridPartial& partial : partials)
        lastFrame = std::max(lastFrame, partial.lastRow);
    // lastFrame includes the silent end rows, which are the latest times any row is written at.
    if (!KoDistinctFrameTimes(lastFrame, rate, "KoSweepFrames"))
        return false;
    // A stable sort keeps partials that start on the same row in set order, which is the row order
    // promised to the writer.
    std::stable_sort(partials.begin(), partials.end(),
                     [](const GridPartial& a, const GridPartial& b) { return a.firstRow < b.firstRow; });

    struct Active {
        const GridPartial* partial;
        KoFrameSampler sampler;
    };
    std::vector<Active> active;
    std::vector<KoFrameRow> rows;
    int64_t rowsDone = 0;
    size_t next = 0;
    int64_t frame = 0;
    // Each pass writes one frame, and the loop ends when no partial is waiting or active.
    while (next < partials.size() || !active.empty()) {
        // Progress counts rows, so rowsDone reaches totalRows once every row has been written; a
        // false return means the user cancelled.
        if (!SetReadProgress(rowsDone, totalRows, false))
            return false;
        // Frames between partials hold nothing: go straight to the next one.
        if (active.empty())
            frame = std::max(frame, partials[next].firstRow);
        for (; next < partials.size() && partials[next].firstRow <= frame; ++next)
            active.push_back({&partials[next], KoFrameSampler(*set.Partial(partials[next].index), rate)});
        rows.clear();
        for (Active& a : active) {
            KoFrameRow row{a.partial->index, 0, 0, 0};
            a.sampler.Sample(frame, row.frequency, row.amplitude, row.phase);
            // Rows in the silent margins keep the sampler's clamped frequency and phase but carry
            // no amplitude.
            if (frame < a.partial->span.first || frame > a.partial->span.last)
                row.amplitude = 0;
            rows.push_back(row);
        }
        if (!write(frame, rows))
            return false;
        rowsDone += int64_t(rows.size());
        // A partial leaves after its last row. New partials join after the ones already active,
        // and remove_if keeps the order, so rows stay in start order.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [frame](const Active& a) { return a.partial->lastRow <= frame; }),
                     active.end());
        ++frame;
    }
    SetReadProgress(totalRows, totalRows, true);
    return true;
}
