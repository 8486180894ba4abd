/*
 * Carries a mouse drag over partial data from the press to the release. KoMakeDragMove turns two
 * virtual pixel positions into deltas and positions in seconds and hertz. The view calls Step once
 * per idle step, then Finish at the release or Abandon when the set goes away. The first Step
 * opens the undo record. Selection drags go through the document's transforms, while a breakpoint
 * drag edits one row under the set's lock. Each step leaves in mChanged the union of the affected
 * area before and after it.
 */
#include "view/KoDataDrag.h"

#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"
#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"
#include "view/KoDragLogic.h"
#include "view/KoToolModel.h"
#include "view/KoViewDocument.h"
#include "view/KoViewScale.h"

#include <algorithm>

KoDragMove KoMakeDragMove(const KoViewScale& scale, int fromX, int fromY, int toX, int toY)
{
    KoDragMove move;
    // Dragging 10 px up at 0.5 px/Hz gives a df of 20 Hz, because fromY - toY is positive going
    // up.
    move.dt = float(toX - fromX) / scale.mPixelsPerSecond;
    move.df = float(fromY - toY) / scale.mPixelsPerHz;  // upwards is higher
    move.previousTime = scale.TimeOfVirtualX(fromX);
    move.time = scale.TimeOfVirtualX(toX);
    move.previousFreq = scale.FreqOfVirtualY(fromY);
    move.freq = scale.FreqOfVirtualY(toY);
    // Half a pixel in seconds: KoStretchFactor's minimum distance from the selection's start.
    move.halfPixel = 0.5f / scale.mPixelsPerSecond;
    return move;
}

KoDataDrag::KoDataDrag(KoViewDocument& document, Ko_ParSet& set, int tool, bool ripple)
    : mDocument(document), mSet(set), mTool(tool), mRipple(ripple && tool == KoToolModel::kTimeStretchTool)
{
    // The selected partials are fixed at the press, and their box is taken now so that the first
    // step's changed box covers where they started.
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        if (set.Partial(i)->HasSelection())
            mPartials.push_back(uint32_t(i));
    }
    mBox = BoxOfPartials();
}

KoDataDrag::KoDataDrag(KoViewDocument& document, Ko_ParSet& set, const KoGrabbedPoint& grabbed)
    : mDocument(document), mSet(set), mTool(KoToolModel::kSelectTool), mBreakpoint(true), mPoint(grabbed.point)
{
    // An out-of-range grab leaves mPartials empty, so every Step returns false and no undo record
    // is opened.
    if (grabbed.partial >= 0 && grabbed.partial < set.PartialCount() && grabbed.point >= 0
        && grabbed.point < set.Partial(grabbed.partial)->PointCount())
        mPartials.push_back(uint32_t(grabbed.partial));
}

KoDataBox KoDataDrag::BoxOfPartials() const
{
    KoDataBox box;
    for (const uint32_t i : mPartials)
        box.Add(*mSet.Partial(int32_t(i)));
    return box;
}

// The dragged breakpoint and its neighbours: the segments that move with it.
KoDataBox KoDataDrag::BoxAroundPoint() const
{
    KoDataBox box;
    const Ko_Par& partial = *mSet.Partial(int32_t(mPartials.front()));
    // The neighbours are clamped to the partial's ends: point 0 of a five-point partial covers
    // rows 0 and 1.
    const int32_t first = std::max(mPoint - 1, 0);
    const int32_t last = std::min(mPoint + 1, partial.PointCount() - 1);
    for (int32_t k = first; k <= last; ++k)
        box.AddPoint(partial.Row(k)[kParTime], partial.Row(k)[kParFrequency]);
    return box;
}

void KoDataDrag::Open()
{
    // Set before the undo checks, so Finish still calls DoFinishDrag when there is no undo
    // manager.
    mOpened = true;
    KoUndoManager* undo = mDocument.UndoManager();
    if (mBreakpoint) {
        if (!undo)
            return;
        // The selection and the one partial are recorded as they were before any change; Finish
        // records their state after it on the redo side.
        undo->StartRecord();
        undo->DoRecordDataSelection(mSet, KoUndoManager::kUndoList);
        undo->DoRecordEditPartial(mSet, int32_t(mPartials.front()), KoUndoManager::kUndoList);
        return;
    }
    mDocument.RecordEditUndo(false);
}

// The document records the selected partials; a rippling stretch also moves
// every unselected partial that starts after the selection's current end,
// which a shrinking step moves earlier: each partial is recorded as it was
// before the first step that moves it.
void KoDataDrag::RecordRippledPartials()
{
    KoUndoManager* undo = mDocument.UndoManager();
    if (!mRipple || !undo)
        return;
    // The rippled list is recomputed at each step. The find skips partials already recorded, so
    // each is recorded once, as it was before it first moved.
    for (const int32_t i : KoEdit::RippledPartials(mSet)) {
        if (std::find(mRippledPartials.begin(), mRippledPartials.end(), i) != mRippledPartials.end())
            continue;
        mRippledPartials.push_back(i);
        undo->DoRecordEditPartial(mSet, i, KoUndoManager::kUndoList);
    }
}

bool KoDataDrag::Step(const KoDragMove& move)
{
    // Cleared first, so a step that changes nothing reports an empty box.
    mChanged = KoDataBox();
    if (mPartials.empty())
        return false;
    // Opening on the first step means a click without motion records no undo.
    if (!mOpened)
        Open();
    return mBreakpoint ? StepBreakpoint(move) : StepSelection(move);
}

bool KoDataDrag::StepSelection(const KoDragMove& move)
{
    bool changed = false;
    switch (mTool) {
    case KoToolModel::kFreqShiftTool:
        changed = mDocument.DoShiftFreq(move.df, false);
        break;
    case KoToolModel::kTransposeTool: {
        const float ratio = KoTransposeRatio(move.previousFreq, move.freq);
        changed = ratio > 0 && mDocument.DoTranspose(ratio, false);
        break;
    }
    case KoToolModel::kMoveTool:
        // ClampTimeShift shortens the time move to stay within the limits, so the move stops there
        // instead of being skipped.
        changed = mDocument.DoShiftTimeFreq(KoEdit::ClampTimeShift(mSet, move.dt, false), move.df, false, false);
        break;
    case KoToolModel::kTimeOffsetTool:
        changed = mDocument.DoShiftTime(KoEdit::ClampTimeShift(mSet, move.dt, false), false, false);
        break;
    case KoToolModel::kTimeStretchTool: {
        // A refused factor (time order, the limits) holds the drag at the
        // last factor that was allowed.
        const float factor = KoStretchFactor(move.previousTime, move.time, mSet.selMinTime, move.halfPixel);
        // An empty refusal means the factor is allowed. Rippled partials are recorded before
        // scaling so their undo state comes from before the move.
        if (factor > 0 && KoEdit::ScaleTimeRefusal(mSet, factor, mRipple, false).empty()) {
            RecordRippledPartials();
            changed = mDocument.DoScaleTime(factor, false, mRipple, false);
        }
        break;
    }
    default:
        break;
    }
    // The changed box is the partials' box before this step joined with their box after it; mBox
    // keeps the after box for the next step.
    if (changed) {
        const KoDataBox after = BoxOfPartials();
        mChanged = mBox;
        mChanged.Add(after);
        mBox = after;
    }
    return changed;
}

bool KoDataDrag::StepBreakpoint(const KoDragMove& move)
{
    const int32_t index = int32_t(mPartials.front());
    // The set may have fewer partials than at the press.
    if (index >= mSet.PartialCount())
        return false;
    Ko_Par& partial = *mSet.Partial(index);
    // The lock is held through the edit and the re-sort, so the times are never seen out of order.
    smLocker locker(mSet.accessLock);
    if (mPoint < 0 || mPoint >= partial.PointCount())
        return false;
    mChanged = BoxAroundPoint();
    float* row = partial.Row(mPoint);
    // Time is clamped to [0, kKoMaxEditTime] and frequency to plus or minus kKoMaxFrequency, so
    // the step is held at the limits.
    row[kParTime] = std::clamp(row[kParTime] + move.dt, 0.0f, KoEdit::kKoMaxEditTime);
    row[kParFrequency] = std::clamp(row[kParFrequency] + move.df, -KoEdit::kKoMaxFrequency, KoEdit::kKoMaxFrequency);
    // The new index is kept so that the next step moves the same breakpoint.
    mPoint = KoResortPoint(partial, mPoint);
    partial.UpdateStats();
    // Joined with the box taken before the edit, this covers the segments at both the old place
    // and the new one.
    mChanged.Add(BoxAroundPoint());
    return true;
}

void KoDataDrag::Finish()
{
    if (!mOpened)
        return;
    KoUndoManager* undo = mDocument.UndoManager();
    // The steps left the time index and the selection's bounds behind.
    mDocument.DoFinishDrag();
    if (mBreakpoint) {
        if (!undo)
            return;
        const int32_t index = int32_t(mPartials.front());
        // If the partial is gone, only the selection is recorded for redo.
        if (index < mSet.PartialCount())
            undo->DoRecordEditPartial(mSet, index, KoUndoManager::kRedoList);
        undo->DoRecordDataSelection(mSet, KoUndoManager::kRedoList);
        undo->StopRecord();
        return;
    }
    if (undo) {
        // The rippled partials' states after the drag are recorded for redo, matching their undo
        // records.
        for (const int32_t i : mRippledPartials)
            undo->DoRecordEditPartial(mSet, i, KoUndoManager::kRedoList);
    }
    mDocument.RecordEditRedo(false);
}

void KoDataDrag::Abandon()
{
    if (!mOpened)
        return;
    // Closes the record without recording redo state. Clearing mOpened makes a later Finish or
    // Abandon do nothing.
    if (KoUndoManager* undo = mDocument.UndoManager())
        undo->StopRecord();
    mOpened = false;
}
