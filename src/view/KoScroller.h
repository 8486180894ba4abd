#pragma once

#include "view/KoScrollLogic.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/scrolbar.h>
#include <wx/window.h>

class KoView;

// The scroll bar class of the document windows: it never takes or gives up
// keyboard focus, so the keys keep going to the document.
class RScrollBar : public wxScrollBar {
public:
    RScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxSB_HORIZONTAL);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void OnFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// Holds a document's partial view (its only child), owns the scroll position,
// drives the two scroll bars, draws the time axis below the view and the
// frequency axis to its left, and applies zoom requests.
//
// Scroll positions are virtual pixels of the view's canvas: a bar's range is
// the canvas extent, its thumb and page the visible extent, its position the
// virtual coordinate of the view's left (or top) edge. The bars belong to
// the document window, which routes their events, the scroll keys and the
// zoom commands here. Main thread only.
class KoScroller : public wxWindow {
public:
    KoScroller(wxWindow* parent, wxScrollBar* hScrollBar, wxScrollBar* vScrollBar);

    // The view to scroll (a KoView; anything else is ignored).
    void SetView(wxWindow* view);
    KoView* GetView() const;

    // Scroll-bar events of either bar, and the line and page events the
    // document builds for the scroll keys.
    void OnScroll(wxScrollEvent& event);
    // Moves by (dx, dy) pixels, clamped to the canvas. With callerRedraws the
    // caller repaints the view itself; otherwise the view's pixels are moved
    // and it and the axes are repainted at once.
    void DoScroll(int dx, int dy, bool updateThumbs, bool callerRedraws);
    // Moves to (x, y): repainting at once (smooth) or only storing it.
    void SetScroll(int x, int y, bool smooth);
    void GetViewScroll(int* x, int* y) const;
    void UpdateThumbs(bool horizontal, bool vertical);
    // Recomputes both bars from the view's canvas and client sizes.
    void AdjustScrollbars(bool keepCentre);
    // Zoom by factors (1.25 in, 0.8 out) or back to the default scales,
    // keeping the centre of the visible part in place. False when nothing
    // changed or there is no view.
    bool ZoomXY(float timeFactor, float freqFactor);
    bool ZoomReset();
    // Zooms so that the time range [startTime, endTime] (seconds) fills the
    // view's width and [lowFreq, highFreq] (Hz) its height, as far as the
    // zoom limits allow, and scrolls the start time to the left edge and the
    // highest frequency to the top edge, as far as the canvas reaches.
    // False when there is no view or a range is empty.
    bool ShowRange(float startTime, float endTime, float lowFreq, float highFreq);
    // The data at the visible edges: the time at the left and right, the
    // frequency at the bottom and top.
    void GetVisibleRange(float* startTime, float* endTime, float* lowFreq, float* highFreq) const;

    void DrawXAxis(wxDC& dc, KoView* view, int scrollX, int viewWidth, int width, int height, int margin);
    void DrawYAxis(wxDC& dc, KoView* view, int scrollY, int viewHeight, int width, int height, int margin);

    const KoScrollBarState& HorizontalBar() const { return mHBar; }
    const KoScrollBarState& VerticalBar() const { return mVBar; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void ApplyBar(wxScrollBar* bar, const KoScrollBarState& state);

    wxScrollBar* mHScrollBar = nullptr;  // owned by the document window
    wxScrollBar* mVScrollBar = nullptr;
    wxWindow* mView = nullptr;
    int mScrollX = 0;  // pixels
    int mScrollY = 0;
    KoScrollBarState mHBar;  // what the bars were last set to
    KoScrollBarState mVBar;

    wxDECLARE_EVENT_TABLE();
};
