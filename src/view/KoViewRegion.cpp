// The partial view's region selection: the rubber band of the time,
// rectangle and frequency tools, the lasso, and applying a region to the
// selection. Main thread only.

#include "view/KoView.h"

#include "base/KoLog.h"
#include "model/KoSelectionProgress.h"
#include "model/Ko_ParSet.h"
#include "view/KoToolModel.h"
#include "view/KoViewDocument.h"

#include <algorithm>
#include <limits>

namespace {

// Opens the axis a single-axis tool ignores: a time-tool band selects every frequency, and a
// frequency-tool band selects every time.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Pixels the lasso line reaches beyond its points (it is 2 pixels wide).
constexpr int kLassoReach = 2;

// Converts an edge-based pixel rectangle to wxRect's origin-plus-size form, taking the size from
// the rectangle's own Width and Height.
wxRect ToWxRect(const KoPixelRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

}

// Builds the band between the anchor and (x, y) for the current drag mode, bounded by the client
// size. The anchor is passed by non-const reference, so KoBandRect can change mAnchorX and
// mAnchorY when callers pass them.
wxRect KoView::ComputeSelectionRect(int x, int y, int& anchorX, int& anchorY) const
{
    const wxSize client = GetClientSize();
    return ToWxRect(KoBandRect(mDragMode, x, y, anchorX, anchorY, client.x, client.y));
}

// Moves the rubber band to the pointer at client (x, y), scrolling first when a scroll step is
// due; final erases the band instead. Positions are stored in virtual pixels, so the band stays
// fixed to the canvas while the view scrolls. Returns whether it scrolled.
bool KoView::HandleDragSelection(int x, int y, bool final)
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const KoScrollStep scroll = CheckAutoScroll(x, y, scrollX, scrollY);
    const int vx = x + scrollX, vy = y + scrollY;
    // There is nothing to repaint when the pointer has not moved, no scroll is due and the drag is
    // not ending.
    if (vx == mDragX && vy == mDragY && !scroll.Any() && !final)
        return false;
    bool scrolled = false;
    // The final call never scrolls, so the band is erased where it is shown.
    if (!final && scroll.Any()) {
        DoScroll(scroll.dx, scroll.dy, true, false);
        scrolled = true;
    }
    wxRect before = mSelectionRect;
    // An empty stored band is rebuilt from the last drag position, so its old pixels are still
    // refreshed.
    if (before.IsEmpty())
        before = ComputeSelectionRect(mDragX, mDragY, mAnchorX, mAnchorY);
    wxRect after = final ? wxRect() : ComputeSelectionRect(vx, vy, mAnchorX, mAnchorY);
    mSelectionRect = after;
    // Only where the band changed is the picture shown again.
    MakeSelectionRectUnscrolled(before);
    // Both rectangles are put in client pixels before the XOR, which keeps only pixels covered by
    // exactly one band. For example, a band growing from 10 to 15 pixels wide refreshes only the
    // added 5-pixel strip.
    MakeSelectionRectUnscrolled(after);
    wxRegion changed(before);
    changed.Xor(after);
    for (wxRegionIterator it(changed); it; ++it)
        RefreshMarks(it.GetRect());
    // Stored in virtual pixels, which is what the early return above compares against.
    mDragX = vx;
    mDragY = vy;
    return scrolled;
}

void KoView::RectangleSelect(const wxMouseEvent& event)
{
    if (event.ButtonDown() || event.ButtonDClick()) {
        mSelectMode = KoSelectModeOf(event.ShiftDown(), event.CmdDown());
        mWholeSelection = event.AltDown();
        return;
    }
    // The first call brings the band to the last pointer position, and the second erases it before
    // the region is applied.
    HandleDragSelection(mLastMouseX, mLastMouseY, false);
    HandleDragSelection(mLastMouseX, mLastMouseY, true);
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const int x = event.GetX() + scrollX, y = event.GetY() + scrollY;
    // A click of the time tool only set the marker.
    if (mDragMode == KoToolModel::kTimeSelectTool && x == mAnchorX)
        return;
    // A release of the frequency tool on the anchor row likewise selects nothing.
    if (mDragMode == KoToolModel::kFreqSelectTool && y == mAnchorY)
        return;
    const wxRect band = ComputeSelectionRect(x, y, mAnchorX, mAnchorY);
    KoLog("%d %d %d %d", band.x, band.y, band.width, band.height);
    // Virtual y grows downward and frequency upward, so the band's bottom edge gives f0 and its
    // top edge gives f1. At the default 0.25 px/Hz (height 5000), a band with y 4000 and height
    // 100 gives f1 = 4000 Hz and f0 = 3600 Hz.
    KoRegion region;
    region.t0 = mScale.TimeOfVirtualX(band.x);
    region.t1 = mScale.TimeOfVirtualX(band.x + band.width);
    region.f0 = mScale.FreqOfVirtualY(band.y + band.height);
    region.f1 = mScale.FreqOfVirtualY(band.y);
    if (mDragMode == KoToolModel::kTimeSelectTool) {
        region.f0 = -kInfinity;
        region.f1 = kInfinity;
    } else if (mDragMode == KoToolModel::kFreqSelectTool) {
        region.t0 = -kInfinity;
        region.t1 = kInfinity;
    }
    SelectPointsIntersecting(region, mSelectMode, mWholeSelection);
}

// Runs the selection through KoRunCancellableSelection, then repaints only the box of data it
// reported as changed, and lets the document update its UI state. Without a set it returns early
// and does nothing.
void KoView::SelectPointsIntersecting(const KoRegion& region, KoSelectMode mode, bool wholePartials)
{
    if (!mParSet)
        return;
    // Cancelled, the selection is back as it was; the box still covers
    // every partial it touched.
    KoDataBox changed;
    KoRunCancellableSelection(*mParSet, "Select", [&] {
        changed = KoSelectPointsIntersecting(*mParSet, mScale, region, mode, wholePartials);
    });
    mNoErasePaint = true;
    // Update paints the refreshed box at once instead of waiting for the event loop.
    RefreshData(changed);
    Update();
    if (mDocument)
        mDocument->DoEnableDisableUI();
}

// Appends a lasso point relative to the anchor in virtual pixels and refreshes only the new
// segment, inflated by the line's reach. It then scrolls if a step is due and returns whether it
// did. The first point has no predecessor, so its segment is a single pixel.
bool KoView::HandleDragLasso(int x, int y, const KoScrollStep& scroll)
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const wxPoint point(x + scrollX - mAnchorX, y + scrollY - mAnchorY);
    const wxPoint previous = mLassoPoints.empty() ? point : mLassoPoints.back();
    mLassoPoints.push_back(point);
    // The new segment, in client pixels.
    const int left = std::min(previous.x, point.x) + mAnchorX - scrollX;
    const int top = std::min(previous.y, point.y) + mAnchorY - scrollY;
    // The +1 gives a segment along one row or column a one-pixel extent. For example, (3,5) to
    // (3,9) gives a 1 by 5 rectangle, which becomes 5 by 9 after the Inflate.
    wxRect segment(left, top, std::abs(point.x - previous.x) + 1, std::abs(point.y - previous.y) + 1);
    RefreshMarks(segment.Inflate(kLassoReach));
    bool scrolled = false;
    if (scroll.Any()) {
        DoScroll(scroll.dx, scroll.dy, true, false);
        scrolled = true;
    }
    // Kept in virtual pixels, like the rubber band's drag position.
    mDragX = x + scrollX;
    mDragY = y + scrollY;
    return scrolled;
}

// Turns the stored points back into virtual pixels and clears them, then refreshes the lasso's
// bounds to erase it. It selects with the Shift, Cmd and Alt state of the mouse press that began
// the lasso.
void KoView::FinishLasso()
{
    KoPolygon polygon;
    for (const wxPoint& p : mLassoPoints)
        polygon.points.push_back({p.x + mAnchorX, p.y + mAnchorY});
    mLassoPoints.clear();
    const KoPixelRect bounds = polygon.Bounds();
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    RefreshMarks(ToWxRect(bounds.Offset(-scrollX, -scrollY)).Inflate(kLassoReach));

    // Every breakpoint drawn inside lies within a pixel of the bounds.
    KoRegion region;
    // Larger y is a lower frequency, so the bottom edge plus one pixel gives f0 and the top edge
    // minus one gives f1.
    region.t0 = mScale.TimeOfVirtualX(bounds.left - 1);
    region.t1 = mScale.TimeOfVirtualX(bounds.right + 1);
    region.f0 = mScale.FreqOfVirtualY(bounds.bottom + 1);
    region.f1 = mScale.FreqOfVirtualY(bounds.top - 1);
    // The region points to the local polygon, which lives only until this method returns.
    region.polygon = &polygon;
    SelectPointsIntersecting(region, KoSelectModeOf(mMouseDownEvent.ShiftDown(), mMouseDownEvent.CmdDown()),
                             mMouseDownEvent.AltDown());
}
