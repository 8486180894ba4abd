#include "analysis/KoPartialTracker.h"

#include "analysis/KoLanePrediction.h"
#include "analysis/Ko_LPAnalyze.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kValuesPerPoint = 4;      // time, frequency, amplitude, phase
constexpr int kMaxHistory = kMaxPredictionHistory;
constexpr int kMaxOrder = kMaxPredictionOrder;
constexpr float kSemitone = 1.0594631f;  // 2^(1/12)
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Most partials of a dense sound live a few frames: room for eight points
// at birth, and an ended partial keeps exactly its points, so the set grows
// by what it holds.
constexpr int kInitialPoints = 8;

// Brings a phase in radians into [-pi, pi] by whole turns. High partials
// advance by thousands of turns, so the turns are counted at once rather
// than taken off one by one.
float WrapPhase(float phase)
{
    if (phase > kPi || phase < -kPi) {
        const double turns = std::ceil((double(phase) - double(kPi)) / double(kTwoPi));
        phase = float(double(phase) - turns * double(kTwoPi));
    }
    while (phase > kPi)
        phase -= kTwoPi;
    while (phase < -kPi)
        phase += kTwoPi;
    return phase;
}

// The first of the n >= 1 ascending values not below x (n when none), as
// std::lower_bound finds it, without a branch per step: the steps of a
// search among a frame's peaks cannot be foreseen.
size_t LowerBound(const float* values, size_t n, float x)
{
    const float* base = values;
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] < x ? base + half : base;
        n -= half;
    }
    return size_t(base - values) + (*base < x ? 1 : 0);
}

void AppendPoint(Ko_Par& partial, float time, float frequency, float amplitude, float phase)
{
    const float point[kValuesPerPoint] = {time, frequency, amplitude, phase};
    partial.AppendElem(point, kValuesPerPoint);
}

}

void PartialTrack::NotePoints()
{
    while (points < partial->PointCount())
        Note(partial->Row(points)[kParFrequency]);
}

void PredictNextPoints(const PartialTrack& track, float* out, int k)
{
    const int n = track.points;
    const int count = std::min(n, kMaxHistory);
    if (count == 0) {
        std::fill(out, out + k, 0.0f);
        return;
    }
    float history[kMaxHistory];
    for (int i = 0; i < count; ++i)
        history[i] = track.recentFrequencies[(n - count + i) % kMaxHistory];
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += history[i];
    const float mean = sum / float(count);
    if (n < kMeanBelowPoints) {
        std::fill(out, out + k, mean);
        return;
    }
    const int order = std::min(n - 1, kMaxOrder);
    float coefficients[kMaxOrder];
    if (LP_Analyze(history, count, coefficients, order, mean)) {
        LP_PredictN(history, count, coefficients, order, out, k, mean);
        if (std::all_of(out, out + k, [](float f) { return std::isfinite(f); }))
            return;
    }
    std::fill(out, out + k, history[count - 1]);
}

KoPartialTracker::KoPartialTracker(Ko_ParSet& output, unsigned hop, unsigned sampleRate)
    : mOutput(output), mHop(hop), mSampleRate(sampleRate)
{
}

void KoPartialTracker::Track(std::vector<MagPeak>& peaks, int frame, float time)
{
    ChooseTracks(peaks, frame, 0, BeginFrame(peaks));
    FinishFrame(peaks, frame, time);
}

size_t KoPartialTracker::BeginFrame(const std::vector<MagPeak>& peaks)
{
    mChoices.resize(mTracks.size());
    mPeakFrequencies.resize(peaks.size());
    for (size_t i = 0; i < peaks.size(); ++i)
        mPeakFrequencies[i] = peaks[i].frequency;
    return mTracks.size();
}

void KoPartialTracker::ChooseTracks(const std::vector<MagPeak>& peaks, int frame, size_t first, size_t end)
{
    if (peaks.empty()) {
        std::fill(mChoices.begin() + std::ptrdiff_t(first), mChoices.begin() + std::ptrdiff_t(end), Choice{});
        return;
    }
    // The tracks are predicted a block at a time: those with Burg
    // predictions four side by side (see KoLanePrediction.h), the others one
    // by one; each prediction is the same either way.
    constexpr size_t kBlock = 64;
    float predicted[kBlock];
    for (size_t blockStart = first; blockStart < end; blockStart += kBlock) {
        const size_t blockEnd = std::min(end, blockStart + kBlock);
        PredictBlock(frame, blockStart, blockEnd, predicted);
        for (size_t i = blockStart; i < blockEnd; ++i)
            mChoices[i] = ChoiceFor(peaks, predicted[i - blockStart]);
    }
}

void KoPartialTracker::PredictBlock(int frame, size_t first, size_t end, float* predicted) const
{
    // Tracks wait at most one frame, so they predict one or two frames ahead;
    // a caller that skips frames gets longer predictions.
    const PartialTrack* laneTracks[kPredictionLanes];
    int laneSteps[kPredictionLanes];
    size_t laneSlots[kPredictionLanes];
    int lanes = 0;
    auto predictLanes = [&] {
        float lastPoints[kPredictionLanes];
        PredictLastPoints(laneTracks, laneSteps, lanes, lastPoints);
        for (int lane = 0; lane < lanes; ++lane)
            predicted[laneSlots[lane]] = lastPoints[lane];
        lanes = 0;
    };
    float shortPredictions[kMostLaneSteps];
    std::vector<float> longPredictions;
    for (size_t i = first; i < end; ++i) {
        const PartialTrack& track = mTracks[i];
        const int steps = std::max(1, frame - track.lastFrame);
        if (KoPredictsInLanes(track, steps)) {
            laneTracks[lanes] = &track;
            laneSteps[lanes] = steps;
            laneSlots[lanes] = i - first;
            if (++lanes == kPredictionLanes)
                predictLanes();
            continue;
        }
        float* out = shortPredictions;
        if (steps > kMostLaneSteps) {
            longPredictions.resize(size_t(steps));
            out = longPredictions.data();
        }
        PredictNextPoints(track, out, steps);
        predicted[i - first] = out[steps - 1];
    }
    if (lanes > 0)
        predictLanes();
}

KoPartialTracker::Choice KoPartialTracker::ChoiceFor(const std::vector<MagPeak>& peaks, float predicted) const
{
    const size_t found = LowerBound(mPeakFrequencies.data(), mPeakFrequencies.size(), predicted);
    size_t candidate = found;
    if (found == peaks.size()) {
        candidate = found - 1;
    } else if (peaks[found].frequency != predicted && found > 0) {
        // Exactly halfway goes to the upper peak.
        if (predicted - peaks[found - 1].frequency < peaks[found].frequency - predicted)
            candidate = found - 1;
    }
    const float distance = std::fabs(predicted - peaks[candidate].frequency);
    if (distance < (kSemitone - 1.0f) * peaks[candidate].frequency)
        return Choice{int(candidate), distance};
    return Choice{};
}

void KoPartialTracker::FinishFrame(std::vector<MagPeak>& peaks, int frame, float time)
{
    Claim(peaks);

    size_t unclaimed = 0;
    for (auto peak = peaks.rbegin(); peak != peaks.rend(); ++peak) {
        if (peak->track) {
            PartialTrack& track = *peak->track;
            AppendPoint(*track.partial, time, peak->frequency, peak->amplitude, peak->phase);
            track.Note(peak->frequency);
            track.lastFrame = frame;
        } else {
            ++unclaimed;
        }
    }

    // Grow the list geometrically before the births, so that it does not
    // reallocate while claimed peaks still point into it.
    const size_t needed = mTracks.size() + unclaimed;
    if (needed > mTracks.capacity())
        mTracks.reserve(std::max(needed, 2 * mTracks.capacity()));
    for (auto peak = peaks.rbegin(); peak != peaks.rend(); ++peak) {
        if (peak->track)
            continue;
        auto partial = std::make_unique<Ko_Par>(kValuesPerPoint, kInitialPoints);
        AppendPoint(*partial, time, peak->frequency, peak->amplitude, peak->phase);
        PartialTrack track;
        track.partial = partial.get();
        track.firstFrame = frame;
        track.lastFrame = frame;
        track.Note(peak->frequency);
        mOutput.AppendElem(partial.release());
        mTracks.push_back(track);
    }

    EndTracks(frame);
}

// Settles the choices in a fixed order, newest track first: a track claims
// its peak unless another holds it at a distance no greater; of two tracks
// equally near a peak, the newer keeps it. A track that loses its peak gets
// no other in this frame.
void KoPartialTracker::Claim(std::vector<MagPeak>& peaks)
{
    for (size_t i = mChoices.size(); i-- > 0;) {
        const Choice& choice = mChoices[i];
        if (choice.peak < 0)
            continue;
        MagPeak& peak = peaks[size_t(choice.peak)];
        if (!peak.track || choice.distance < peak.distance) {
            peak.track = &mTracks[i];
            peak.distance = choice.distance;
        }
    }
}

void KoPartialTracker::EndTracks(int frame)
{
    const float hopTime = float(mHop) / float(mSampleRate);
    size_t kept = 0;
    for (size_t i = 0; i < mTracks.size(); ++i) {
        PartialTrack& track = mTracks[i];
        const int allowedGap = track.points <= 2 ? 0 : 1;
        if (frame - track.lastFrame <= allowedGap) {
            if (kept != i)
                mTracks[kept] = track;
            ++kept;
            continue;
        }
        Ko_Par& partial = *track.partial;
        // The end point lies one hop after the newest peak point; its phase
        // advances by four hops' worth at the partial's frequency.
        const float* newest = partial.Row(partial.PointCount() - 1);
        const float frequency = newest[kParFrequency];
        float phase = WrapPhase(newest[kParPhase] + kTwoPi * frequency * 4.0f * hopTime);
        const float time = float(double(track.lastFrame + 1) * double(mHop) / double(mSampleRate));
        AppendPoint(partial, time, frequency, 0.0f, phase);
        partial.SetStorage(partial.PointCount());
    }
    mTracks.resize(kept);
}
