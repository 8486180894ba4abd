#include "view/KoView.h"

#include "model/Ko_ParSet.h"
#include "view/KoPlaybackCursor.h"
#include "view/KoScroller.h"
#include "view/KoViewDocument.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/rawbmp.h>

#ifdef KORVO_VIEW_CAIRO
#include <cairo.h>
#endif

#include <algorithm>

namespace {

// While playing, the view pages along when the wiper comes this close to the
// right edge, and puts it this far from the left edge.
constexpr int kWiperPageMargin = 20;
constexpr int kWiperLeftGap = 5;

// The marker's dashes: on for 6 pixels, off for 2, counted in virtual y so
// they stay attached to the canvas when the view scrolls.
constexpr int kMarkerDashPeriod = 8;
constexpr int kMarkerDashOn = 6;

const wxColour kLassoColour(64, 64, 64);
constexpr int kLassoWidth = 2;

std::function<void(float, float)> sCursorReport;

#ifdef KORVO_VIEW_CAIRO
bool sDirectBlit = true;
#else
bool sDirectBlit = false;
#endif

KoPixelRect ToPixelRect(const wxRect& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Shows `part` of `pixels` (its own coordinates) with its top-left corner at
// client (x, y) + part's corner.
void BlitPixels(wxDC& dc, const KoPixelBuffer& pixels, int x, int y, const KoPixelRect& part)
{
    const KoPixelRect r = part.Intersect(pixels.Bounds());
    if (r.Empty())
        return;
#ifdef KORVO_VIEW_CAIRO
    cairo_t* cr = sDirectBlit ? static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext()) : nullptr;
    if (cr) {
        // The buffer's layout is the image surface's RGB24: no conversion.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<KoColour*>(pixels.Row(0))), CAIRO_FORMAT_RGB24,
            pixels.Width(), pixels.Height(), pixels.Width() * int(sizeof(KoColour)));
        cairo_save(cr);
        cairo_rectangle(cr, x + r.left, y + r.top, r.Width(), r.Height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, x, y);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        return;
    }
#endif
    wxBitmap bitmap(r.Width(), r.Height(), 24);
    {
        wxNativePixelData data(bitmap);
        if (!data)
            return;
        wxNativePixelData::Iterator rowStart(data);
        for (int row = r.top; row < r.bottom; ++row) {
            wxNativePixelData::Iterator p = rowStart;
            const KoColour* from = pixels.Row(row) + r.left;
            for (int column = 0; column < r.Width(); ++column, ++p) {
                p.Red() = KoRed(from[column]);
                p.Green() = KoGreen(from[column]);
                p.Blue() = KoBlue(from[column]);
            }
            rowStart.OffsetY(data, 1);
        }
    }
    dc.DrawBitmap(bitmap, x + r.left, y + r.top);
}

}

wxBEGIN_EVENT_TABLE(KoView, wxWindow)
    EVT_PAINT(KoView::OnPaint)
    EVT_SIZE(KoView::OnSize)
    EVT_MOUSE_EVENTS(KoView::OnMouse)
    EVT_IDLE(KoView::OnIdle)
    EVT_ERASE_BACKGROUND(KoView::OnEraseBackground)
wxEND_EVENT_TABLE()

KoView::KoView(wxWindow* parent, int id, KoViewDocument* document, const wxPoint& pos, const wxSize& size,
               long style, const wxString& name)
    : mDocument(document)
{
    // The cached picture covers every pixel: the toolkit never erases.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    UpdateScrollerParent();
    SetBackgroundColour(*wxWHITE);
    SetPartials(nullptr);
}

bool KoView::Reparent(wxWindowBase* newParent)
{
    const bool changed = wxWindow::Reparent(newParent);
    UpdateScrollerParent();
    return changed;
}

void KoView::UpdateScrollerParent()
{
    mScroller = dynamic_cast<KoScroller*>(GetParent());
}

void KoView::SetPartials(Ko_ParSet* set)
{
    mParSet = set;
    mScale.SetExtent(set ? set->maxTime : 0);
    UpdateViewScale();
    AdjustScrollbars(true);
    Refresh(true);
}

void KoView::UpdateViewScale()
{
    mLayer.InvalidateAll();
    InvalidateBestSize();
}

wxSize KoView::DoGetVirtualSize() const
{
    return wxSize(mScale.VirtualWidth(), mScale.VirtualHeight());
}

bool KoView::ZoomXY(float timeFactor, float freqFactor)
{
    if (!mScale.ZoomXY(timeFactor, freqFactor))
        return false;
    UpdateViewScale();
    mWiperX = -1;
    return true;
}

bool KoView::ZoomReset()
{
    if (!mScale.ZoomReset())
        return false;
    UpdateViewScale();
    mWiperX = -1;
    return true;
}

void KoView::UpdateTimeLimits()
{
    if (!mParSet)
        return;
    if (mScale.UpdateTimeLimits(mParSet->maxTime)) {
        UpdateViewScale();
        AdjustScrollbars(false);
    }
}

void KoView::DoScroll(int dx, int dy, bool updateThumbs, bool callerRedraws)
{
    if (mScroller)
        mScroller->DoScroll(dx, dy, updateThumbs, callerRedraws);
}

void KoView::GetViewScroll(int* x, int* y) const
{
    if (mScroller) {
        mScroller->GetViewScroll(x, y);
        return;
    }
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

void KoView::AdjustScrollbars(bool keepCentre)
{
    if (mScroller)
        mScroller->AdjustScrollbars(keepCentre);
}

int KoView::GetDrawStride(const Ko_ParSet* set, bool& showPoints) const
{
    showPoints = true;
    return set ? mScale.GetDrawStride(set->minTimeSpan, showPoints) : 1;
}

void KoView::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (rect)
        mLayer.Invalidate(ToPixelRect(*rect));
    else
        mLayer.InvalidateAll();
    wxWindow::Refresh(eraseBackground, rect);
}

void KoView::ScrollWindow(int, int, const wxRect*)
{
    wxWindow::Refresh(false);
}

void KoView::RefreshMarkColumn(int clientX)
{
    const wxRect column(clientX, 0, 1, GetClientSize().y);
    wxWindow::Refresh(false, &column);
}

void KoView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    mUpdateRegion = GetUpdateRegion();
    DrawVisiblePartials(dc);
    mNoErasePaint = false;
    mMarksScrolled = false;
}

void KoView::DrawVisiblePartials(wxDC& dc)
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const wxSize client = GetClientSize();
    mLayer.Resize(client.x, client.y);
    mLayer.ScrollTo(scrollX, scrollY);
    mLayer.Render(mParSet, mScale);

    const wxRect box = mUpdateRegion.IsEmpty() ? wxRect(client) : mUpdateRegion.GetBox();
    BlitPixels(dc, mLayer.Pixels(), 0, 0, ToPixelRect(box));

    // No set, or partials without amplitudes: nothing but white.
    if (!mParSet || (mParSet->PartialCount() > 0 && mParSet->Partial(0)->dataTypeCount < 3))
        return;
    DrawMarker(dc, scrollX, scrollY);
    DrawWiper(dc, scrollX, scrollY, client.x, client.y);
    DrawTempLasso(dc, scrollX, scrollY);
    DrawSelectionRect(dc);
}

void KoView::DrawMarker(wxDC& dc, int scrollX, int scrollY)
{
    if (!mDocument)
        return;
    const float markerTime = mDocument->GetMarkerTime();
    const int x = mScale.VirtualXOfTime(markerTime) - scrollX;
    const wxSize client = GetClientSize();
    if (x >= 0 && x <= client.x) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        // Client row y shows virtual row y + scrollY; each dash starts where
        // that row is a multiple of the period.
        const int phase = ((scrollY % kMarkerDashPeriod) + kMarkerDashPeriod) % kMarkerDashPeriod;
        for (int y = -phase; y < client.y; y += kMarkerDashPeriod) {
            const int top = std::max(y, 0);
            const int bottom = std::min(y + kMarkerDashOn, client.y);
            if (bottom > top)
                dc.DrawRectangle(x, top, 1, bottom - top);
        }
    }
    mMarkerDrawnTime = markerTime;
}

void KoView::EraseMarker()
{
    if (mMarkerDrawnTime < 0)
        return;
    int scrollX = 0;
    GetViewScroll(&scrollX, nullptr);
    const int x = mScale.VirtualXOfTime(mMarkerDrawnTime) - scrollX;
    if (x >= 0 && x <= GetClientSize().x) {
        RefreshMarkColumn(x);
        mMarkerDrawnTime = -1;
    }
}

void KoView::ImmediateUpdateMarker()
{
    EraseMarker();
    if (mDocument) {
        int scrollX = 0;
        GetViewScroll(&scrollX, nullptr);
        mMarkerDrawnTime = mDocument->GetMarkerTime();
        RefreshMarkColumn(mScale.VirtualXOfTime(mMarkerDrawnTime) - scrollX);
    }
    Update();
}

bool KoView::IsPlayingThisSet() const
{
    const KoPlaybackCursor* cursor = KoGetPlaybackCursor();
    return cursor && mParSet && cursor->IsPlaying(mParSet);
}

void KoView::DrawWiper(wxDC& dc, int scrollX, int scrollY, int clientWidth, int clientHeight)
{
    if (mWiperX < 0 || !IsPlayingThisSet())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(mWiperX - scrollX, 0, 1, clientHeight);
    mWiperTop = scrollY;
    mWiperBottom = scrollY + clientHeight;
}

void KoView::EraseWiper()
{
    if (mWiperX < 0)
        return;
    int scrollX = 0;
    GetViewScroll(&scrollX, nullptr);
    RefreshMarkColumn(mWiperX - scrollX);
    mWiperX = -1;
}

void KoView::DrawTempLasso(wxDC& dc, int scrollX, int scrollY)
{
    if (mLassoPoints.size() < 2)
        return;
    dc.SetPen(wxPen(kLassoColour, kLassoWidth));
    dc.DrawLines(int(mLassoPoints.size()), mLassoPoints.data(), mAnchorX - scrollX, mAnchorY - scrollY);
}

void KoView::MakeSelectionRectUnscrolled(wxRect& rect) const
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    if (mDragMode != kFreqSelectTool)
        rect.x -= scrollX;
    if (mDragMode != kTimeSelectTool)
        rect.y -= scrollY;
}

void KoView::DrawSelectionRect(wxDC& dc)
{
    if (mSelectionRect.width <= 0 || mSelectionRect.height <= 0)
        return;
    wxRect rect = mSelectionRect;
    MakeSelectionRectUnscrolled(rect);
    // The band inverts everything under it: the partials' pixels inverted.
    const KoPixelRect band = ToPixelRect(rect).Intersect(mLayer.Pixels().Bounds());
    mLayer.Pixels().CopyInverted(band, mInvertScratch);
    BlitPixels(dc, mInvertScratch, band.left, band.top, mInvertScratch.Bounds());
}

void KoView::ClickZeroMarker()
{
    if (mClickZeroMarkerHook)
        mClickZeroMarkerHook();
}

void KoView::SetCursorReport(std::function<void(float, float)> report)
{
    sCursorReport = std::move(report);
}

void KoView::SetDirectBlit(bool direct)
{
    sDirectBlit = direct && HasDirectBlit();
}

bool KoView::HasDirectBlit()
{
#ifdef KORVO_VIEW_CAIRO
    return true;
#else
    return false;
#endif
}

void KoView::PlaceInScroller()
{
    if (!mScroller)
        return;
    const wxSize outer = mScroller->GetClientSize();
    SetSize(mAxisMargin, 0, std::max(outer.x - mAxisMargin, 0), std::max(outer.y - mAxisMargin, 0));
}

void KoView::OnSize(wxSizeEvent&)
{
    PlaceInScroller();
    mWiperX = -1;
}

void KoView::OnEraseBackground(wxEraseEvent&)
{
    // Nothing to erase: every paint shows the complete cached picture.
}

void KoView::OnMouse(wxMouseEvent& event)
{
    mLastMouseX = event.GetX();
    mLastMouseY = event.GetY();
    event.Skip();
}

void KoView::OnIdle(wxIdleEvent& event)
{
    // Through the application's event guard: the toolkit may deliver idle
    // events around it, and an exception here must become an error box.
    if (wxTheApp)
        wxTheApp->HandleEvent(this, static_cast<wxEventFunction>(&KoView::IdleStep), event);
    else
        IdleStep(event);
}

void KoView::IdleStep(wxEvent& event)
{
    wxIdleEvent& idle = static_cast<wxIdleEvent&>(event);
    const wxSize client = GetClientSize();
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);

    if (mLastMouseX != mReportedX || mLastMouseY != mReportedY) {
        if (sCursorReport)
            sCursorReport(mScale.TimeOfVirtualX(mLastMouseX + scrollX), mScale.FreqOfVirtualY(mLastMouseY + scrollY));
        mReportedX = mLastMouseX;
        mReportedY = mLastMouseY;
    }
    AdjustCursor();

    const KoPlaybackCursor* cursor = KoGetPlaybackCursor();
    const bool playing = IsPlayingThisSet();
    int wiperX = 0;
    if (playing) {
        wiperX = mScale.VirtualXOfTime(cursor->CurrentTime());
        if (wiperX != mWiperX)
            EraseWiper();
    } else if (mWiperX >= 0) {
        EraseWiper();
    }
    const int drawnWiperX = mWiperX;

    if (playing) {
        // Page along with playback: when the wiper leaves the window, or
        // nears its right edge while no scrub drags it, scroll it to just
        // inside the left edge.
        const int d = wiperX - scrollX;
        if (d < 0 || (d > client.x - kWiperPageMargin && mDragMode != kScrubTool))
            DoScroll(d - kWiperLeftGap, 0, true, false);
        if (wiperX != drawnWiperX) {
            mWiperX = wiperX;
            GetViewScroll(&scrollX, nullptr);
            RefreshMarkColumn(wiperX - scrollX);
        }
        idle.RequestMore();
    }
}
