/*
 * Draws a partial set in a scrolled window and handles the idle work around it. A cached layer
 * (mLayer) renders the partials for the current scale and scroll. Each paint adds the spectrogram
 * beneath, composes the marker, playback wiper and selection band, overlays the F0 track, and
 * copies the result to the screen. Edits, zooms and refreshes tell the layer what to redraw. The
 * parent KoScroller owns scrolling; without one, the view acts as unscrolled. On idle, the view
 * reports the mouse position through static callbacks shared by all views, moves the wiper, and
 * pages along with playback.
 */
#include "view/KoView.h"

#include "harmonics/KoF0Track.h"
#include "model/KoEditProgress.h"
#include "model/Ko_ParSet.h"
#include "view/KoDataDrag.h"
#include "view/KoDrawingDrag.h"
#include "view/KoF0Overlay.h"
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

// How often the wiper moves while playing, and a drag outside the view
// scrolls it: 60 times a second.
constexpr int kTickMilliseconds = 16;

// Pixels a partial's lines and dots reach beyond its breakpoints.
constexpr int kPartialReach = 4;

// Pen for the lasso being dragged, drawn straight onto the DC after the blit.
const wxColour kLassoColour(64, 64, 64);
constexpr int kLassoWidth = 2;

// Shared by every view and set through the static setters; an empty function is skipped.
std::function<void(float, float)> sCursorReport;
std::function<void(float)> sFundamentalReport;

#ifdef KORVO_VIEW_CAIRO
// Direct Cairo drawing is on by default only in Cairo builds; SetDirectBlit can turn it off.
bool sDirectBlit = true;
#else
bool sDirectBlit = false;
#endif

// Turns width and height into exclusive right and bottom edges: (10, 20, 30×40) becomes {10, 20,
// 40, 60}.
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
    // The DC may have no Cairo context; the code then falls through to the bitmap path below.
    cairo_t* cr = sDirectBlit ? static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext()) : nullptr;
    if (cr) {
        // The buffer's layout is the image surface's RGB24: no conversion.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<KoColour*>(pixels.Row(0))), CAIRO_FORMAT_RGB24,
            pixels.Width(), pixels.Height(), pixels.Width() * int(sizeof(KoColour)));
        cairo_save(cr);
        // The surface covers the whole buffer, so a clip limits the paint to the part being shown.
        cairo_rectangle(cr, x + r.left, y + r.top, r.Width(), r.Height());
        cairo_clip(cr);
        // SOURCE replaces the pixels instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, x, y);
        cairo_paint(cr);
        cairo_restore(cr);
        // The surface only wraps the buffer's memory, so destroying it leaves the buffer alone.
        cairo_surface_destroy(surface);
        return;
    }
#endif
    // Slow path: copies only the clipped part, channel by channel, into a 24-bit bitmap.
    wxBitmap bitmap(r.Width(), r.Height(), 24);
    {
        // The inner block ends raw pixel access before the bitmap is drawn.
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
    EVT_MOUSE_CAPTURE_LOST(KoView::OnCaptureLost)
    EVT_IDLE(KoView::OnIdle)
    EVT_ERASE_BACKGROUND(KoView::OnEraseBackground)
wxEND_EVENT_TABLE()

KoView::KoView(wxWindow* parent, int id, KoViewDocument* document, const wxPoint& pos, const wxSize& size,
               long style, const wxString& name)
    : mDocument(document)
{
    // The cached picture covers every pixel: the toolkit never erases.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Children may be created inside this call, so the scroller is looked up only after it.
    Create(parent, id, pos, size, style, name);
    UpdateScrollerParent();
    SetBackgroundColour(*wxWHITE);
    // Starts with no set, which resets drag state and gives an extent of zero.
    SetPartials(nullptr);
    // The ticker only wakes idle processing; IdleStep does the work.
    mTicker.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });
    mSpectrogramPoll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollSpectrogram(); });
}

KoView::~KoView()
{
    // A window must not be destroyed while it holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
}

bool KoView::Reparent(wxWindowBase* newParent)
{
    const bool changed = wxWindow::Reparent(newParent);
    // The scroller pointer follows the new parent and becomes null if that parent is not a
    // KoScroller.
    UpdateScrollerParent();
    return changed;
}

void KoView::UpdateScrollerParent()
{
    // A null result makes the scroll methods fall back: no scrolling and zero offsets.
    mScroller = dynamic_cast<KoScroller*>(GetParent());
}

void KoView::SetPartials(Ko_ParSet* set)
{
    // Drags refer to the old set, so they are abandoned before the set is swapped.
    if (mDrag)
        mDrag->Abandon();
    mDrag.reset();
    if (mDrawing)
        mDrawing->Abandon();
    mDrawing.reset();
    if (HasCapture())
        ReleaseMouse();
    mDragMode = 0;
    mDataDrag = false;
    mHitPartial = mHitPoint = -1;
    mSelectionRect = wxRect();
    mLassoPoints.clear();
    mParSet = set;
    mLayer.SetReplaced();
    mScale.SetExtent(set ? set->maxTime : 0);
    UpdateViewScale();
    // True keeps the view's centre where it was.
    AdjustScrollbars(true);
    Refresh(true);
}

void KoView::SetAmplitudeRange(const KoAmplitudeRange& range)
{
    // Every partial's shade may change, so the whole layer is redrawn. The base-class refresh
    // keeps KoView::Refresh from marking the layer as edited a second time.
    mScale.mAmplitudeRange = range;
    mLayer.RedrawAll();
    wxWindow::Refresh(false);
}

void KoView::UpdateViewScale()
{
    mLayer.RedrawAll();
    // The virtual size depends on the scale, so the window's best size must be computed again.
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
    // The wiper's column no longer matches the scale. With -1, the next idle step recomputes it
    // without erasing a stale column.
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

bool KoView::SetScales(float pixelsPerSecond, float pixelsPerHz)
{
    if (!mScale.SetScales(pixelsPerSecond, pixelsPerHz))
        return false;
    UpdateViewScale();
    mWiperX = -1;
    return true;
}

void KoView::FollowEdits()
{
    if (mParSet)
        mLayer.FollowSet(*mParSet);
}

void KoView::UpdateTimeLimits()
{
    if (!mParSet)
        return;
    // Only a real change of limits redraws; false means the scrollbars do not re-centre.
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
    // A null set draws every point, with stride 1.
    showPoints = true;
    return set ? mScale.GetDrawStride(set->minTimeSpan, showPoints) : 1;
}

void KoView::RefreshScaled()
{
    mLayer.RedrawAll();
    wxWindow::Refresh(true, nullptr);
}

void KoView::Refresh(bool eraseBackground, const wxRect* rect)
{
    // Every edit of the set tells the overview what it changed: no refresh
    // makes it visit every partial again.
    if (rect)
        mLayer.Edited(ToPixelRect(*rect));
    else
        mLayer.EditedAll();
    wxWindow::Refresh(eraseBackground, rect);
}

// No pixels are moved; the next paint composes the whole picture at the new scroll from the cached
// layer.
void KoView::ScrollWindow(int, int, const wxRect*)
{
    wxWindow::Refresh(false);
}

void KoView::RefreshMarkColumn(int clientX)
{
    // A one-pixel column the full height of the client, as used by the marker and the wiper.
    RefreshMarks(wxRect(clientX, 0, 1, GetClientSize().y));
}

void KoView::RefreshMarks(const wxRect& clientRect)
{
    const wxRect visible = clientRect.Intersect(wxRect(GetClientSize()));
    if (!visible.IsEmpty())
        wxWindow::Refresh(false, &visible);
}

void KoView::RefreshData(const KoDataBox& box, const std::vector<uint32_t>* moved)
{
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);
    const wxSize client = GetClientSize();
    const KoPixelRect visible{scrollX, scrollY, scrollX + client.x, scrollY + client.y};
    // The data box widened by the partials' reach, in virtual pixels, clipped to what is visible.
    const KoPixelRect rect = KoVirtualRectOf(box, mScale, kPartialReach).Intersect(visible);
    // The layer is told about the change even when nothing is visible; only the window refresh is
    // skipped.
    if (moved && mParSet)
        mLayer.PartialsMoved(*mParSet, *moved, rect);
    else
        mLayer.Redraw(rect);
    if (rect.Empty())
        return;
    // Converts the virtual rect to client coordinates by subtracting the scroll.
    RefreshMarks(wxRect(rect.left - scrollX, rect.top - scrollY, rect.Width(), rect.Height()));
}

void KoView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Kept for DrawVisiblePartials, which repaints only the box of this region.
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
    // Resize comes before the scroll so the layer scrolls a buffer of the current size.
    mLayer.Resize(client.x, client.y);
    mLayer.ScrollTo(scrollX, scrollY);
    // While an edit runs under its progress dialog the set may be half
    // changed: the last picture stays until the edit ends and repaints.
    if (!KoEditProgress::Running())
        mLayer.Render(mParSet, mScale);

    // An empty update region means a direct call outside a paint, so the whole client is drawn.
    const wxRect box = mUpdateRegion.IsEmpty() ? wxRect(client) : mUpdateRegion.GetBox();
    // No set, or partials without amplitudes: nothing but white, no marks.
    KoMarks marks;
    if (mParSet && !(mParSet->PartialCount() > 0 && mParSet->Partial(0)->dataTypeCount < 3)) {
        marks.markerX = MarkerColumn(scrollX);
        // Keeps the dash phase non-negative for any scroll: scrollY = -3 gives period - 3 rather
        // than -3.
        marks.markerPhase = ((scrollY % kKoMarkerDashPeriod) + kKoMarkerDashPeriod) % kKoMarkerDashPeriod;
        if (mDocument)
            mMarkerDrawnTime = mDocument->GetMarkerTime();
        if (mWiperX >= 0 && IsPlayingThisSet()) {
            marks.wiperX = mWiperX - scrollX;
            mWiperTop = scrollY;
            mWiperBottom = scrollY + client.y;
        }
        if (mSelectionRect.width > 0 && mSelectionRect.height > 0) {
            wxRect band = mSelectionRect;
            // Frequency selections keep their stored x and time selections their stored y, since
            // those bands span the whole client along that axis.
            MakeSelectionRectUnscrolled(band);
            marks.band = ToPixelRect(band);
        }
    }
    // The spectrogram fills the underlay before the marks are composed over the layer.
    DrawSpectrogram(box, scrollX, scrollY);
    const KoPixelRect shown = KoComposeMarks(mLayer.Pixels(), ToPixelRect(box), marks, mComposed, mShownUnderlay);
    if (const KoF0Track* track = mDocument && mParSet ? mDocument->ShownF0Track() : nullptr)
        KoDrawF0Track(*track, mScale, scrollX, scrollY, shown, mComposed);
    // The composed buffer holds only the `shown` rect, so it is copied with its corner there.
    BlitPixels(dc, mComposed, shown.left, shown.top, mComposed.Bounds());
    DrawTempLasso(dc, scrollX, scrollY);
    DrawBrushOutline(dc);
}

int KoView::MarkerColumn(int scrollX) const
{
    if (!mDocument)
        return -1;
    const int x = mScale.VirtualXOfTime(mDocument->GetMarkerTime()) - scrollX;
    // -1 when there is no document or the marker is off screen; x equal to the client width still
    // counts.
    return x >= 0 && x <= GetClientSize().x ? x : -1;
}

void KoView::EraseMarker()
{
    // -1 means no marker is drawn.
    if (mMarkerDrawnTime < 0)
        return;
    int scrollX = 0;
    GetViewScroll(&scrollX, nullptr);
    const int x = mScale.VirtualXOfTime(mMarkerDrawnTime) - scrollX;
    // A marker off screen keeps its recorded time.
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
    // Paints now instead of waiting for the event loop.
    Update();
}

bool KoView::IsPlayingThisSet() const
{
    const KoPlaybackCursor* cursor = KoGetPlaybackCursor();
    return cursor && mParSet && cursor->IsPlaying(mParSet);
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
    // Lasso points are stored relative to the anchor, so they are shifted into client coordinates.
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

void KoView::SetFundamentalReport(std::function<void(float)> report)
{
    sFundamentalReport = std::move(report);
}

void KoView::SetCursorReport(std::function<void(float, float)> report)
{
    sCursorReport = std::move(report);
}

void KoView::SetDirectBlit(bool direct)
{
    // Only Cairo builds can turn it on.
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
    // Leaves mAxisMargin free at the left and bottom of the scroller, never going below zero size.
    SetSize(mAxisMargin, 0, std::max(outer.x - mAxisMargin, 0), std::max(outer.y - mAxisMargin, 0));
}

void KoView::OnSize(wxSizeEvent&)
{
    PlaceInScroller();
    // The old wiper column may not fit the new size; the next idle step places it again.
    mWiperX = -1;
}

void KoView::OnEraseBackground(wxEraseEvent&)
{
    // Nothing to erase: every paint shows the complete cached picture.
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
    const wxSize client = GetClientSize();
    int scrollX = 0, scrollY = 0;
    GetViewScroll(&scrollX, &scrollY);

    // Reports only when the mouse has moved since the last report; the fundamental is -1 with no
    // F0 track shown.
    if (mLastMouseX != mReportedX || mLastMouseY != mReportedY) {
        const float seconds = mScale.TimeOfVirtualX(mLastMouseX + scrollX);
        if (sCursorReport)
            sCursorReport(seconds, mScale.FreqOfVirtualY(mLastMouseY + scrollY));
        if (sFundamentalReport) {
            const KoF0Track* track = mDocument && mParSet ? mDocument->ShownF0Track() : nullptr;
            sFundamentalReport(track ? track->HzAt(seconds) : -1.0f);
        }
        mReportedX = mLastMouseX;
        mReportedY = mLastMouseY;
    }
    AdjustCursor();

    const KoPlaybackCursor* cursor = KoGetPlaybackCursor();
    const bool playing = IsPlayingThisSet();
    int wiperX = 0;
    if (playing) {
        // Erases only when the column changed. After an erase mWiperX is -1, which drawnWiperX
        // below records.
        wiperX = mScale.VirtualXOfTime(cursor->CurrentTime());
        if (wiperX != mWiperX)
            EraseWiper();
    } else if (mWiperX >= 0) {
        EraseWiper();
    }
    const int drawnWiperX = mWiperX;

    // The ticker runs while this set plays or while ContinueDrag returns true, and stops
    // otherwise, leaving idle events to input alone.
    const bool scrolled = mDragMode != 0 && ContinueDrag();
    if (playing || scrolled) {
        if (!mTicker.IsRunning())
            mTicker.Start(kTickMilliseconds);
    } else if (mTicker.IsRunning()) {
        mTicker.Stop();
    }

    if (playing) {
        // Page along with playback: when the wiper leaves the window, or
        // nears its right edge while no scrub drags it, scroll it to just
        // inside the left edge.
        const int d = wiperX - scrollX;
        // With a client 800 wide, d = 790 exceeds 780, so the view scrolls by 785 and the wiper
        // lands at x = 5. A scrub drag suppresses only the right-edge paging.
        if (d < 0 || (d > client.x - kWiperPageMargin && mDragMode != kScrubTool))
            DoScroll(d - kWiperLeftGap, 0, true, false);
        if (wiperX != drawnWiperX) {
            mWiperX = wiperX;
            // DoScroll may have changed the scroll, so it is read again before the column is
            // refreshed.
            GetViewScroll(&scrollX, nullptr);
            RefreshMarkColumn(wiperX - scrollX);
        }
    }
}
