/*
 * Computes the drawing tools' geometry in virtual pixels, with no window. XOf and YOf map a
 * breakpoint's time and frequency through the KoViewScale fields, and the reshape, nearest-point
 * and brush queries measure their distances in that space. KoStrokePoints builds one drag step's
 * breakpoints on a hop grid anchored at the press time. KoFalloffWeight supplies the raised-cosine
 * weight that KoReshapeWeights attaches to each point near the grabbed one. KoBrushHits narrows
 * its search through the set's time index before testing breakpoints against the brush segment,
 * and its sorted output is the order KoNewlyReached relies on.
 */
#include "view/KoDrawLogic.h"

#include "model/Ko_ParSet.h"
#include "view/KoViewScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kDefaultHop = 0.01f;  // seconds
constexpr float kMinHop = 0.001f;
constexpr float kMaxHop = 0.05f;
constexpr double kPi = 3.141592653589793;

// A breakpoint's virtual position, unrounded.
double XOf(const KoViewScale& scale, float time)
{
    // A time before mMinTime gives a negative x; nothing is clamped, so off-screen points still
    // measure correctly against a radius.
    return double(scale.mPixelsPerSecond) * (double(time) - scale.mMinTime);
}
double YOf(const KoViewScale& scale, float freq)
{
    // Y grows downward, so frequency is subtracted from the canvas height. Example: height 1000,
    // 0.1 px/Hz and mMinFreq 0 put 2000 Hz at y 800.
    return double(scale.VirtualHeight()) - double(scale.mPixelsPerHz) * (double(freq) - scale.mMinFreq);
}

// Squared distance from (px, py) to the segment (x0, y0)-(x1, y1).
double SegmentDistance2(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // u is the point's projection onto the segment as a fraction of its length; a zero-length
    // segment (the brush at rest) uses u 0, so the distance is to that one point and the brush
    // covers a disc.
    double u = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
    // Clamping makes points beyond either end measure to the nearer endpoint, which rounds the
    // swept area into a capsule.
    u = std::clamp(u, 0.0, 1.0);
    const double ex = px - (x0 + u * dx), ey = py - (y0 + u * dy);
    return ex * ex + ey * ey;
}

}

float KoDrawHop(float analysisHopSeconds)
{
    // The negated comparison also catches NaN, which fails every comparison; infinities are caught
    // by isfinite.
    if (!(analysisHopSeconds > 0) || !std::isfinite(analysisHopSeconds))
        return kDefaultHop;
    return std::clamp(analysisHopSeconds, kMinHop, kMaxHop);
}

std::vector<KoDrawnPoint> KoStrokePoints(float pressTime, float hop, float lastTime, KoDrawnPoint from,
                                         KoDrawnPoint to, bool holdFreq, float heldFreq)
{
    std::vector<KoDrawnPoint> points;
    // A hop that is not positive cannot advance the grid, and a non-finite mouse time gives no end
    // to stop at, so both yield no points.
    if (!(hop > 0) || !std::isfinite(to.time))
        return points;
    // The first grid index after lastTime; times are computed from the press
    // each time so rounding does not accumulate along a long stroke.
    double k = std::floor((double(lastTime) - pressTime) / hop) + 1;
    // Before the press the floor gives 0 or less; k starts at 1 so the press point, already drawn,
    // is not repeated. Example: press 1.0 s, hop 0.01, lastTime 1.035 gives floor(3.5) + 1 = 4, so
    // the first time is 1.04.
    if (k < 1)
        k = 1;
    for (;; k += 1) {
        const float time = float(double(pressTime) + k * double(hop));
        // Float rounding of pressTime + k hop can land on or before lastTime even though k was
        // chosen past it; such grid times are skipped rather than duplicating the last breakpoint.
        if (time <= lastTime)
            continue;
        if (time > to.time || points.size() >= kKoMaxStrokeStep)
            break;
        float freq = heldFreq;
        if (!holdFreq) {
            const double span = double(to.time) - from.time;
            // u is how far along the mouse's move this grid time lies; a move with no forward span
            // takes the target frequency. Example: from 1.00 s at 400 Hz to 1.10 s at 500 Hz, time
            // 1.04 gives u 0.4 and 440 Hz.
            const double u = span > 0 ? std::clamp((double(time) - from.time) / span, 0.0, 1.0) : 1.0;
            freq = float(from.freq + u * (double(to.freq) - from.freq));
        }
        // A drag below 0 Hz is held at 0 Hz.
        points.push_back({time, std::max(freq, 0.0f)});
    }
    return points;
}

float KoFalloffWeight(float distance, float radius)
{
    distance = std::fabs(distance);
    if (distance == 0)
        return 1;
    if (!(radius > 0) || distance >= radius)
        return 0;
    // Example: distance 10 with radius 40 gives 0.5 (1 + cos(pi/4)), about 0.854; the cosine
    // reaches -1 at the radius, so the weight falls to 0 there without a step.
    return float(0.5 * (1 + std::cos(kPi * double(distance) / double(radius))));
}

std::vector<std::pair<int32_t, float>> KoReshapeWeights(const Ko_Par& partial, const KoViewScale& scale,
                                                        int32_t grabbed, float radius)
{
    std::vector<std::pair<int32_t, float>> weights;
    // An out-of-range index, including the -1 KoNearestPoint returns for an empty partial, gives
    // no weights.
    if (grabbed < 0 || grabbed >= partial.PointCount())
        return weights;
    const double x = XOf(scale, partial.Time(grabbed));
    // Times increase, so the weighted points are one run around the grabbed one.
    int32_t first = grabbed;
    // Only horizontal (time) distance counts; frequency does not enter the reshape radius.
    while (first > 0 && x - XOf(scale, partial.Time(first - 1)) < radius)
        --first;
    for (int32_t i = first; i < partial.PointCount(); ++i) {
        const float distance = float(XOf(scale, partial.Time(i)) - x);
        // Earlier points need no such test, as the walk back stopped at the first one outside the
        // radius.
        if (i > grabbed && distance >= radius)
            break;
        const float weight = KoFalloffWeight(distance, radius);
        // With a radius of 0 or less only the grabbed point keeps a weight.
        if (weight > 0)
            weights.emplace_back(i, weight);
    }
    return weights;
}

int32_t KoNearestPoint(const Ko_Par& partial, const KoViewScale& scale, int x, int y)
{
    int32_t best = -1;
    // Infinity lets the first finite distance win, so a partial with points yields an index.
    double bestDistance2 = INFINITY;
    for (int32_t i = 0; i < partial.PointCount(); ++i) {
        const double dx = XOf(scale, partial.Time(i)) - x;
        const double dy = YOf(scale, partial.Row(i)[kParFrequency]) - y;
        // Strict less-than keeps the earliest of equally near points.
        if (dx * dx + dy * dy < bestDistance2) {
            bestDistance2 = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

std::vector<KoPointRef> KoBrushHits(const Ko_ParSet& set, const KoViewScale& scale, int x0, int y0, int x1, int y1,
                                    float radius)
{
    std::vector<KoPointRef> hits;
    if (!(radius > 0) || set.timeSet.empty())
        return hits;
    const double pps = scale.mPixelsPerSecond, pph = scale.mPixelsPerHz;
    // The segment's box widened by the radius, turned back into seconds and Hz; it only discards
    // candidates cheaply before the exact pixel test.
    const float t0 = scale.mMinTime + float((std::min(x0, x1) - radius) / pps);
    const float t1 = scale.mMinTime + float((std::max(x0, x1) + radius) / pps);
    const double height = scale.VirtualHeight();
    // Y is inverted, so the largest y gives the lowest frequency f0.
    const float f0 = scale.mMinFreq + float((height - std::max(y0, y1) - radius) / pph);
    const float f1 = scale.mMinFreq + float((height - std::min(y0, y1) + radius) / pph);
    const double slots = double(set.timeSet.size());
    // Clamped into the index so a brush beyond either end of the data still reads the edge slot;
    // negative times map to slot 0.
    const size_t s0 = size_t(std::clamp(std::floor(double(t0) * set.timeSlotsPerSecond), 0.0, slots - 1));
    const size_t s1 = size_t(std::clamp(std::floor(double(t1) * set.timeSlotsPerSecond), 0.0, slots - 1));
    std::vector<uint32_t> candidates;
    for (size_t s = s0; s <= s1; ++s)
        candidates.insert(candidates.end(), set.timeSet[s].begin(), set.timeSet[s].end());
    // A partial spanning several slots is listed in each; sorting and unique leave each once in
    // increasing index, so hits come out in partial, then point order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const double radius2 = double(radius) * radius;
    for (const uint32_t i : candidates) {
        // Skips index entries beyond the set's partials.
        if (i >= uint32_t(set.PartialCount()))
            continue;
        const Ko_Par& partial = *set.Partial(int32_t(i));
        if (partial.PointCount() == 0 || partial.maxFreq < f0 || partial.minFreq > f1 || partial.endTime < t0
            || partial.startTime > t1)
            continue;
        int32_t k = 0;
        // FindElemIndex sets k from t0, so the walk starts there instead of at the partial's first
        // point, and stops once times pass t1.
        partial.FindElemIndex(t0, kParTime, &k);
        for (; k < partial.PointCount() && partial.Time(k) <= t1; ++k) {
            const double px = XOf(scale, partial.Time(k)), py = YOf(scale, partial.Row(k)[kParFrequency]);
            // Compared squared to avoid a square root.
            if (SegmentDistance2(px, py, x0, y0, x1, y1) <= radius2)
                hits.push_back({int32_t(i), k});
        }
    }
    return hits;
}

std::vector<KoPointRef> KoNewlyReached(const std::vector<KoPointRef>& swept, const std::vector<KoPointRef>& resting)
{
    std::vector<KoPointRef> reached;
    // set_difference uses KoPointRef's operator<, so both inputs must be sorted by it; KoBrushHits
    // gives that order.
    std::set_difference(swept.begin(), swept.end(), resting.begin(), resting.end(), std::back_inserter(reached));
    return reached;
}
