/*
 * Checks whether an edit would push a set's values past what a set can hold. It returns a sentence
 * explaining the refusal, or an empty string. Most checks first reject non-finite or non-positive
 * parameters. Then, only when Targets reports points to edit, they gather the affected values or
 * whole-partial time spans and compare them with the frequency, amplitude or time limits. Time
 * edits also predict where partials end up, following selection runs as a stretch or warp moves
 * them, and check that the time index still fits its allowance at the coarsest slot rate.
 * ClampTimeShift instead cuts a time offset down to one that stays within the limits.
 */
#include "model/KoEditLimits.h"
#include "model/KoEditProgress.h"

#include "model/KoParSetEdit.h"
#include "model/KoPiecewiseMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// any stays false until the first Add. An empty range therefore has no meaningful lo or hi, and
// Beyond treats it as within limits.
struct Range {
    bool any = false;
    double lo = 0;
    double hi = 0;
    void Add(double value)
    {
        lo = any ? std::min(lo, value) : value;
        hi = any ? std::max(hi, value) : value;
        any = true;
    }
};

template <typename... Args>
std::string LimitSentence(const char* format, Args... args)
{
    // A sentence longer than the buffer is cut short by snprintf.
    char text[320];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The values at valueIndex of the points an edit works on: every point with
// `all`, the selected ones otherwise.
Range ValuesOfTargets(const Ko_ParSet& set, bool all, int32_t valueIndex)
{
    Range range;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const uint32_t count = uint32_t(partial.PointCount());
        // Ticks once per partial, so progress advances even over partials with no target points.
        KoEditProgress::Tick();
        if (all) {
            for (uint32_t k = 0; k < count; ++k)
                range.Add(partial.Row(int32_t(k))[valueIndex]);
            continue;
        }
        for (const auto& [first, end] : partial.selection) {
            // Run ends past the partial's points are cut at its count, and a run starting past it
            // yields nothing.
            for (uint32_t k = first; k < std::min(end, count); ++k)
                range.Add(partial.Row(int32_t(k))[valueIndex]);
        }
    }
    return range;
}

// The time span of the whole partials a time shift moves.
Range SpanOfMovedPartials(const Ko_ParSet& set, bool all)
{
    Range range;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        // Partials without points add nothing. Only the first and last times are taken as the
        // partial's ends.
        if ((all || partial.HasSelection()) && partial.PointCount() > 0) {
            range.Add(partial.Time(0));
            range.Add(partial.Time(partial.PointCount() - 1));
        }
    }
    return range;
}

bool Beyond(const Range& range, double limit)
{
    // Magnitudes are compared, so values past the limit on the negative side count too. A range of
    // -3 to 2 against a limit of 2.5 is beyond.
    return range.any && (std::max(std::fabs(range.lo), std::fabs(range.hi)) > limit);
}

// Whether the targets' values at valueIndex times k pass the limit.
bool ScaledBeyond(const Ko_ParSet& set, bool all, int32_t valueIndex, double k, double limit)
{
    Range result = ValuesOfTargets(set, all, valueIndex);
    // Because Beyond compares magnitudes, scaling both ends needs no reordering.
    result.lo *= k;
    result.hi *= k;
    return Beyond(result, limit);
}

// Where a stretch of a selection by k takes each partial, computed from the
// runs as Ko_Par::TimeScaleSelected moves them: the latest time any partial
// reaches, and whether a first selected point would pass the point before it.
struct StretchOutcome {
    bool ordered = true;
    double latest = 0;
};

StretchOutcome StretchSelection(const Ko_ParSet& set, double k, bool ripple)
{
    StretchOutcome outcome;
    // Ripple stretches about the selection's start, otherwise about 0 s. newSelectionEnd begins as
    // the selection's end scaled the same way and grows to any later stretched selected point.
    const double origin = ripple ? set.selMinTime : 0.0;
    double newSelectionEnd = k * (double(set.selMaxTime) - origin) + origin;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const int32_t count = partial.PointCount();
        if (!partial.HasSelection() || count == 0)
            continue;
        const int32_t s0 = int32_t(std::min<uint32_t>(partial.selection.begin()->first, uint32_t(count)));
        if (s0 >= count)
            continue;
        // offset is how far the partial's points have moved so far. In ripple mode the first
        // selected point moves by its distance from the origin times k - 1; otherwise it stays
        // put.
        double offset = ripple ? (k - 1) * (double(partial.Time(s0)) - origin) : 0.0;
        // For example, ripple with k = 0.5 and origin 1 s moves a first selected point at 3 s by
        // -1 s to 2 s. A point before it at 2.5 s makes the outcome unordered.
        if (s0 > 0 && double(partial.Time(s0)) + offset < double(partial.Time(s0 - 1)))
            outcome.ordered = false;
        double lastSelected = partial.Time(s0);
        for (const auto& [first, end] : partial.selection) {
            const int32_t a = int32_t(std::min<uint32_t>(first, uint32_t(count)));
            const int32_t b = int32_t(std::min<uint32_t>(end, uint32_t(count)));
            if (a < b) {
                // Each run adds its own growth to the offset, so later points move by the summed
                // growth of the runs before them. With k = 2, no ripple, one run over 1 s and 1.5
                // s, and a last point at 2 s, the offset becomes 0.5: the run ends at 2 s and the
                // partial at 2.5 s.
                offset += (k - 1) * (double(partial.Time(b - 1)) - partial.Time(a));
                lastSelected = partial.Time(b - 1);
            }
        }
        outcome.latest = std::max(outcome.latest, double(partial.Time(count - 1)) + offset);
        newSelectionEnd = std::max(newSelectionEnd, lastSelected + offset);
    }
    if (ripple) {
        // In ripple mode, unselected partials starting after the selection's end move by the same
        // amount the selection's end moved.
        const double shift = newSelectionEnd - set.selMaxTime;
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const Ko_Par& partial = *set.Partial(i);
            if (!partial.HasSelection() && set.selMaxTime < partial.startTime)
                outcome.latest = std::max(outcome.latest, double(partial.endTime) + shift);
        }
    }
    return outcome;
}

// Whether the time index of the set after a stretch by k still fits its
// allowance at the coarsest rate; every span counted at its largest.
bool StretchedIndexFits(const Ko_ParSet& set, double k, double latest)
{
    int64_t entries = 0;
    int64_t points = 0;
    // A shrink counts as no change, so the estimate never depends on spans getting shorter.
    const double grow = std::max(k, 1.0);
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const double span = grow * (double(partial.endTime) - partial.startTime);
        // Each partial is placed so its stretched span ends no later than latest where possible,
        // but never after its own start or before 0.
        const double start = std::max(0.0, std::min(latest - span, double(partial.startTime)));
        entries += Ko_ParSet::TimeIndexEntries(start, start + span, Ko_ParSet::kCoarsestTimeSlotsPerSecond);
        points += partial.PointCount();
    }
    // The stretch fits when the summed entries stay within the allowance for the set's total point
    // count.
    return entries <= Ko_ParSet::TimeIndexAllowance(points);
}

const char* kTimeLimitText = "the latest time a set can hold is 86400 s (one day)";

// Calls visit(first, end) for each run [first, end) of points an edit works
// on: the whole partial with `all`, its selected runs (cut at its points)
// otherwise.
template <typename Visit>
void ForEachTargetRun(const Ko_Par& partial, bool all, Visit visit)
{
    const uint32_t count = uint32_t(partial.PointCount());
    if (all) {
        // Empty partials, and runs that are empty once cut at the count, produce no call.
        if (count > 0)
            visit(int32_t(0), int32_t(count));
        return;
    }
    for (const auto& [first, end] : partial.selection) {
        if (first < std::min(end, count))
            visit(int32_t(first), int32_t(std::min(end, count)));
    }
}

}

namespace KoEdit {

std::string TransposeRefusal(const Ko_ParSet& set, float factor, bool all)
{
    // Zero, negative and NaN factors are refused before any data is read.
    if (!std::isfinite(factor) || factor <= 0)
        return "The transposition must give a frequency factor above 0.";
    // The range is checked only when Targets reports something to edit; otherwise nothing is
    // refused.
    if (Targets(set, all) && ScaledBeyond(set, all, kParFrequency, factor, kKoMaxFrequency))
        return LimitSentence("Transposing by a factor of %g would take frequencies beyond %g Hz, the most a set can "
                        "hold.", double(factor), double(kKoMaxFrequency));
    return {};
}

std::string ScaleAmpRefusal(const Ko_ParSet& set, float dB, bool all)
{
    const double k = std::pow(10.0, 0.05 * double(dB));
    // float(k) is checked as well: 1000 dB overflows float to infinity and -1000 dB underflows it
    // to 0, even though the double stays finite.
    if (!std::isfinite(dB) || !std::isfinite(float(k)) || float(k) <= 0)
        return LimitSentence("Changing the amplitude by %g dB is beyond what a set can hold.", double(dB));
    if (Targets(set, all) && ScaledBeyond(set, all, kParAmplitude, k, kKoMaxAmplitude))
        return LimitSentence("Changing the amplitude by %g dB would take amplitudes beyond %g, the most a set can "
                        "hold.", double(dB), double(kKoMaxAmplitude));
    return {};
}

std::string ShiftFreqRefusal(const Ko_ParSet& set, float hertz, bool all)
{
    if (!std::isfinite(hertz))
        return "The frequency shift must be a finite number of Hz.";
    if (!Targets(set, all))
        return {};
    // The shift moves both ends. Because Beyond compares magnitudes, a shift taking values below
    // -kKoMaxFrequency is refused too.
    Range result = ValuesOfTargets(set, all, kParFrequency);
    result.lo += hertz;
    result.hi += hertz;
    if (Beyond(result, kKoMaxFrequency))
        return LimitSentence("Shifting by %g Hz would take frequencies beyond %g Hz, the most a set can hold.",
                        double(hertz), double(kKoMaxFrequency));
    return {};
}

std::string ShiftTimeRefusal(const Ko_ParSet& set, float seconds, bool all)
{
    if (!std::isfinite(seconds))
        return "The time offset must be a finite number of seconds.";
    if (!Targets(set, all))
        return {};
    const Range span = SpanOfMovedPartials(set, all);
    // The span covers whole partials, so one starting at 0.3 s refuses any shift below -0.3 s.
    if (span.any && span.lo + seconds < 0)
        return LimitSentence("Moving by %g s would take partials before 0 s, the earliest time a set can hold.",
                        double(seconds));
    if (span.any && span.hi + seconds > kKoMaxEditTime)
        return LimitSentence("Moving by %g s would take partials beyond 86400 s: %s.", double(seconds), kTimeLimitText);
    return {};
}

std::string ScaleTimeRefusal(const Ko_ParSet& set, float factor, bool ripple, bool all)
{
    if (!std::isfinite(factor) || factor <= 0)
        return "The time scaling must be a factor above 0.";
    if (!Targets(set, all))
        return {};
    double latest = 0;
    if (all) {
        const Range span = SpanOfMovedPartials(set, true);
        // With all, every partial scales about the earliest start: times from 10 s to 20 s scaled
        // by 3 end at 40 s.
        latest = span.lo + double(factor) * (span.hi - span.lo);
    } else {
        const StretchOutcome outcome = StretchSelection(set, factor, ripple);
        // Ordering is checked before the time limit, so a stretch that would reorder points gets
        // this sentence even if it also passes the limit.
        if (!outcome.ordered)
            return LimitSentence("Scaling time by %g about the selection's start would move the first selected point "
                            "of a partial before the point ahead of it.", double(factor));
        latest = outcome.latest;
    }
    if (latest > kKoMaxEditTime)
        return LimitSentence("Scaling time by %g would take partials beyond 86400 s: %s.", double(factor), kTimeLimitText);
    // The index check runs last and uses latest from whichever branch was taken.
    if (!StretchedIndexFits(set, factor, latest))
        return LimitSentence("Scaling time by %g would make the partials span more time than their time index can "
                        "hold.", double(factor));
    return {};
}

bool WarpedTimes(const Ko_Par& partial, const KoPiecewiseMap& map, bool all, std::vector<float>& times)
{
    times.clear();
    bool ordered = true;
    ForEachTargetRun(partial, all, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            float t = map.Map(partial.Time(k));
            // A map that is flat or falling across a run would give non-increasing times. Each
            // such time is moved to the next float above the previous one, so the run stays
            // strictly increasing.
            if (k > first && !(t > times.back()))
                t = std::nextafter(times.back(), std::numeric_limits<float>::infinity());
            times.push_back(t);
        }
        // times also holds earlier runs, so this run's first time sits end - first entries back
        // from the end.
        const float firstTime = times[times.size() - size_t(end - first)];
        // A run must stay strictly between its unselected neighbours: its first warped time must
        // pass the point before it, and its last must stay short of the point after it.
        if (first > 0 && !(firstTime > partial.Time(first - 1)))
            ordered = false;
        if (end < partial.PointCount() && !(times.back() < partial.Time(end)))
            ordered = false;
    });
    return ordered;
}

std::string TimeWarpRefusal(const Ko_ParSet& set, const KoPiecewiseMap& map, bool all)
{
    if (!Targets(set, all))
        return {};
    std::vector<float> times;
    Range span;
    int64_t entries = 0;
    int64_t points = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const int32_t count = partial.PointCount();
        points += count;
        if (count == 0)
            continue;
        // Partials that are not targeted keep their own span and still count toward the index.
        double start = partial.Time(0);
        double end = partial.Time(count - 1);
        if (all || partial.HasSelection()) {
            if (!WarpedTimes(partial, map, all, times))
                return "Warping time would move a selected point of a partial onto or past an unselected point "
                       "beside it; select the whole partial, or choose pairs that move less.";
            if (times.empty())
                continue;
            for (const float t : times) {
                if (!std::isfinite(t))
                    return "Warping time this way would give times no number can hold.";
            }
            // The start changes only when the selection covers point 0, and the end only when it
            // reaches the last point. Otherwise those end points stay where they are.
            if (all || partial.selection.begin()->first == 0)
                start = times.front();
            if (all || partial.selection.rbegin()->second >= uint32_t(count))
                end = times.back();
        }
        span.Add(start);
        span.Add(end);
        // Negative times are counted from 0 here; they are refused just below.
        entries += Ko_ParSet::TimeIndexEntries(std::max(start, 0.0), std::max(end, 0.0),
                                               Ko_ParSet::kCoarsestTimeSlotsPerSecond);
    }
    if (span.any && span.lo < 0)
        return LimitSentence("Warping time would take partials to %g s, before 0 s, the earliest time a set can hold.",
                        span.lo);
    if (span.any && span.hi > kKoMaxEditTime)
        return LimitSentence("Warping time would take partials to %g s: %s.", span.hi, kTimeLimitText);
    if (entries > Ko_ParSet::TimeIndexAllowance(points))
        return "Warping time would make the partials span more time than their time index can hold.";
    return {};
}

std::string FrequencyWarpRefusal(const Ko_ParSet& set, const KoPiecewiseMap& map, bool all)
{
    if (!Targets(set, all))
        return {};
    const Range before = ValuesOfTargets(set, all, kParFrequency);
    // The map is increasing: the ends of the range go to the ends of the result.
    const double lo = map(before.lo);
    const double hi = map(before.hi);
    // Only a range that holds values is checked. The sentence names whichever mapped end has the
    // larger magnitude.
    if (before.any && (!std::isfinite(lo) || !std::isfinite(hi) || std::max(std::fabs(lo), std::fabs(hi)) > kKoMaxFrequency))
        return LimitSentence("Warping frequency would take frequencies to %g Hz, beyond %g Hz, the most a set can hold.",
                        std::fabs(lo) > std::fabs(hi) ? lo : hi, double(kKoMaxFrequency));
    return {};
}

float ClampTimeShift(const Ko_ParSet& set, float seconds, bool all)
{
    if (!std::isfinite(seconds) || !Targets(set, all))
        return 0;
    const Range span = SpanOfMovedPartials(set, all);
    // When targets exist but none has points, the offset comes back unchanged.
    if (!span.any)
        return seconds;
    const float lo = float(span.lo);
    const float hi = float(span.hi);
    // earliest is how far back the earliest start can go, and latest how far forward the latest
    // end can go. Starts at 2 s and ends 400 s short of the limit give -2 and 400, so a request of
    // 1000 s becomes 400. A span already before 0 gives earliest 0, allowing no backward move.
    float earliest = std::min(0.0f, -lo);
    float latest = std::max(0.0f, kKoMaxEditTime - hi);
    // Rounding of the sums must not pass the limits either.
    while (latest > 0 && hi + latest > kKoMaxEditTime)
        latest = std::nextafter(latest, 0.0f);
    while (earliest < 0 && lo + earliest < 0)
        earliest = std::nextafter(earliest, 0.0f);
    return std::clamp(seconds, earliest, latest);
}

}
