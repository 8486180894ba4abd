#include "KoFakeViewDocument.h"

#include <algorithm>

KoFakeViewDocument::KoFakeViewDocument(Ko_ParSet& set) : mSet(set), mUndo(std::make_unique<KoUndoManager>(nullptr))
{
}

Ko_ParSet* KoFakeViewDocument::CheckSelectionAll(bool& all)
{
    if (mSet.PartialCount() == 0)
        return nullptr;
    if (mSet.hasSelection) {
        all = false;
        return &mSet;
    }
    return all ? &mSet : nullptr;
}

void KoFakeViewDocument::UpdateIndex(bool selectionBounds)
{
    if (selectionBounds) {
        float lo = mSet.maxTime, hi = mSet.minTime;
        for (int32_t i = 0; i < mSet.PartialCount(); ++i) {
            float t0 = lo, t1 = hi;
            mSet.Partial(i)->GetSelectionMinMaxTime(&t0, &t1);
            lo = std::min(lo, t0);
            hi = std::max(hi, t1);
        }
        mSet.selMinTime = lo;
        mSet.selMaxTime = hi;
    }
    mSet.UpdateTimeSet();
    if (onTimeLimits)
        onTimeLimits();
}

bool KoFakeViewDocument::DoTranspose(float factor, bool all)
{
    if (!CheckSelectionAll(all))
        return false;
    smLocker locker(mSet.accessLock);
    for (int32_t i = 0; i < mSet.PartialCount(); ++i) {
        Ko_Par& partial = *mSet.Partial(i);
        if (all)
            partial.FrequencyScale(factor);
        else if (partial.HasSelection())
            partial.FrequencyScaleSelected(factor, 0);
    }
    return true;
}

bool KoFakeViewDocument::DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all)
{
    if (!CheckSelectionAll(all))
        return false;
    {
        smLocker locker(mSet.accessLock);
        for (int32_t i = 0; i < mSet.PartialCount(); ++i) {
            Ko_Par& partial = *mSet.Partial(i);
            if (!all && !partial.HasSelection())
                continue;
            // A time shift moves whole partials; a frequency shift only the
            // selected breakpoints.
            if (seconds != 0)
                partial.TimeShift(seconds);
            if (hertz != 0) {
                if (all)
                    partial.FrequencyShift(hertz);
                else
                    partial.FrequencyShiftSelected(hertz);
            }
        }
    }
    if (updateIndex)
        UpdateIndex(!all);
    return true;
}

bool KoFakeViewDocument::DoScaleTime(float factor, bool updateIndex, bool ripple, bool all)
{
    if (!CheckSelectionAll(all))
        return false;
    if (factor != 1) {
        smLocker locker(mSet.accessLock);
        float origin = 0, oldEnd = 0;
        if (ripple) {
            origin = all ? 0 : mSet.selMinTime;
            oldEnd = all ? mSet.minTime : mSet.selMaxTime;
        }
        float newEnd = factor * (oldEnd - origin) + origin;
        for (int32_t i = 0; i < mSet.PartialCount(); ++i) {
            Ko_Par& partial = *mSet.Partial(i);
            if (all) {
                partial.TimeScale(factor);
            } else if (partial.HasSelection()) {
                partial.TimeScaleSelected(factor, ripple, origin);
                float first = 0, last = 0;
                partial.GetSelectionMinMaxTime(&first, &last);
                newEnd = std::max(newEnd, last);
            } else if (ripple && oldEnd < partial.startTime) {
                partial.TimeShift(newEnd - oldEnd);
            }
        }
        if (!all && ripple)
            mSet.selMaxTime = newEnd;
    }
    if (updateIndex)
        UpdateIndex(false);
    return true;
}

void KoFakeViewDocument::RecordEditUndo(bool all)
{
    mUndo->StartRecord();
    if (all) {
        mUndo->DoRecordEditAll(mSet, KoUndoManager::kUndoList);
        return;
    }
    mUndo->DoRecordDataSelection(mSet, KoUndoManager::kUndoList);
    mUndo->DoRecordEditSelection(mSet, KoUndoManager::kUndoList);
}

void KoFakeViewDocument::RecordEditRedo(bool all)
{
    if (all) {
        mUndo->DoRecordEditAll(mSet, KoUndoManager::kRedoList);
    } else {
        mUndo->DoRecordEditSelection(mSet, KoUndoManager::kRedoList);
        mUndo->DoRecordDataSelection(mSet, KoUndoManager::kRedoList);
    }
    mUndo->StopRecord();
}
