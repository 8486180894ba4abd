/*
 * Carries out the drawing gestures on a partial set and records each one as a single undo group
 * through KoGestureRecording. A tool opens the recording lazily. Touch captures an edited
 * partial's prior state once, Appended notes a newly added partial, and Close writes the inverse
 * steps to the undo list and the forward steps to the redo list. KoDrawStroke holds drawn points
 * until it has enough to build its partial, then appends it. After that, KoIndexLastPartial keeps
 * the time index and set bounds current after every extension. KoReshape and KoAmplitudeBrush
 * change breakpoint rows of existing partials in place, after touching them.
 */
#include "model/KoDrawEdits.h"

#include "model/KoPhase.h"
#include "model/KoUndoManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int64_t kMaxTimeSlots = int64_t(1) << 24;  // as Ko_ParSet::UpdateTimeSet

// The slot arithmetic of Ko_ParSet::UpdateTimeSet, so that the index built
// here equals a rebuild.
int64_t TimeSlotOf(double scaledTime)
{
    // Zero, negative and NaN times all go to slot 0, since NaN fails the comparison.
    if (!(scaledTime > 0))
        return 0;
    // Times at or past the cap land on the cap itself. Other times truncate, so 3.7 slots gives
    // slot 3.
    return scaledTime >= double(kMaxTimeSlots) ? kMaxTimeSlots : int64_t(scaledTime);
}

}

void KoGestureRecording::Open()
{
    // Repeated opens do nothing, so each tool can call Open before every change.
    if (mOpen)
        return;
    // The flag is set even without an undo manager, so Close and Abandon still see an open
    // gesture.
    mOpen = true;
    if (!mUndo)
        return;
    mUndo->StartRecord();
    // The selection is captured first, before any tool clears or changes it. Undo replays this
    // entry last, so it restores the starting selection.
    mUndo->DoRecordDataSelection(mSet, KoUndoManager::kUndoList);
}

void KoGestureRecording::Touch(int32_t partial)
{
    Open();
    // mTouched stays sorted and unique. With {2, 5}, Touch(3) inserts between them and Touch(5)
    // returns here, so each partial's prior state is recorded once per gesture.
    const auto at = std::lower_bound(mTouched.begin(), mTouched.end(), partial);
    if (at != mTouched.end() && *at == partial)
        return;
    mTouched.insert(at, partial);
    if (mUndo)
        mUndo->DoRecordEditPartial(mSet, partial, KoUndoManager::kUndoList);
}

void KoGestureRecording::Appended(int32_t partial)
{
    Open();
    // Recording waits for Close, where the redo insertion needs the partial's final contents.
    mAppended.push_back(partial);
}

void KoGestureRecording::Close()
{
    if (!mOpen)
        return;
    mOpen = false;
    if (!mUndo)
        return;
    // Undo replays its list backwards: the appended partials go first, then
    // the edited ones and the selection come back.
    for (const int32_t i : mAppended)
        mUndo->DoRecordRemovePartial(mSet, i, KoUndoManager::kUndoList);
    // The redo list replays forwards. The appended partials return first, then the touched
    // partials take their final state, and then the final selection is set.
    for (const int32_t i : mAppended)
        mUndo->DoRecordInsertPartial(mSet, i, KoUndoManager::kRedoList);
    if (!mTouched.empty())
        mUndo->DoRecordEditPartials(mSet, mTouched, KoUndoManager::kRedoList);
    mUndo->DoRecordDataSelection(mSet, KoUndoManager::kRedoList);
    mUndo->StopRecord();
}

void KoGestureRecording::Abandon()
{
    if (!mOpen)
        return;
    // Unlike Close, this records no removals, final states or selection. The group keeps only what
    // was captured so far.
    mOpen = false;
    if (mUndo)
        mUndo->StopRecord();
}

void KoIndexLastPartial(Ko_ParSet& set, int32_t i)
{
    const Ko_Par& partial = *set.Partial(i);
    // The added 1 makes e an exclusive slot past the end. At 100 slots per second, a partial from
    // 0.5 s to 0.52 s gives s = 50 and e = TimeSlotOf(53) = 53, so it covers slots 50, 51 and 52.
    const int64_t s = TimeSlotOf(partial.startTime * set.timeSlotsPerSecond);
    const int64_t e = TimeSlotOf(1.0 + double(partial.endTime * set.timeSlotsPerSecond));
    if (e > int64_t(set.timeSet.size()))
        set.timeSet.resize(size_t(e));
    for (int64_t k = s; k < e; ++k) {
        std::vector<uint32_t>& slot = set.timeSet[size_t(k)];
        // Partial i is the set's last, so it can only be a slot's back entry. This check keeps
        // repeated calls from adding it twice as the stroke grows, and keeps each slot ascending.
        if (slot.empty() || slot.back() != uint32_t(i))
            slot.push_back(uint32_t(i));
    }
    const float span = partial.UpdateMinTimeSpan(true);
    // A span of 0 or less leaves the minimum alone, and a minimum of 0 or less counts as unset.
    if (span > 0 && (set.minTimeSpan <= 0 || span < set.minTimeSpan))
        set.minTimeSpan = span;
    // When this is the only partial, its bounds replace whatever the empty set held instead of
    // being merged with them.
    if (set.PartialCount() == 1) {
        set.minTime = partial.startTime;
        set.maxTime = partial.endTime;
    } else {
        set.minTime = std::min(set.minTime, partial.startTime);
        set.maxTime = std::max(set.maxTime, partial.endTime);
    }
}

// The level becomes a linear amplitude: -6 dB gives about 0.501.
KoDrawStroke::KoDrawStroke(Ko_ParSet& set, KoUndoManager* undo, float levelDb)
    : mSet(set), mRecording(set, undo), mAmplitude(std::pow(10.0f, levelDb / 20.0f))
{
    // New partials take the width of the set's, so phases and noise stay
    // when there are any; an empty set gets phases.
    mWidth = set.PartialCount() > 0 ? set.Partial(0)->dataTypeCount : 4;
}

int32_t KoDrawStroke::PointCount() const
{
    return mPartial >= 0 ? mSet.Partial(mPartial)->PointCount() : 0;
}

void KoDrawStroke::AppendPoint(Ko_Par& partial, const KoDrawnPoint& point)
{
    const int32_t n = partial.PointCount();
    if (n > 0) {
        const float* last = partial.Row(n - 1);
        const double meanFreq = 0.5 * (double(last[kParFrequency]) + double(point.freq));
        // The phase advances by 2π times the mean of the two frequencies times the time step. From
        // 100 Hz to 200 Hz over 0.01 s it moves 3π before KoWrapPhase. The stroke's first point
        // takes mPhase's initial 0.
        mPhase = KoWrapPhase(double(mPhase) + kKoTwoPi * meanFreq * (double(point.time) - double(last[kParTime])));
    }
    float row[5] = {point.time, point.freq, mAmplitude, mPhase, 0};
    partial.AppendElem(row, mWidth);
}

bool KoDrawStroke::Extend(const std::vector<KoDrawnPoint>& points)
{
    std::vector<KoDrawnPoint> accepted;
    // New points must come after the last pending point, or after the partial's last point once it
    // exists, so times stay strictly increasing across calls.
    float last = mPending.empty() ? -INFINITY : mPending.back().time;
    if (mPartial >= 0) {
        const Ko_Par& partial = *mSet.Partial(mPartial);
        last = partial.Time(partial.PointCount() - 1);
    }
    for (const KoDrawnPoint& point : points) {
        // NaN times fail this comparison. Points with negative or non-finite frequency are
        // dropped.
        if (point.time > last && std::isfinite(point.freq) && point.freq >= 0) {
            accepted.push_back(point);
            last = point.time;
        }
    }
    if (accepted.empty())
        return false;
    if (mPartial < 0) {
        mPending.insert(mPending.end(), accepted.begin(), accepted.end());
        // A single point cannot form a partial, so it waits in mPending and nothing is recorded
        // yet.
        if (mPending.size() < 2)
            return false;
        accepted.swap(mPending);
        mPending.clear();
        auto partial = std::make_unique<Ko_Par>(mWidth, int32_t(accepted.size()));
        for (const KoDrawnPoint& point : accepted)
            AppendPoint(*partial, point);
        partial->UpdateStats();
        partial->selection.insert_range(0, uint32_t(partial->PointCount()));
        // The group opens before the lock and before other selections are cleared, so the recorded
        // selection is the one the drawing started from.
        mRecording.Open();
        smLocker locker(mSet.accessLock);
        for (int32_t i = 0; i < mSet.PartialCount(); ++i)
            mSet.Partial(i)->selection.clear();
        mPartial = mSet.AppendElem(partial.release());
        mRecording.Appended(mPartial);
        KoIndexLastPartial(mSet, mPartial);
        mSet.hasSelection = true;
        mSet.selMinTime = mSet.Partial(mPartial)->startTime;
        mSet.selMaxTime = mSet.Partial(mPartial)->endTime;
        return true;
    }
    smLocker locker(mSet.accessLock);
    Ko_Par& partial = *mSet.Partial(mPartial);
    for (const KoDrawnPoint& point : accepted)
        AppendPoint(partial, point);
    partial.UpdateStats();
    // Clearing and then reselecting keeps the selection covering every point, including the new
    // ones.
    partial.selection.clear();
    partial.selection.insert_range(0, uint32_t(partial.PointCount()));
    // This is called again to cover the grown end; slots already holding the partial are not
    // duplicated.
    KoIndexLastPartial(mSet, mPartial);
    mSet.selMinTime = partial.startTime;
    mSet.selMaxTime = partial.endTime;
    return true;
}

void KoDrawStroke::Finish()
{
    mRecording.Close();
}

KoReshape::KoReshape(Ko_ParSet& set, KoUndoManager* undo, int32_t partial,
                     std::vector<std::pair<int32_t, float>> weights)
    : mSet(set), mRecording(set, undo), mPartial(partial), mWeights(std::move(weights))
{
    const bool valid = partial >= 0 && partial < set.PartialCount();
    const int32_t count = valid ? set.Partial(partial)->PointCount() : 0;
    // Weights that point outside the partial, or that are 0, negative or NaN, are dropped. An
    // invalid partial index gives a count of 0, which drops them all, so MoveBy then always
    // returns false.
    mWeights.erase(std::remove_if(mWeights.begin(), mWeights.end(),
                                  [count](const std::pair<int32_t, float>& w) {
                                      return w.first < 0 || w.first >= count || !(w.second > 0);
                                  }),
                   mWeights.end());
    // Moves are absolute from these starting frequencies, not cumulative. MoveBy(10) then
    // MoveBy(15) leaves each point at start + 15 × weight.
    for (const auto& [point, weight] : mWeights)
        mStart.push_back(set.Partial(partial)->Row(point)[kParFrequency]);
}

bool KoReshape::MoveBy(float hertz)
{
    if (mWeights.empty() || !std::isfinite(hertz))
        return false;
    mRecording.Touch(mPartial);
    smLocker locker(mSet.accessLock);
    Ko_Par& partial = *mSet.Partial(mPartial);
    for (size_t k = 0; k < mWeights.size(); ++k)
        partial.Row(mWeights[k].first)[kParFrequency] = std::max(0.0f, mStart[k] + hertz * mWeights[k].second);
    partial.UpdateFrequency();
    return true;
}

KoAmplitudeBrush::KoAmplitudeBrush(Ko_ParSet& set, KoUndoManager* undo, float stepDb)
    : mSet(set), mRecording(set, undo), mFactor(std::pow(10.0f, stepDb / 20.0f))
{
}

bool KoAmplitudeBrush::Apply(const std::vector<KoPointRef>& points)
{
    // A 0 dB step gives a factor of 1 and would change nothing, so the call returns before any
    // group opens.
    if (points.empty() || !std::isfinite(mFactor) || mFactor == 1)
        return false;
    // Every partial is touched before any row changes, since the points may span several partials.
    // A partial whose point index is out of range is still recorded.
    for (const KoPointRef& ref : points)
        mRecording.Touch(ref.partial);
    smLocker locker(mSet.accessLock);
    for (const KoPointRef& ref : points) {
        Ko_Par& partial = *mSet.Partial(ref.partial);
        if (ref.point >= 0 && ref.point < partial.PointCount())
            partial.Row(ref.point)[kParAmplitude] *= mFactor;
    }
    return true;
}
