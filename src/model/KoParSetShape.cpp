/*
 * Reshapes the targeted points of each partial in place: the selected ones, or all when Targets
 * reports all. Time Reverse mirrors each partial's block of points about the middle of the span
 * shared by every block, reversing rows, phases and selection. Frequency Smooth replaces each
 * targeted frequency with a windowed time average taken from FrequencyAverager. Flatten Amplitude
 * sets targeted amplitudes to a given dB level or to the partial's mean. Each command validates,
 * records undo before, edits under the set's access lock, then records after.
 */
#include "model/KoParSetCommands.h"

#include "model/KoCommandRecording.h"
#include "model/KoParSetEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

// Time Reverse, Frequency Smooth and Flatten Amplitude: the commands that
// reshape the selected points of each partial in place.

namespace {

// The points a partial's reversal moves: [first, last], from its first to
// its last selected point, or all of them.
struct Block {
    int32_t first = 0;
    int32_t last = 0;
};

// Empty (first > last) for a selection beyond the partial's points.
Block BlockOf(const Ko_Par& partial, bool all)
{
    // A partial with no points gives {0, -1}, an empty block.
    if (all)
        return {0, partial.PointCount() - 1};
    const uint32_t count = uint32_t(partial.PointCount());
    // Reads begin() and rbegin(), so a non-empty selection is needed when all is false; unselected
    // points between runs lie inside the block and move too.
    const uint32_t first = std::min(partial.selection.begin()->first, count);
    const uint32_t end = std::min(partial.selection.rbegin()->second, count);
    // For selection {[2,4),[6,9)} with 8 points, end is clipped to 8 and the block is [2,7].
    return {int32_t(first), int32_t(end) - 1};
}

// The block's times mirrored about sum / 2 (t -> sum - t), in their new,
// increasing order; a rounding tie moves the later time up by one step.
void MirroredTimes(const Ko_Par& partial, Block block, double sum, std::vector<float>& times)
{
    times.clear();
    // Walking from last to first makes the mirrored times come out increasing: with sum 10, times
    // 3 and 4 become 6 and 7.
    for (int32_t i = block.last; i >= block.first; --i) {
        float t = float(sum - double(partial.Time(i)));
        if (!times.empty() && t <= times.back())
            t = std::nextafter(times.back(), std::numeric_limits<float>::infinity());
        times.push_back(t);
    }
}

bool FitsBetweenNeighbours(const Ko_Par& partial, Block block, const std::vector<float>& times)
{
    // The mirrored times must stay between the unmoved neighbours, or the partial's times would
    // fall out of order.
    const bool afterPrevious = block.first == 0 || times.front() >= partial.Time(block.first - 1);
    const bool beforeNext = block.last == partial.PointCount() - 1 || times.back() <= partial.Time(block.last + 1);
    return afterPrevious && beforeNext;
}

void ReverseBlock(Ko_Par& partial, Block block, double spanSum, std::vector<float>& times)
{
    MirroredTimes(partial, block, spanSum, times);
    if (!FitsBetweenNeighbours(partial, block, times)) {
        // The fallback mirrors the block about its own midpoint, so its times stay within its own
        // span.
        MirroredTimes(partial, block, double(partial.Time(block.first)) + partial.Time(block.last), times);
        // A rounding tie may lift the last time a step past the block's end,
        // and so past a next point that shares that time.
        if (block.last + 1 < partial.PointCount()) {
            float next = partial.Time(block.last + 1);
            // Walking back from the end, each time is clamped to at most the one after it, keeping
            // the order non-decreasing.
            for (auto t = times.rbegin(); t != times.rend(); ++t)
                next = *t = std::min(*t, next);
        }
    }

    const int32_t width = partial.dataTypeCount;
    // Swapping whole rows from both ends reverses every value; the times are then overwritten with
    // the mirrored ones.
    for (int32_t a = block.first, b = block.last; a < b; ++a, --b)
        std::swap_ranges(partial.Row(a), partial.Row(a) + width, partial.Row(b));
    for (int32_t i = block.first; i <= block.last; ++i) {
        float* point = partial.Row(i);
        point[kParTime] = times[size_t(i - block.first)];
        // A sinusoid played backwards has its phase negated.
        if (width > kParPhase)
            point[kParPhase] = -point[kParPhase];
    }

    Ko_ParSelection mirrored;
    // Index i moves to first + last - i, so run [f, e) maps to [sum - (e - 1), sum - f + 1). With
    // block [2,7], run [2,4) becomes [6,8).
    const uint32_t indexSum = uint32_t(block.first + block.last);
    for (const auto& [first, end] : partial.selection) {
        // Runs are clipped to the block's end, and a run wholly past it is dropped.
        const uint32_t last = std::min(end, uint32_t(block.last + 1)) - 1;
        if (first <= last)
            mirrored.AddRange(indexSum - last, indexSum - first + 1);
    }
    partial.selection = std::move(mirrored);
    partial.UpdateTime();
}

// Time average of a partial's frequency track, linear between its points,
// over [t - half, t + half] cut at its ends: from the running integral of
// the track at each point (Hz x s), with windows that only move forward.
class FrequencyAverager {
public:
    // Builds the trapezoid integral of frequency over time; points (0 s, 100 Hz) and (1 s, 200 Hz)
    // give 150 at the second point.
    void Start(const Ko_Par& partial)
    {
        mPartial = &partial;
        const int32_t n = partial.PointCount();
        mIntegral.assign(size_t(n), 0.0);
        for (int32_t k = 1; k < n; ++k) {
            mIntegral[size_t(k)] = mIntegral[size_t(k - 1)]
                                   + 0.5 * (double(Frequency(k - 1)) + Frequency(k)) * (double(Time(k)) - Time(k - 1));
        }
        // Resetting the segment cursors lets one averager serve partial after partial.
        mLow = mHigh = 0;
    }

    // The average around point k; call with increasing k.
    float At(int32_t k, double half)
    {
        const int32_t n = mPartial->PointCount();
        const double t = Time(k);
        // The window is clipped to the partial's span: with half 0.05 and t 0.02, starting at 0,
        // it runs from 0 to 0.07.
        const double from = std::max(t - half, Time(0));
        const double to = std::min(t + half, Time(n - 1));
        if (!(to > from))  // a window too narrow to hold anything but the point
            return float(Frequency(k));
        // The mean over the window is the integral's difference divided by its width.
        return float((IntegralTo(to, mHigh) - IntegralTo(from, mLow)) / (to - from));
    }

private:
    double Time(int32_t k) const { return mPartial->Time(k); }
    double Frequency(int32_t k) const { return mPartial->Row(k)[kParFrequency]; }

    // The integral from the first point to x; `segment` is advanced to the
    // segment [t(segment), t(segment + 1)] that holds x.
    double IntegralTo(double x, int32_t& segment) const
    {
        // Needs at least two points; KoFrequencySmooth drops partials with fewer.
        const int32_t lastSegment = mPartial->PointCount() - 2;
        // With increasing k both window ends only grow, so the cursor only moves forward.
        while (segment < lastSegment && Time(segment + 1) <= x)
            ++segment;
        const double t0 = Time(segment);
        const double span = Time(segment + 1) - t0;
        const double f0 = Frequency(segment);
        const double fx = span > 0 ? f0 + (Frequency(segment + 1) - f0) * (x - t0) / span : f0;
        // For segment (0 s, 100 Hz) to (1 s, 200 Hz) and x = 0.5, fx is 150 and the partial
        // integral is 62.5.
        return mIntegral[size_t(segment)] + 0.5 * (f0 + fx) * (x - t0);
    }

    const Ko_Par* mPartial = nullptr;
    std::vector<double> mIntegral;  // at each point, from the first
    int32_t mLow = 0;
    int32_t mHigh = 0;
};

}

KoEditResult KoTimeReverse(Ko_ParSet& set, KoUndoManager& undo)
{
    bool all = true;
    const std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    if (targets.empty())
        return KoEditResult::Refused(all ? "There are no partials to reverse." : "Nothing is selected.");

    float spanStart = std::numeric_limits<float>::infinity();
    float spanEnd = -spanStart;
    for (const int32_t i : targets) {
        const Ko_Par& partial = *set.Partial(i);
        const Block block = BlockOf(partial, all);
        // Blocks that are empty because the selection lies beyond the points are skipped, both
        // here and below.
        if (block.first > block.last)
            continue;
        spanStart = std::min(spanStart, partial.Time(block.first));
        spanEnd = std::max(spanEnd, partial.Time(block.last));
    }
    // Mirroring by t -> sum - t swaps spanStart and spanEnd, so the targeted region reverses as a
    // whole: with span 1 to 4, a point at 1.5 goes to 3.5.
    const double spanSum = double(spanStart) + double(spanEnd);

    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        std::vector<float> times;
        for (const int32_t i : targets) {
            Ko_Par& partial = *set.Partial(i);
            const Block block = BlockOf(partial, all);
            if (block.first <= block.last)
                ReverseBlock(partial, block, spanSum, times);
        }
        set.UpdateTimeSet();
        if (!all)
            KoEdit::UpdateSelectionBounds(set);
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}

std::string KoSmoothWidthRefusal(float widthMs)
{
    // NaN fails isfinite and is refused; an empty string means accepted.
    if (!std::isfinite(widthMs) || widthMs <= 0)
        return "The smoothing width must be a number of milliseconds above 0.";
    return {};
}

std::string KoFlattenLevelRefusal(std::optional<float> levelDb)
{
    // Written as a negated range test so that NaN is refused; no level means flatten to the mean.
    if (levelDb && !(*levelDb >= kKoFlattenLowestDb && *levelDb <= kKoFlattenHighestDb)) {
        char text[128];
        std::snprintf(text, sizeof text, "The amplitude level must lie between %g and %g dB.",
                      double(kKoFlattenLowestDb), double(kKoFlattenHighestDb));
        return text;
    }
    return {};
}

KoEditResult KoFrequencySmooth(Ko_ParSet& set, KoUndoManager& undo, float widthMs)
{
    if (std::string refusal = KoSmoothWidthRefusal(widthMs); !refusal.empty())
        return KoEditResult::Refused(std::move(refusal));
    bool all = true;
    std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    // The averager needs at least one segment, so partials with fewer than two points are left
    // out.
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [&](int32_t i) { return set.Partial(i)->PointCount() < 2; }),
                  targets.end());
    if (targets.empty()) {
        return KoEditResult::Refused(all ? "No partial has two breakpoints to smooth between."
                                         : "No selected partial has two breakpoints to smooth between.");
    }

    // Half the width in seconds falls on each side: 20 ms gives 0.01 s.
    const double half = double(widthMs) / 2000.0;
    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        FrequencyAverager averager;
        std::vector<float> smoothed;
        for (const int32_t i : targets) {
            Ko_Par& partial = *set.Partial(i);
            averager.Start(partial);
            smoothed.clear();
            KoCommandRecording::ForEachTargetPoint(partial, all,
                                             [&](int32_t k) { smoothed.push_back(averager.At(k, half)); });
            auto value = smoothed.begin();
            KoCommandRecording::ForEachTargetPoint(partial, all,
                                             [&](int32_t k) { partial.Row(k)[kParFrequency] = *value++; });
            partial.UpdateFrequency();
        }
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}

KoEditResult KoFlattenAmplitude(Ko_ParSet& set, KoUndoManager& undo, std::optional<float> levelDb)
{
    if (std::string refusal = KoFlattenLevelRefusal(levelDb); !refusal.empty())
        return KoEditResult::Refused(std::move(refusal));
    // Converts dB to a linear amplitude: -6 dB gives about 0.501.
    const float level = levelDb ? float(std::pow(10.0, double(*levelDb) / 20.0)) : 0.0f;
    bool all = true;
    const std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    if (targets.empty())
        return KoEditResult::Refused(all ? "There are no partials to flatten." : "Nothing is selected.");

    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        for (const int32_t i : targets) {
            Ko_Par& partial = *set.Partial(i);
            float value = level;
            if (!levelDb) {
                double sum = 0;
                int64_t count = 0;
                KoCommandRecording::ForEachTargetPoint(partial, all, [&](int32_t k) {
                    sum += partial.Row(k)[kParAmplitude];
                    ++count;
                });
                // A partial with no targeted points gets 0, although no point is then written.
                value = count > 0 ? float(sum / double(count)) : 0.0f;
            }
            KoCommandRecording::ForEachTargetPoint(partial, all,
                                             [&](int32_t k) { partial.Row(k)[kParAmplitude] = value; });
        }
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}
