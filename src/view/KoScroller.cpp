/*
 * Hosts the view beside the axis margins and owns the scroll offset (mScrollX, mScrollY), mirrored
 * in mHBar, mVBar and the native bars. Bar events go through OnScroll to DoScroll, which clamps
 * the delta, moves the view's pixels and repaints the axis strips. Zoom and range requests change
 * the view's scales first and then call AdjustScrollbars to refit both bars to the new canvas.
 * OnSize lays the view out inside the margins and OnPaint draws both axes in them. The line-scroll
 * timing state is shared by every scroller.
 */
#include "view/KoScroller.h"

#include "base/KoClock.h"
#include "view/KoAxisTicks.h"
#include "view/KoView.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace {

// Tick lengths and label offsets of the axes, pixels from the axis line.
constexpr int kMinorTickLength = 4;
constexpr int kMajorTickLength = 10;
constexpr int kTimeLabelTop = 10;
constexpr int kTimeTitleTop = 25;
constexpr int kFreqLabelRight = 11;

// The line scroll's acceleration runs across all documents, as one held key does.
KoLineScrollAcceleration sLineScroll;

}

// Gaining and losing focus both reach OnFocus, which neither handles nor skips the event.
wxBEGIN_EVENT_TABLE(RScrollBar, wxScrollBar)
    EVT_SET_FOCUS(RScrollBar::OnFocus)
    EVT_KILL_FOCUS(RScrollBar::OnFocus)
wxEND_EVENT_TABLE()

RScrollBar::RScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrollBar(parent, id, pos, size, style)
{
}

void RScrollBar::OnFocus(wxFocusEvent&)
{
    // Consumed: the toolkit's focus handling never sees it.
}

wxBEGIN_EVENT_TABLE(KoScroller, wxWindow)
    EVT_MOUSE_EVENTS(KoScroller::OnMouse)
    EVT_PAINT(KoScroller::OnPaint)
    EVT_SIZE(KoScroller::OnSize)
wxEND_EVENT_TABLE()

KoScroller::KoScroller(wxWindow* parent, wxScrollBar* hScrollBar, wxScrollBar* vScrollBar)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxCLIP_CHILDREN, "scroller"),
      mHScrollBar(hScrollBar), mVScrollBar(vScrollBar)
{
    // Only the margin strips show this colour; OnSize makes the view cover the rest.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

void KoScroller::SetView(wxWindow* view)
{
    mView = view;
}

// A window that is not a KoView yields null here, so every caller that checks GetView treats it as
// having no view.
KoView* KoScroller::GetView() const
{
    return dynamic_cast<KoView*>(mView);
}

void KoScroller::GetViewScroll(int* x, int* y) const
{
    if (x)
        *x = mScrollX;
    if (y)
        *y = mScrollY;
}

// The range and thumb are set first and the enabled state after, so a disabled bar still shows the
// new geometry.
void KoScroller::ApplyBar(wxScrollBar* bar, const KoScrollBarState& state)
{
    if (!bar)
        return;
    bar->SetScrollbar(state.position, state.thumbSize, state.range, state.pageSize, true);
    bar->Enable(state.enabled);
}

// Keeps the stored bar position equal to the offset, which KoAdjustScrollBar later reads as its
// starting position.
void KoScroller::UpdateThumbs(bool horizontal, bool vertical)
{
    if (horizontal) {
        mHBar.position = mScrollX;
        if (mHScrollBar)
            mHScrollBar->SetThumbPosition(mScrollX);
    }
    if (vertical) {
        mVBar.position = mScrollY;
        if (mVScrollBar)
            mVScrollBar->SetThumbPosition(mScrollY);
    }
}

void KoScroller::AdjustScrollbars(bool keepCentre)
{
    KoView* view = GetView();
    if (!view)
        return;
    const wxSize canvas = view->GetVirtualSize();
    const wxSize client = view->GetClientSize();
    // KoAdjustScrollBar decides start, end or centre from the position, so it must hold the
    // current offset first.
    mHBar.position = mScrollX;
    mVBar.position = mScrollY;
    mHBar = KoAdjustScrollBar(mHBar, canvas.x, client.x, keepCentre);
    mVBar = KoAdjustScrollBar(mVBar, canvas.y, client.y, keepCentre);
    ApplyBar(mHScrollBar, mHBar);
    ApplyBar(mVScrollBar, mVBar);
    // Example: a 2000-pixel canvas scrolled to its end (1600 of 400 visible) shrinks to 1000; the
    // bar moves to 600, dx = -1000, and the view's pixels shift 1000 to the right.
    const int dx = mHBar.position - mScrollX;
    const int dy = mVBar.position - mScrollY;
    mScrollX = mHBar.position;
    mScrollY = mVBar.position;
    if (dx != 0 || dy != 0) {
        // The canvas moved under the view: show it at the new offset.
        view->ScrollWindow(-dx, -dy);
        Refresh();
    }
}

void KoScroller::OnScroll(wxScrollEvent& event)
{
    if (!GetView())
        return;
    const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
    const KoScrollBarState& bar = horizontal ? mHBar : mVBar;
    const int position = horizontal ? mScrollX : mScrollY;
    const int page = KoPageStep(bar);
    const wxEventType type = event.GetEventType();

    // Thumb dragging and other events carry their own target; moved stays false for them because
    // the native thumb is already there.
    int target = event.GetPosition();
    bool moved = false;
    if (type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_LINEDOWN) {
        // The page step is the cap that a long-held line scroll accelerates to.
        const int step = sLineScroll.Step(GetMilliseconds(), page);
        target = KoScrollTarget(type == wxEVT_SCROLL_LINEUP ? KoScrollKind::kLineUp : KoScrollKind::kLineDown,
                                position, step, bar);
        moved = target != position;
    } else if (type == wxEVT_SCROLL_PAGEUP || type == wxEVT_SCROLL_PAGEDOWN) {
        target = KoScrollTarget(type == wxEVT_SCROLL_PAGEUP ? KoScrollKind::kPageUp : KoScrollKind::kPageDown,
                                position, page, bar);
        moved = target != position;
    }
    if (horizontal)
        DoScroll(target - mScrollX, 0, moved, false);
    else
        DoScroll(0, target - mScrollY, moved, false);
}

void KoScroller::DoScroll(int dx, int dy, bool updateThumbs, bool callerRedraws)
{
    // A zero request returns before the view's flags are set.
    if (dx == 0 && dy == 0)
        return;
    KoView* view = GetView();
    if (view && !callerRedraws) {
        // Set before the pixels move, and only when this method itself moves them.
        view->mNoErasePaint = true;
        view->mMarksScrolled = true;
    }
    const int margin = view ? view->mAxisMargin : 0;

    // MaxPosition is range - thumbSize, floored at 0, so the offset never leaves the canvas.
    dx = KoClampScrollDelta(mScrollX, dx, mHBar.MaxPosition());
    dy = KoClampScrollDelta(mScrollY, dy, mVBar.MaxPosition());
    mScrollX += dx;
    mScrollY += dy;
    if (updateThumbs)
        UpdateThumbs(dx != 0, dy != 0);

    const wxSize size = GetClientSize();
    // The bottom strip starts one row below the time axis line at size.y - margin, and the left
    // strip stops one column short of the frequency axis line at margin - 1, so neither line is
    // erased.
    if (dx != 0)
        RefreshRect(wxRect(0, size.y - margin + 1, size.x, margin - 1), true);
    if (dy != 0)
        RefreshRect(wxRect(0, 0, margin - 1, size.y), true);

    if (!callerRedraws && view) {
        // The view is painted before the scroller so both axes and data show the new offset
        // together.
        view->ScrollWindow(-dx, -dy);
        view->Update();
        Update();
    }
}

void KoScroller::SetScroll(int x, int y, bool smooth)
{
    if (smooth) {
        DoScroll(x - mScrollX, y - mScrollY, true, false);
        return;
    }
    // Stored as given, with no clamping and no repaint; only the thumbs follow.
    mScrollX = x;
    mScrollY = y;
    UpdateThumbs(true, true);
}

bool KoScroller::ZoomXY(float timeFactor, float freqFactor)
{
    KoView* view = GetView();
    // The view's own ZoomXY reports whether the scales changed; only then are the bars refitted
    // around the centre and everything repainted.
    if (!view || !view->ZoomXY(timeFactor, freqFactor))
        return false;
    AdjustScrollbars(true);
    Refresh();
    view->RefreshScaled();
    return true;
}

bool KoScroller::ZoomReset()
{
    KoView* view = GetView();
    if (!view || !view->ZoomReset())
        return false;
    AdjustScrollbars(true);
    Refresh();
    view->RefreshScaled();
    return true;
}

bool KoScroller::ShowRange(float startTime, float endTime, float lowFreq, float highFreq)
{
    KoView* view = GetView();
    // The negated comparisons also reject NaN bounds.
    if (!view || !(startTime < endTime) || !(lowFreq < highFreq))
        return false;
    const wxSize client = view->GetClientSize();
    // Pixels per unit are the client extent over the range: an 800-pixel width showing 2 s gives
    // 400 pixels a second.
    view->SetScales(float(client.x / (double(endTime) - startTime)), float(client.y / (double(highFreq) - lowFreq)));
    // The centre is not kept, because SetScroll sets the position right after.
    AdjustScrollbars(false);
    const KoViewScale& scale = view->Scale();
    // Virtual y grows downward, so the highest frequency is the top edge; the smooth path clamps
    // both values to the canvas.
    SetScroll(scale.VirtualXOfTime(startTime), scale.VirtualYOfFreq(highFreq), true);
    Refresh();
    view->RefreshScaled();
    return true;
}

void KoScroller::GetVisibleRange(float* startTime, float* endTime, float* lowFreq, float* highFreq) const
{
    *startTime = *endTime = *lowFreq = *highFreq = 0;
    const KoView* view = GetView();
    if (!view)
        return;
    const KoViewScale& scale = view->Scale();
    const wxSize client = view->GetClientSize();
    *startTime = scale.TimeOfVirtualX(mScrollX);
    *endTime = scale.TimeOfVirtualX(mScrollX + client.x);
    *highFreq = scale.FreqOfVirtualY(mScrollY);
    *lowFreq = scale.FreqOfVirtualY(mScrollY + client.y);
}

void KoScroller::OnSize(wxSizeEvent&)
{
    if (KoView* view = GetView()) {
        const wxSize size = GetClientSize();
        const int margin = view->mAxisMargin;
        // The view sits right of the frequency margin and above the time margin; sizes are floored
        // at 0 when the scroller is smaller than the margin.
        view->SetSize(margin, 0, std::max(size.x - margin, 0), std::max(size.y - margin, 0));
    }
    AdjustScrollbars(true);
    Refresh();
}

void KoScroller::OnPaint(wxPaintEvent&)
{
    // The paint DC is created before the early return, as a paint handler must make one in every
    // case.
    wxPaintDC dc(this);
    KoView* view = GetView();
    if (!view)
        return;
    const wxSize size = GetClientSize();
    const wxSize viewSize = view->GetClientSize();
    const int margin = view->mAxisMargin;
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetPen(*wxBLACK_PEN);
    DrawXAxis(dc, view, mScrollX, viewSize.x, size.x, size.y, margin);
    DrawYAxis(dc, view, mScrollY, viewSize.y, size.x, size.y, margin);
}

void KoScroller::DrawXAxis(wxDC& dc, KoView* view, int scrollX, int viewWidth, int width, int height, int margin)
{
    const KoViewScale& scale = view->Scale();
    const int axisY = height - margin;
    for (const KoAxisTick& tick : KoTimeAxisTicks(scale.mPixelsPerSecond, scale.mMinTime, scrollX, viewWidth, margin)) {
        const int length = tick.major ? kMajorTickLength : kMinorTickLength;
        dc.DrawLine(tick.position, axisY + 1, tick.position, axisY + 1 + length);
        const wxSize text = dc.GetTextExtent(tick.label);
        dc.DrawText(tick.label, tick.position - text.x / 2, axisY + kTimeLabelTop);
    }
    const wxString title = "seconds";
    const wxSize text = dc.GetTextExtent(title);
    // The title is centred over the part right of the margin: width 600 with margin 60 centres it
    // at 330.
    dc.DrawText(title, margin + (width - margin) / 2 - text.x / 2, axisY + kTimeTitleTop);
    dc.DrawLine(margin, axisY, width, axisY);
}

void KoScroller::DrawYAxis(wxDC& dc, KoView* view, int scrollY, int viewHeight, int width, int height, int margin)
{
    const KoViewScale& scale = view->Scale();
    for (const KoAxisTick& tick :
         KoFreqAxisTicks(scale.mPixelsPerHz, scale.mMinFreq, scrollY, viewHeight, scale.VirtualHeight())) {
        const int length = tick.major ? kMajorTickLength : kMinorTickLength;
        // Ticks run leftward from column margin - 2, and labels end at margin - 11, centred on the
        // tick's row.
        dc.DrawLine(margin - 2, tick.position, margin - 2 - length, tick.position);
        const wxSize text = dc.GetTextExtent(tick.label);
        dc.DrawText(tick.label, margin - kFreqLabelRight - text.x, tick.position - text.y / 2);
    }
    dc.DrawLine(margin - 1, 0, margin - 1, height - margin);
}

void KoScroller::OnMouse(wxMouseEvent& event)
{
    KoView* view = GetView();
    // A click in the left margin counts only while the view is scrolled to its left edge.
    if (view && event.ButtonDown() && event.GetX() < view->mAxisMargin && mScrollX == 0)
        view->ClickZeroMarker();
}
