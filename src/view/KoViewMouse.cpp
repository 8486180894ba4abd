// The partial view's mouse tools: the dispatch of presses, idle steps and
// releases by tool, the select tool's hit test and breakpoint drag, the data
// drags, scrubbing, the marker and the cursor. The region tools are in
// KoViewRegion.cpp. Main thread only.

#include "view/KoView.h"

#include "base/KoLog.h"
#include "model/Ko_ParSet.h"
#include "view/KoDataDrag.h"
#include "view/KoDrawingDrag.h"
#include "view/KoHitTest.h"
#include "view/KoPlaybackCursor.h"
#include "view/KoToolCursors.h"
#include "view/KoToolModel.h"
#include "view/KoViewDocument.h"

#include <wx/utils.h>

namespace {

// Tools whose press starts a drag.
bool StartsDrag(int tool)
{
    // Every tool whose identifier lies between the select tool and the frequency tool, inclusive,
    // starts a drag. A new tool numbered in that range therefore gets a drag too, and lands in
    // StartDrag's default case as a transform unless it has its own case.
    return (tool >= KoToolModel::kSelectTool && tool <= KoToolModel::kFreqSelectTool)
        || tool == KoToolModel::kMoveDisplayTool || KoIsDrawingTool(tool);
}

// These three tools draw a rubber band. ContinueDrag steps them through HandleDragSelection, and
// FinishDrag ends them through RectangleSelect.
bool IsRubberBandTool(int tool)
{
    return tool == KoToolModel::kTimeSelectTool || tool == KoToolModel::kRectSelectTool
        || tool == KoToolModel::kFreqSelectTool;
}

}

void KoView::OnMouse(wxMouseEvent& event)
{
    // ContinueDrag reads this recorded client position at the next idle step, so several motion
    // events between two idle events collapse into one drag step.
    mLastMouseX = event.GetX();
    mLastMouseY = event.GetY();
    // The scrub pitch follows each motion event at once while Alt is held, instead of waiting for
    // the idle step.
    if (event.Dragging() && mDragMode == KoToolModel::kScrubTool && event.AltDown())
        SetScrubPitch(event.GetY());
    // Leaving the window passes x = -1, which MoveBrushOutline takes as no outline, so the brush's
    // outline is erased when the mouse leaves.
    MoveBrushOutline(event.Leaving() ? -1 : event.GetX(), event.GetY());
    if (event.ButtonUp()) {
        // Only the button that started the drag ends it.
        if (mDragMode != 0 && event.GetButton() == mDragButton)
            FinishDrag(event.GetX(), event.GetY());
    } else if (event.ButtonDown() || event.ButtonDClick()) {
        // StartDrag ignores a press while a drag is in progress, so a second button or a
        // double-click does not restart the drag.
        StartDrag(event);
    }
    event.Skip();
}

void KoView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing the capture finishes the drag at the last recorded position, as if the mouse were
    // released there. This closes the drag's undo group and sets mDragMode back to 0.
    FinishDrag(mLastMouseX, mLastMouseY);
}

void KoView::StartDrag(const wxMouseEvent& event)
{
    // A second button or a double-click during a drag: the drag holds the
    // mouse already.
    if (mDragMode != 0 || mFinishingDrag)
        return;
    // mDragMode keeps this tool for the whole drag, so the steps and the release follow the tool
    // that was current at the press.
    const int tool = KoToolModel::CurrentTool;
    if (!StartsDrag(tool))
        return;
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    mMouseDownEvent = event;
    mDragButton = event.GetButton();
    // Anchor and drag positions are virtual pixels. For example, a press at client x 30 with a
    // scroll offset of 200 gives a virtual x of 230.
    mAnchorX = mDragX = event.GetX() + scrollX;
    mAnchorY = mDragY = event.GetY() + scrollY;
    mDragMode = tool;
    // Capturing the mouse makes motion and release outside the window still reach OnMouse.
    if (!HasCapture())
        CaptureMouse();

    switch (tool) {
    case KoToolModel::kSelectTool:
        ClickTestSelect(event, mAnchorX, mAnchorY, mScale.TimeOfVirtualX(mAnchorX), mScale.FreqOfVirtualY(mAnchorY));
        // ClickTestSelect sets mDataDrag only when it grabbed a breakpoint. Otherwise the press
        // only selects, and ContinueDrag does nothing for the select tool.
        if (mDataDrag && mParSet && mDocument)
            mDrag = std::make_unique<KoDataDrag>(*mDocument, *mParSet, KoGrabbedPoint{mHitPartial, mHitPoint});
        break;
    case KoToolModel::kTimeSelectTool:
        // The time tool's band spans the client height, so the vertical anchor is pinned to 0.
        mAnchorY = mDragY = 0;
        if (mDocument) {
            const float old = mDocument->GetMarkerTime();
            const float time = mScale.TimeOfVirtualX(mAnchorX);
            // The old marker time is recorded as the drawn one before the document moves the
            // marker. The mark is updated only when the time actually changed.
            mMarkerDrawnTime = old;
            mDocument->SetMarkerTime(time);
            if (time != old)
                ImmediateUpdateMarker();
        }
        RectangleSelect(event);
        break;
    case KoToolModel::kRectSelectTool:
        RectangleSelect(event);
        break;
    case KoToolModel::kFreqSelectTool:
        // The frequency tool's band spans the client width, so the horizontal anchor is pinned to
        // 0.
        mAnchorX = mDragX = 0;
        RectangleSelect(event);
        break;
    case KoToolModel::kLassoTool:
        mDataDrag = true;
        // Lasso points are kept relative to the anchor, so the first point is the origin.
        mLassoPoints.assign(1, wxPoint(0, 0));
        break;
    case KoToolModel::kScrubTool:
        HandleMoveWiper(event.GetX(), event.GetY());
        if (event.AltDown())
            SetScrubPitch(event.GetY());
        break;
    case KoToolModel::kMoveDisplayTool:
        break;
    case KoToolModel::kDrawTool:
    case KoToolModel::kReshapeTool:
    case KoToolModel::kBrushTool:
        StartDrawing(event);
        break;
    // mDataDrag is set even without a set or document. Idle steps then reach HandleDragData, which
    // changes nothing while mDrag is null.
    default:  // the transforms, 2204 to 2208; Alt makes the stretch ripple
        mDataDrag = true;
        if (mParSet && mDocument)
            mDrag = std::make_unique<KoDataDrag>(*mDocument, *mParSet, tool, event.AltDown());
        break;
    }
}

bool KoView::ContinueDrag()
{
    // mDataDrag is tested first because the grabbed breakpoint, the lasso, the drawing tools and
    // the transforms all set it. Only the other drags are dispatched by tool.
    if (mDataDrag)
        return HandleDragData(mLastMouseX, mLastMouseY);
    if (IsRubberBandTool(mDragMode))
        return HandleDragSelection(mLastMouseX, mLastMouseY, false);
    if (mDragMode == KoToolModel::kScrubTool)
        return HandleMoveWiper(mLastMouseX, mLastMouseY);
    if (mDragMode == KoToolModel::kMoveDisplayTool)
        return MoveDisplay(mLastMouseX, mLastMouseY);
    return false;
}

void KoView::FinishDrag(int x, int y)
{
    // mFinishingDrag stops a nested call, such as a capture-lost event arriving while the release
    // is being handled.
    if (mDragMode == 0 || mFinishingDrag)
        return;
    mFinishingDrag = true;
    // Finishing may run under a progress dialog, whose Cancel must get the
    // mouse.
    if (HasCapture())
        ReleaseMouse();
    if (IsRubberBandTool(mDragMode)) {
        // A made-up left-button release at the final position sends the rubber band through the
        // same path as a real release.
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.SetPosition(wxPoint(x, y));
        RectangleSelect(release);
    } else if (mDragMode == KoToolModel::kLassoTool) {
        FinishLasso();
    } else if (mDragMode == KoToolModel::kScrubTool) {
        if (KoPlaybackCursor* cursor = KoGetPlaybackCursor())
            cursor->SetScrubTime(-1);
    } else if (mDrag) {
        FinishDataDrag();
    } else if (mDrawing) {
        FinishDrawing();
    }
    // All drag state is cleared whatever the tool, so the next press starts fresh.
    mDrag.reset();
    mDrawing.reset();
    mDataDrag = false;
    mDragMode = 0;
    mHitPartial = mHitPoint = -1;
    mFinishingDrag = false;
    if (mDocument)
        mDocument->DoEnableDisableUI();
}

bool KoView::ClickTestSelect(const wxMouseEvent& event, int x, int y, float time, float freq)
{
    if (!mParSet)
        return false;
    KoHit hit;
    const KoHitStatus status = KoHitTest(*mParSet, mScale, time, freq, x, y, hit);
    if (status == KoHitStatus::kOutOfRange)
        KoLog("time slot out of time set range!");
    if (status != KoHitStatus::kTested)
        return false;
    bool grabbed = false;
    if (hit.onBreakpoint) {
        const Ko_Par& partial = *mParSet->Partial(hit.partial);
        const float* point = partial.Row(hit.point);
        // Phase and noise are read only when the partial's rows are wide enough; otherwise 0 is
        // logged.
        const int32_t width = partial.dataTypeCount;
        KoLog("Point Hit: Time %f  Freq %f  Amp %f  Phase %f  Noise %f  Partial# %d", point[kParTime],
              point[kParFrequency], point[kParAmplitude], width > kParPhase ? point[kParPhase] : 0.0f,
              width > kParNoise ? point[kParNoise] : 0.0f, hit.partial);
        // A breakpoint is grabbed only when breakpoints are shown at this scale. A hit on a line
        // otherwise just selects.
        if (hit.pointsShown) {
            mHitPartial = hit.partial;
            mHitPoint = hit.point;
            mDataDrag = true;
            grabbed = true;
        }
    }
    const KoDataBox changed = KoApplyClickSelection(*mParSet, hit.partial, grabbed, event.ShiftDown());
    // Update paints the changed selection at once, as a paint flagged as not needing an erase.
    mNoErasePaint = true;
    RefreshData(changed);
    Update();
    // The result reports whether a partial was hit, whether or not a breakpoint was grabbed.
    return hit.partial >= 0;
}

KoScrollStep KoView::CheckAutoScroll(int x, int y, int scrollX, int scrollY) const
{
    const wxSize client = GetClientSize();
    return KoAutoScroll(x, y, scrollX, scrollY, client.x, client.y, mScale.VirtualWidth(), mScale.VirtualHeight());
}

bool KoView::HandleDragData(int x, int y)
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const KoScrollStep scroll = CheckAutoScroll(x, y, scrollX, scrollY);
    const int vx = x + scrollX, vy = y + scrollY;
    // When the mouse has not moved and there is nothing to auto-scroll, the step is skipped, so
    // idle events cost nothing.
    if (vx == mDragX && vy == mDragY && !scroll.Any())
        return false;
    if (mDragMode == KoToolModel::kLassoTool)
        return HandleDragLasso(x, y, scroll);
    if (mDrawing)
        return HandleDragDrawing(vx, vy, scroll);

    bool scrolled = false;
    if (mDrag && mParSet) {
        // The move is the delta from the last handled virtual position to the current one.
        if (mDrag->Step(KoMakeDragMove(mScale, mDragX, mDragY, vx, vy))) {
            if (mHitPoint >= 0)
                mHitPoint = mDrag->Point();
            if (scroll.Any()) {
                // The view draws itself: the picture moves at the next paint.
                DoScroll(scroll.dx, scroll.dy, true, true);
                mNoErasePaint = false;
                mMarksScrolled = false;
                wxWindow::Refresh(false);
                scrolled = true;
            }
            // When the drag may have moved partials anywhere, the whole layer is invalidated and
            // repainted. Otherwise only the changed box is redrawn.
            if (mDrag->ChangedAll()) {
                mLayer.PartialsMovedAnywhere(*mParSet);
                Refresh(false);
            }
            else
                RefreshData(mDrag->ChangedBox(), &mDrag->ChangedPartials());
        }
    }
    // The position is recorded even when the step changed nothing, so the next delta starts from
    // here.
    mDragX = vx;
    mDragY = vy;
    return scrolled;
}

void KoView::FinishDataDrag()
{
    // Stepped is read before Finish. The time limits follow only a drag that changed something.
    const bool stepped = mDrag->Stepped();
    mDrag->Finish();
    if (stepped)
        UpdateTimeLimits();
}

bool KoView::HandleMoveWiper(int x, int y)
{
    KoPlaybackCursor* cursor = KoGetPlaybackCursor();
    if (!cursor || !IsPlayingThisSet())
        return false;
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const KoScrollStep scroll = CheckAutoScroll(x, y, scrollX, scrollY);
    if (scroll.Any()) {
        DoScroll(scroll.dx, scroll.dy, true, false);
        // The offset is read again after scrolling, so the scrub time uses the new offset.
        GetViewScroll(&scrollX, &scrollY);
    }
    cursor->SetScrubTime(KoScrubTime(mScale.TimeOfVirtualX(x + scrollX), mScale.mMinTime, mScale.mMaxTime));
    return scroll.Any();
}

void KoView::SetScrubPitch(int y)
{
    if (KoPlaybackCursor* cursor = KoGetPlaybackCursor())
        cursor->SetPitchFactor(KoScrubPitch(y, GetClientSize().y));
}

bool KoView::MoveDisplay(int x, int y)
{
    // The canvas point pressed on stays under the mouse.
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    // The scroll moves by anchor minus the current virtual position. For example, with anchor 500,
    // mouse at 100 and scroll 350 (virtual 450), the delta is 50. The scroll becomes 400, which
    // puts 500 back under the mouse.
    DoScroll(mAnchorX - x - scrollX, mAnchorY - y - scrollY, true, false);
    return false;
}

void KoView::ClickZeroMarker()
{
    if (mClickZeroMarkerHook)
        mClickZeroMarkerHook();
    // The hook runs before the tool check, so it runs for every tool.
    if (KoToolModel::CurrentTool != KoToolModel::kTimeSelectTool || !mDocument)
        return;
    const float old = mDocument->GetMarkerTime();
    mMarkerDrawnTime = old;
    mDocument->SetMarkerTime(0);
    if (old != 0)
        ImmediateUpdateMarker();
}

void KoView::AdjustCursor()
{
    const int tool = KoToolModel::CurrentTool;
    if (tool == mCursorTool)
        return;
    mCursorTool = tool;
    SetCursor(KoToolCursor(tool));
    // The brush shows where it would paint as soon as it is chosen, not
    // only once the mouse moves; another tool takes the outline away.
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    // A mouse outside the client area passes -1, which hides the outline.
    const bool over = GetClientRect().Contains(mouse);
    MoveBrushOutline(over ? mouse.x : -1, mouse.y);
}
