/*
 * Predicts up to four tracks at once. Load copies each track's newest frequencies into lane
 * columns, and a mean is taken per lane. Burg fits mean-removed coefficients stage by stage. The
 * predictor then runs for the most steps any lane wants, and each lane keeps the output of its own
 * last step. Lanes past `count` hold zeros, with zero count, order and steps, so they never
 * disturb the other lanes and their results are never written out.
 */
#include "analysis/KoLanePrediction.h"

#include <algorithm>
#include <cstdint>

namespace {

// One value per track; comparisons give -1 (true) or 0 in each lane.
using Lanes = float __attribute__((vector_size(16)));
using LaneInts = int32_t __attribute__((vector_size(16)));
static_assert(sizeof(Lanes) == kPredictionLanes * sizeof(float), "one lane per track");

constexpr int kHistory = kMaxPredictionHistory;
constexpr int kOrder = kMaxPredictionOrder;
// Independent partial sums of a Burg stage, as memcof keeps them: term t
// goes to sum t % kSums.
constexpr int kSums = 4;

LaneInts Same(int32_t value)
{
    return LaneInts{value, value, value, value};
}

Lanes Same(float value)
{
    return Lanes{value, value, value, value};
}

// What the lanes hold: each track's newest frequencies and its sizes.
struct LaneTracks {
    Lanes history[kHistory] = {};  // oldest first; zeros past a lane's count
    int32_t counts[kPredictionLanes] = {};
    int32_t orders[kPredictionLanes] = {};
    int32_t steps[kPredictionLanes] = {};
    int mostCount = 0;
    int mostOrder = 0;
    int mostSteps = 0;
};

// Reading the ring buffer from slot (n - values) % kHistory on gives each lane its newest min(n,
// kHistory) values, oldest first. The order is min(n - 1, kOrder), as in PredictNextPoints, and
// the most* maxima bound the loops over all lanes.
void Load(const PartialTrack* const* tracks, const int* steps, int count, LaneTracks& lanes)
{
    for (int lane = 0; lane < count; ++lane) {
        const PartialTrack& track = *tracks[lane];
        const int n = track.points;
        const int values = std::min(n, kHistory);
        for (int i = 0; i < values; ++i)
            lanes.history[i][lane] = track.recentFrequencies[(n - values + i) % kHistory];
        lanes.counts[lane] = values;
        lanes.orders[lane] = std::min(n - 1, kOrder);
        lanes.steps[lane] = steps[lane];
        lanes.mostCount = std::max(lanes.mostCount, values);
        lanes.mostOrder = std::max(lanes.mostOrder, lanes.orders[lane]);
        lanes.mostSteps = std::max(lanes.mostSteps, steps[lane]);
    }
}

// memcof with the mean removed, for every lane: coefficients into d, and -1
// in the lanes where a stage's denominator was 0 (no prediction).
LaneInts Burg(const LaneTracks& lanes, const Lanes& mean, Lanes* d)
{
    const LaneInts counts = {lanes.counts[0], lanes.counts[1], lanes.counts[2], lanes.counts[3]};
    const LaneInts orders = {lanes.orders[0], lanes.orders[1], lanes.orders[2], lanes.orders[3]};
    const Lanes zero = {};
    Lanes forward[kHistory];
    Lanes backward[kHistory];
    // forward[j] is y[j] - mean and backward[j] is y[j + 1] - mean for j up to count - 2. Beyond
    // that both are zero, so shorter lanes add nothing to later sums.
    for (int j = 0; j + 1 < lanes.mostCount; ++j) {
        const LaneInts inside = Same(j) < counts - 1;
        forward[j] = inside ? lanes.history[j] - mean : zero;
        backward[j] = inside ? lanes.history[j + 1] - mean : zero;
    }
    Lanes previous[kOrder] = {};
    LaneInts failed = Same(0);
    for (int stage = 1; stage <= lanes.mostOrder; ++stage) {
        Lanes numerators[kSums] = {};
        Lanes denominators[kSums] = {};
        // A lane's terms past count - stage - 1 are zeros, so looping to mostCount - stage adds
        // only zeros to its partial sums, which keep memcof's four-way split and pairing.
        for (int term = 0; term < lanes.mostCount - stage; ++term) {
            const Lanes f = forward[term];
            const Lanes b = backward[term];
            numerators[term % kSums] += f * b;
            denominators[term % kSums] += f * f + b * b;
        }
        const Lanes numerator = (numerators[0] + numerators[1]) + (numerators[2] + numerators[3]);
        const Lanes denominator = (denominators[0] + denominators[1]) + (denominators[2] + denominators[3]);
        // A lane works on a stage only while stage <= its order and no earlier denominator was
        // exactly zero. A zero denominator marks the lane failed for good, and the masks then keep
        // its coefficients unchanged.
        LaneInts active = (Same(stage) <= orders) & ~failed;
        const LaneInts vanished = active & (denominator == zero);
        failed |= vanished;
        active &= ~vanished;
        const Lanes reflection = Same(2.0f) * numerator / denominator;
        d[stage - 1] = active ? reflection : d[stage - 1];
        for (int i = 1; i < stage; ++i)
            d[i - 1] = active ? previous[i - 1] - reflection * previous[stage - i - 1] : d[i - 1];
        // The last stage needs no new forward and backward errors.
        if (stage == lanes.mostOrder)
            break;
        std::copy(d, d + stage, previous);
        for (int j = 0; j + 1 < lanes.mostCount - stage; ++j) {
            const LaneInts inside = Same(j) < counts - stage - 1;
            const Lanes newForward = forward[j] - reflection * backward[j];
            const Lanes newBackward = backward[j + 1] - reflection * forward[j + 1];
            forward[j] = inside ? newForward : zero;
            backward[j] = inside ? newBackward : zero;
        }
    }
    return failed;
}

}

// PredictNextPoints returns the plain mean below kMeanBelowPoints points, so those tracks stay
// outside the lanes, and steps are capped to bound the lane loop.
bool KoPredictsInLanes(const PartialTrack& track, int steps)
{
    return track.points >= kMeanBelowPoints && steps >= 1 && steps <= kMostLaneSteps;
}

void PredictLastPoints(const PartialTrack* const* tracks, const int* steps, int count, float* predicted)
{
    LaneTracks lanes;
    Load(tracks, steps, count, lanes);
    Lanes sum = {};
    for (int i = 0; i < lanes.mostCount; ++i)
        sum += lanes.history[i];
    // Unused lanes have a sum of 0 and would compute 0 / 0; dividing by 1 keeps their mean at 0.
    Lanes lengths = Same(1.0f);  // unused lanes divide by 1
    for (int lane = 0; lane < count; ++lane)
        lengths[lane] = float(lanes.counts[lane]);
    const Lanes mean = sum / lengths;

    Lanes d[kOrder] = {};
    const LaneInts failed = Burg(lanes, mean, d);

    // LP_PredictN: state[i] = y[t - 1 - i] - mean, zeros past a lane's order.
    const LaneInts orders = {lanes.orders[0], lanes.orders[1], lanes.orders[2], lanes.orders[3]};
    const LaneInts steps4 = {lanes.steps[0], lanes.steps[1], lanes.steps[2], lanes.steps[3]};
    Lanes state[kOrder] = {};
    // state[i] holds the value i frames before the newest, with the mean removed. Entries at or
    // past a lane's order stay zero, as do its coefficients past that order, so summing to
    // mostOrder adds only zeros.
    for (int lane = 0; lane < count; ++lane)
        for (int i = 0; i < lanes.orders[lane]; ++i)
            state[i][lane] = lanes.history[lanes.counts[lane] - 1 - i][lane] - mean[lane];
    const Lanes zero = {};
    Lanes last = {};
    LaneInts finite = Same(-1);
    // Example: steps {1, 3, 0, 0} runs three steps. Lane 0 keeps step 0's output and lane 1 keeps
    // step 2's, and only steps below each lane's count decide whether it is finite.
    for (int step = 0; step < lanes.mostSteps; ++step) {
        Lanes next = {};
        for (int i = 0; i < lanes.mostOrder; ++i)
            next += d[i] * state[i];
        const Lanes out = next + mean;
        const LaneInts wanted = Same(step) < steps4;
        // out - out is zero only for a finite out, because infinity and NaN both give NaN, which
        // compares unequal.
        finite &= ~wanted | (out - out == zero);
        last = Same(step) == steps4 - 1 ? out : last;
        // The shift keeps each lane's window at its own order; for example, a lane of order 2
        // never moves a value into state[2].
        for (int i = lanes.mostOrder - 1; i > 0; --i)
            state[i] = Same(i) < orders ? state[i - 1] : zero;
        state[0] = next;
    }
    // Falls back to the newest frequency, as PredictNextPoints does when the analysis fails or a
    // prediction is not finite.
    for (int lane = 0; lane < count; ++lane)
        predicted[lane] = failed[lane] || !finite[lane] ? lanes.history[lanes.counts[lane] - 1][lane] : last[lane];
}
