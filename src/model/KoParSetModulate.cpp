#include "model/KoWarpCommands.h"

#include "model/KoCommandRecording.h"
#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"
#include "model/KoPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

// Frequency Modulate: a vibrato on the targeted points, with breakpoints
// added where a partial has too few to carry it.

namespace {

constexpr double kPointsPerPeriod = 8;
// The most breakpoints one modulation may add: about 800 MB of 4-value
// points, so a high rate on a long set is refused instead of exhausting
// memory.
constexpr int64_t kMaxAddedPoints = 50000000;

// The modulation in cents at a time, shared by every partial.
class Modulator {
public:
    Modulator(const KoModulation& modulation, double startTime)
        : mM(modulation), mStart(startTime)
    {
    }

    double Cents(double t) const
    {
        const double since = t - mStart;
        double depth = mM.depthCents;
        if (mM.fadeInSeconds > 0)
            depth *= std::clamp(since / double(mM.fadeInSeconds), 0.0, 1.0);
        const double cycles = since * double(mM.rateHz);
        if (mM.shape == KoModulationShape::kSine)
            return depth * std::sin(kKoTwoPi * cycles);
        // A raised-cosine step from one drawn value to the next, so the
        // frequency glides without corners.
        const double knot = std::floor(cycles);
        const double x = cycles - knot;
        const double a = Drawn(int64_t(knot));
        const double b = Drawn(int64_t(knot) + 1);
        return depth * (a + (b - a) * 0.5 * (1 - std::cos(kKoTwoPi / 2 * x)));
    }

    float Factor(double t) const { return float(std::exp2(Cents(t) / 1200.0)); }

private:
    // A value in [-1, 1] for knot k (splitmix64 of the seed and k).
    double Drawn(int64_t k) const
    {
        uint64_t z = (uint64_t(mM.seed) << 32) + uint64_t(k) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) / double(1ull << 52) - 1.0;
    }

    KoModulation mM;
    double mStart;  // seconds: the fade-in and the shape start here
};

// Calls visit(first, end) for each run [first, end) of targeted points.
template <typename Visit>
void ForEachRun(const Ko_Par& partial, bool all, Visit visit)
{
    const uint32_t count = uint32_t(partial.PointCount());
    if (all) {
        visit(int32_t(0), int32_t(count));
        return;
    }
    for (const auto& [first, end] : partial.selection) {
        if (first < std::min(end, count))
            visit(int32_t(first), int32_t(std::min(end, count)));
    }
}

// The points to add between points k and k + 1 so that no step is longer
// than maxStep seconds.
int64_t PointsBetween(const Ko_Par& partial, int32_t k, double maxStep)
{
    const double span = double(partial.Time(k + 1)) - partial.Time(k);
    return span > maxStep ? int64_t(std::ceil(span / maxStep)) - 1 : 0;
}

int64_t AddedPoints(const Ko_Par& partial, bool all, double maxStep)
{
    int64_t added = 0;
    ForEachRun(partial, all, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k + 1 < end; ++k)
            added += PointsBetween(partial, k, maxStep);
    });
    return added;
}

// What each point of the rebuilt partial is.
enum class Role : uint8_t { kKept, kModulated, kAdded };

class PartialModulator {
public:
    PartialModulator(const Modulator& modulator, double maxStep) : mModulator(modulator), mMaxStep(maxStep) {}

    // `added`: the partial's AddedPoints. Without any, the points are
    // changed where they are.
    void Modulate(Ko_Par& partial, bool all, int64_t added)
    {
        const int32_t width = partial.dataTypeCount;
        const int32_t count = partial.PointCount();
        mTargeted.assign(size_t(count), Role::kKept);
        ForEachRun(partial, all, [&](int32_t first, int32_t end) {
            std::fill(mTargeted.begin() + first, mTargeted.begin() + end, Role::kModulated);
        });
        float* rows = partial.data;
        const Role* roles = mTargeted.data();
        size_t n = size_t(count);
        if (added > 0) {
            Densify(partial, added);
            rows = mRows.data();
            roles = mRoles.data();
            n = mRoles.size();
        }
        const size_t w = size_t(width);
        for (size_t j = 0; j < n; ++j) {
            float* point = rows + j * w;
            if (roles[j] != Role::kKept)
                point[kParFrequency] *= mModulator.Factor(point[kParTime]);
        }
        if (width > kParPhase)
            FollowPhases(rows, roles, n, w);
        if (added > 0)
            Install(partial, all);
        partial.UpdateFrequency();
    }

private:
    // The partial's points with the added ones, into mRows and mRoles; the
    // new index of each old point into mNewIndex. Two targeted neighbours
    // always lie in one run: a selection's runs never touch.
    void Densify(const Ko_Par& partial, int64_t added)
    {
        const size_t w = size_t(partial.dataTypeCount);
        const int32_t count = partial.PointCount();
        mRows.resize((size_t(count) + size_t(added)) * w);
        mRoles.resize(size_t(count) + size_t(added));
        mNewIndex.resize(size_t(count));
        size_t j = 0;  // rows written
        for (int32_t k = 0; k < count; ++k) {
            const float* point = partial.Row(k);
            mNewIndex[size_t(k)] = int32_t(j);
            std::copy(point, point + w, &mRows[j * w]);
            mRoles[j++] = mTargeted[size_t(k)];
            if (k + 1 == count || mTargeted[size_t(k)] == Role::kKept || mTargeted[size_t(k + 1)] == Role::kKept)
                continue;
            const int64_t between = PointsBetween(partial, k, mMaxStep);
            const float* next = partial.Row(k + 1);
            for (int64_t i = 1; i <= between; ++i) {
                const double x = double(i) / double(between + 1);
                float* row = &mRows[j * w];
                for (size_t v = 0; v < w; ++v)
                    row[v] = float(point[v] + (double(next[v]) - point[v]) * x);
                // Near the latest times a float step is coarser than the
                // spacing: a time that does not lie strictly between is left out.
                if (row[kParTime] > row[kParTime - ptrdiff_t(w)] && row[kParTime] < next[kParTime])
                    mRoles[j++] = Role::kAdded;
            }
        }
        mRows.resize(j * w);
        mRoles.resize(j);
    }

    // Each modulated point's phase runs on from the point before along the
    // mean frequency; the kept points after it move by as much as the last
    // modulated point's phase moved.
    static void FollowPhases(float* rows, const Role* roles, size_t n, size_t w)
    {
        double offset = 0;
        for (size_t j = 0; j < n; ++j) {
            float* point = rows + j * w;
            if (roles[j] == Role::kKept) {
                if (offset != 0)
                    point[kParPhase] = KoWrapPhase(double(point[kParPhase]) + offset);
                continue;
            }
            if (j == 0)
                continue;
            const float* previous = point - w;
            const double meanFrequency = 0.5 * (double(previous[kParFrequency]) + point[kParFrequency]);
            const float phase = KoWrapPhase(double(previous[kParPhase])
                                            + kKoTwoPi * meanFrequency * (double(point[kParTime]) - previous[kParTime]));
            if (roles[j] == Role::kModulated)
                offset = double(phase) - point[kParPhase];
            point[kParPhase] = phase;
        }
    }

    void Install(Ko_Par& partial, bool all)
    {
        const int32_t newCount = int32_t(mRoles.size());
        if (!all) {
            Ko_ParSelection selection;
            ForEachRun(partial, all, [&](int32_t first, int32_t end) {
                selection.AddRange(uint32_t(mNewIndex[size_t(first)]), uint32_t(mNewIndex[size_t(end - 1)] + 1));
            });
            partial.selection = std::move(selection);
        }
        float* block = partial.AllocNewStorage(newCount);
        std::copy(mRows.begin(), mRows.end(), block);
        delete[] partial.data;
        partial.data = block;
        partial.elemCount = newCount;
    }

    const Modulator& mModulator;
    double mMaxStep;  // seconds
    std::vector<float> mRows;
    std::vector<Role> mRoles;     // per new point
    std::vector<Role> mTargeted;  // per old point: kModulated or kKept
    std::vector<int32_t> mNewIndex;
};

std::string ModulateSentence(const char* format, double a, double b = 0)
{
    char text[300];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}

std::string KoModulationAmountRefusal(const KoModulation& m)
{
    if (!std::isfinite(m.rateHz) || m.rateHz <= 0 || m.rateHz > kKoMaxModulationRate)
        return ModulateSentence("The rate must be a number of Hz above 0 and at most %g.", double(kKoMaxModulationRate));
    if (!std::isfinite(m.depthCents) || m.depthCents < 0 || m.depthCents > kKoMaxModulationDepth)
        return ModulateSentence("The depth must be a number of cents from 0 to %g.", double(kKoMaxModulationDepth));
    if (!std::isfinite(m.fadeInSeconds) || m.fadeInSeconds < 0 || m.fadeInSeconds > KoEdit::kKoMaxEditTime)
        return "The fade-in must be a number of seconds from 0 to 86400.";
    return {};
}

KoEditResult KoFrequencyModulate(Ko_ParSet& set, KoUndoManager& undo, const KoModulation& modulation)
{
    if (std::string why = KoModulationAmountRefusal(modulation); !why.empty())
        return KoEditResult::Refused(std::move(why));
    bool all = true;
    const std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    if (targets.empty())
        return KoEditResult::Refused(all ? "There are no partials to modulate." : "Nothing is selected.");

    const double maxStep = 1.0 / (kPointsPerPeriod * double(modulation.rateHz));
    int64_t added = 0;
    std::vector<int64_t> addedTo(targets.size());
    bool fits = true;
    float highest = 0;
    double start = std::numeric_limits<double>::infinity();
    for (size_t t = 0; t < targets.size(); ++t) {
        const Ko_Par& partial = *set.Partial(targets[t]);
        const int64_t more = addedTo[t] = AddedPoints(partial, all, maxStep);
        fits = fits && more + partial.PointCount() <= std::numeric_limits<int32_t>::max();
        added += more;
        highest = std::max({highest, std::fabs(partial.minFreq), std::fabs(partial.maxFreq)});
        start = std::min(start, double(partial.Time(0)));
    }
    if (added > kMaxAddedPoints || !fits)
        return KoEditResult::Refused(
            ModulateSentence("Modulating at %g Hz would add more than %g breakpoints, the most one edit may add; choose a "
                     "lower rate or select less.",
                     double(modulation.rateHz), double(kMaxAddedPoints)));
    if (double(highest) * std::exp2(double(modulation.depthCents) / 1200.0) > double(KoEdit::kKoMaxFrequency))
        return KoEditResult::Refused(ModulateSentence("Modulating by %g cents would take frequencies beyond %g Hz, the most "
                                              "a set can hold.",
                                              double(modulation.depthCents), double(KoEdit::kKoMaxFrequency)));

    const Modulator modulator(modulation, all ? start : double(set.selMinTime));
    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        PartialModulator partialModulator(modulator, maxStep);
        for (size_t t = 0; t < targets.size(); ++t)
            partialModulator.Modulate(*set.Partial(targets[t]), all, addedTo[t]);
        set.UpdateTimeSet();
        if (!all)
            KoEdit::UpdateSelectionBounds(set);
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}
