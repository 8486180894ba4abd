#pragma once

#include "view/KoDataBox.h"
#include "view/KoDragLogic.h"
#include "view/KoMarks.h"
#include "view/KoPartialRaster.h"
#include "view/KoRegionSelect.h"
#include "view/KoViewScale.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/region.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <vector>

class KoDataDrag;
class KoDrawingDrag;
class KoScroller;
class KoViewDocument;
class Ko_ParSet;

// The canvas of a document window: draws every partial of the document's set
// as a polyline in the time/frequency plane, darker where louder, selected
// breakpoints in red, and over the partials the playback marker (dashed), the
// playback wiper (solid, while the engine plays this set), the rubber band and
// the lasso of the selection tools.
//
// The view has no scrolling of its own: its scroller (the parent window, a
// KoScroller) keeps the scroll offset, and the view draws the part of its
// canvas at that offset. Positions come as client pixels, virtual pixels of
// the whole canvas (virtual = client + scroll offset) and data (seconds, Hz);
// KoViewScale maps between them.
//
// The partials are rasterised into a cached picture of the client area
// (KoPartialLayer) that is shown as one image; the marks are composed with it
// at every paint (KoComposeMarks), so a mark moves or vanishes by showing the
// cached picture again, and a scroll moves the cached pixels and rasterises
// only the strip it uncovers. Anything that changes the partials calls
// Refresh, which redraws the refreshed part of the picture; the mouse tools
// redraw only the part their edit or selection touched.
//
// The mouse (KoViewMouse.cpp, KoViewRegion.cpp): a mouse event only records
// where the mouse is and starts or finishes a drag; the work of a drag is
// done once per idle event from the last recorded position, so fast movement
// coalesces. The current tool (KoToolModel::CurrentTool) decides what a
// press does. Shift adds to a selection, Ctrl removes from it, Alt takes
// whole partials; Alt is also the stretch tool's ripple and the scrub tool's
// pitch control.
//
// Main thread only. Drawing reads the set without its access lock: edits
// happen on the main thread too.
class KoView : public wxWindow {
public:
    // Tool identifiers the view's drawing depends on (the full table belongs
    // to the tool palette).
    static constexpr int kTimeSelectTool = 2201;
    static constexpr int kScrubTool = 2209;
    static constexpr int kFreqSelectTool = 2210;

    KoView(wxWindow* parent, int id, KoViewDocument* document, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "view");
    ~KoView() override;

    bool Reparent(wxWindowBase* newParent) override;
    void UpdateScrollerParent();
    KoScroller* GetScroller() const { return mScroller; }

    // The document's set (not owned; null for none). Resets the canvas to the
    // set's duration and repaints everything. A drag in progress is dropped.
    void SetPartials(Ko_ParSet* set);
    Ko_ParSet* GetPartials() const { return mParSet; }
    const KoViewScale& Scale() const { return mScale; }
    // The amplitude-to-darkness mapping of the lines; redraws everything.
    void SetAmplitudeRange(const KoAmplitudeRange& range);

    // Sets the canvas size from the scales (GetVirtualSize returns it).
    void UpdateViewScale();
    // See KoViewScale::ZoomXY and ZoomReset. The scroller adjusts its bars
    // and repaints after them.
    bool ZoomXY(float timeFactor, float freqFactor);
    bool ZoomReset();
    // See KoViewScale::SetScales; the scroller adjusts after it.
    bool SetScales(float pixelsPerSecond, float pixelsPerHz);
    // Follows the set's time extent after an edit: grows the canvas at once,
    // shrinks it only when the partials end before 90 % of it.
    void UpdateTimeLimits();

    // Forward to the scroller; without one they do nothing and the offset is 0, 0.
    void DoScroll(int dx, int dy, bool updateThumbs, bool callerRedraws);
    void GetViewScroll(int* x, int* y) const;
    void AdjustScrollbars(bool keepCentre);

    // The breakpoint stride for the current time scale (KoViewScale::GetDrawStride).
    int GetDrawStride(const Ko_ParSet* set, bool& showPoints) const;

    // Shows the partials of the update region with the marks over them.
    void DrawVisiblePartials(wxDC& dc);
    // The lasso line, drawn over the shown partials in client pixels of a
    // view scrolled to (scrollX, scrollY).
    void DrawTempLasso(wxDC& dc, int scrollX, int scrollY);
    // Take a mark off the screen by showing the cached partials where it was.
    // The marker stays recorded as drawn while it lies outside the window.
    void EraseMarker();
    void EraseWiper();
    // Moves the marker to the document's marker time at once.
    void ImmediateUpdateMarker();

    // The rubber band, virtual pixels; empty when none is drawn.
    wxRect& GetCurrentSelectionRect() { return mSelectionRect; }
    void SetCurrentSelectionRect(const wxRect& rect) { mSelectionRect = rect; }
    // To client pixels: only horizontally for the time tool, only vertically
    // for the frequency tool, both ways otherwise.
    void MakeSelectionRectUnscrolled(wxRect& rect) const;
    void SetLassoPoints(const std::vector<wxPoint>& points) { mLassoPoints = points; }

    // The select tool's press at virtual (x, y), data (time, freq): hit test
    // and click selection; grabs the breakpoint pressed on when breakpoints
    // are shown. True when a partial was hit.
    bool ClickTestSelect(const wxMouseEvent& event, int x, int y, float time, float freq);
    // One idle step of a drag at client (x, y); each returns whether it
    // scrolled the view (then idle processing continues the auto-scroll).
    bool HandleDragData(int x, int y);
    bool HandleDragSelection(int x, int y, bool final);
    bool HandleMoveWiper(int x, int y);
    // The auto-scroll step for a mouse at client (x, y).
    KoScrollStep CheckAutoScroll(int x, int y, int scrollX, int scrollY) const;
    // The rubber band from the anchor to virtual (x, y) for the drag's tool;
    // the time and frequency tools' bands span the client height or width.
    wxRect ComputeSelectionRect(int x, int y, int& anchorX, int& anchorY) const;
    // Press and release of the rubber-band tools (time, rectangle, frequency).
    void RectangleSelect(const wxMouseEvent& event);
    // Applies a region to the selection and redraws what changed.
    void SelectPointsIntersecting(const KoRegion& region, KoSelectMode mode, bool wholePartials);

    // A press in the scroller's frequency strip: with the time tool the
    // playback marker goes to 0. The hook runs first, whatever the tool.
    void ClickZeroMarker();
    void SetClickZeroMarkerHook(std::function<void()> hook) { mClickZeroMarkerHook = std::move(hook); }
    // Sets the mouse cursor for the current tool when the tool changed, and
    // shows or hides the brush's outline where the mouse is then.
    void AdjustCursor();
    // The tool whose cursor the view shows; -1 before the first.
    int CursorTool() const { return mCursorTool; }
    // The client rectangle of the brush's outline; empty when none is shown.
    const wxRect& BrushOutline() const { return mBrushOutline; }
    bool IsDragging() const { return mDragMode != 0; }

    // Receives the data position under the mouse (seconds, Hz) from idle
    // processing whenever the mouse moved: the status window. Program-wide;
    // empty by default.
    static void SetCursorReport(std::function<void(float time, float freq)> report);
    // Receives with it the document's fundamental frequency at the mouse's
    // time (Hz, 0 where unvoiced, -1 when the document does not show it).
    static void SetFundamentalReport(std::function<void(float hz)> report);

    // How the cached picture reaches the screen: straight from its pixels
    // through the window system's image surface (the default where there is
    // one), or through a toolkit bitmap. Tests check both.
    static void SetDirectBlit(bool direct);
    static bool HasDirectBlit();

    // Any repaint request is taken as a change of the partials in that part.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // Brings what the view keeps of the set (its overview) up to the edits
    // done so far, so that the next paint only draws.
    void FollowEdits();
    // Repaints the whole view after a change of scale: no partial changed, so
    // the overview of the set is kept (Refresh takes it again).
    void RefreshScaled();
    // Moves the shown picture: the cached pixels follow the scroll offset at
    // the next paint and only the uncovered strip is rasterised.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

    const KoPartialLayer& Layer() const { return mLayer; }
    int GetWiperX() const { return mWiperX; }
    float GetMarkerDrawnTime() const { return mMarkerDrawnTime; }
    int GetLastMouseX() const { return mLastMouseX; }
    int GetLastMouseY() const { return mLastMouseY; }
    int GetHitPartial() const { return mHitPartial; }
    int GetHitPoint() const { return mHitPoint; }

    // State the scroller and the mouse tools share with the view.
    int mAxisMargin = 48;          // pixels: the scroller's axis strips left of and below the view
    bool mNoErasePaint = false;    // the next paint comes from a scroll or a selection change
    bool mMarksScrolled = false;   // the picture was just moved by a scroll
    int mDragMode = 0;             // tool whose drag is in progress, 0 when none

protected:
    wxSize DoGetVirtualSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnIdle(wxIdleEvent& event);
    // The idle work, run through the application's event guard.
    void IdleStep(wxEvent& event);
    void PlaceInScroller();
    // Shows the cached picture again in one pixel column around client x,
    // which removes the mark drawn there.
    void RefreshMarkColumn(int clientX);
    // Shows the cached picture with the marks again in `clientRect`; the
    // partials there are not drawn again.
    void RefreshMarks(const wxRect& clientRect);
    // Draws the partials again where `box` (data) lies, and shows them; only
    // the `moved` partials (when given) changed their bounds.
    void RefreshData(const KoDataBox& box, const std::vector<uint32_t>* moved = nullptr);
    bool IsPlayingThisSet() const;
    // The client column of the marker, or -1 when it is out of sight.
    int MarkerColumn(int scrollX) const;

    // The mouse tools (KoViewMouse.cpp).
    void StartDrag(const wxMouseEvent& event);
    // Ends the drag in progress by the release of its tool, whatever the
    // current tool is now, with the mouse at client (x, y): releases the
    // mouse and closes the drag's undo group.
    void FinishDrag(int x, int y);
    // The drag step of one idle event; true when it scrolled.
    bool ContinueDrag();
    void FinishDataDrag();
    // The drawing tools (KoViewDrawing.cpp).
    void StartDrawing(const wxMouseEvent& event);
    bool HandleDragDrawing(int vx, int vy, const KoScrollStep& scroll);
    void FinishDrawing();
    // The amplitude brush's outline around the mouse, while that tool is current.
    void DrawBrushOutline(wxDC& dc);
    void MoveBrushOutline(int x, int y);
    bool MoveDisplay(int x, int y);
    void SetScrubPitch(int y);
    // The lasso (KoViewRegion.cpp).
    bool HandleDragLasso(int x, int y, const KoScrollStep& scroll);
    void FinishLasso();

    int mLastMouseX = 0, mLastMouseY = 0;  // client position of the last mouse event
    int mAnchorX = 0, mAnchorY = 0;        // virtual position where the drag started
    int mDragX = 0, mDragY = 0;            // virtual position handled by the last drag step
    int mReportedX = -1, mReportedY = -1;  // client position last reported
    wxRegion mUpdateRegion;                // the update region of the paint in progress
    wxMouseEvent mMouseDownEvent;          // the press that started the drag
    int mDragButton = 0;                   // the button of that press (wxMOUSE_BTN_...)
    bool mDataDrag = false;                // a data-changing drag or a lasso is in progress
    bool mFinishingDrag = false;           // FinishDrag is running
    float mMarkerDrawnTime = -1;           // seconds; negative when the marker is not drawn
    int mCursorTool = -1;                  // tool whose cursor is set
    int mHitPartial = -1, mHitPoint = -1;  // breakpoint grabbed by the select tool
    KoSelectMode mSelectMode = KoSelectMode::kReplace;  // of the rubber band in progress
    bool mWholeSelection = false;                       // the rubber band takes whole partials
    std::unique_ptr<KoDataDrag> mDrag;     // the data drag in progress
    std::unique_ptr<KoDrawingDrag> mDrawing;  // the drawing-tool drag in progress
    wxRect mBrushOutline;                  // client rect of the brush outline drawn; empty for none
    wxRect mSelectionRect;                 // rubber band, virtual pixels
    std::vector<wxPoint> mLassoPoints;     // lasso, relative to the anchor
    KoScroller* mScroller = nullptr;       // parent, when it is a scroller; not owned
    KoViewDocument* mDocument = nullptr;   // owning document; not owned
    KoViewScale mScale;
    int mWiperX = -1;                      // virtual x of the drawn wiper; -1 when not drawn
    int mWiperTop = 0, mWiperBottom = 0;   // virtual y range of the drawn wiper
    Ko_ParSet* mParSet = nullptr;          // not owned
    KoPartialLayer mLayer;
    std::function<void()> mClickZeroMarkerHook;
    // While the wiper follows playback or a drag scrolls the view, wakes the
    // idle processing at a steady rate; asking for idle events without end
    // instead would keep the main thread busy the whole time.
    wxTimer mTicker;
    KoPixelBuffer mComposed;               // the pixels of a paint, marks included
    // The spectrogram beneath the partials (KoViewSonogram.cpp): its
    // picture of the client area, redrawn at every paint where shown, and
    // while its cache computes, a timer that shows each tile as it comes.
    void DrawSpectrogram(const wxRect& box, int scrollX, int scrollY);
    void PollSpectrogram();
    KoPixelBuffer mUnderlay;
    const KoPixelBuffer* mShownUnderlay = nullptr;  // this paint's underlay, null for none
    uint64_t mSpectrogramGeneration = 0;            // of the tiles last drawn
    wxTimer mSpectrogramPoll;

    wxDECLARE_EVENT_TABLE();
};
