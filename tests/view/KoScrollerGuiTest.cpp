/*
 * These tests drive the real scroller and view inside a test frame holding a 10-second partial. At
 * the default 200 px per second that gives a canvas 2000 pixels wide. They cover layout beside the
 * axis strips, scroll-bar ranges, zooming, disabled bars, accelerated line scrolling through an
 * injected clock, thumb dragging with a simulated mouse, canvas shrinking, clamping, the painted
 * axes, zero-marker clicks and focus. Many steps run through the event loop, so tests yield until
 * the expected state appears.
 */
#include "../model/KoModelFixtures.h"
#include "KoViewTestFrame.h"
#include "base/KoClock.h"

#include <wx/uiaction.h>

namespace {

// A frame holding a 10-second set: a canvas of 2000 x 5000 pixels at the
// default scales.
class KoScrollerTest : public KoViewFrameTest {
protected:
    void SetUp() override
    {
        // The base fixture creates the frame, and the partial must be in the set before Load.
        KoViewFrameTest::SetUp();
        frame->set.AppendElem(MakePartial({{0, 1000, 0.04f}, {10, 1000, 0.04f}}).release());
        frame->set.minTimeSpan = 0.1f;
        // Load hands the changed set to the view. The acceleration test calls it again after
        // adding a partial.
        frame->Load();
    }
    int ScrollX() const
    {
        int x = 0;
        // A null pointer skips the coordinate that is not wanted.
        Scroller()->GetViewScroll(&x, nullptr);
        return x;
    }
    int ScrollY() const
    {
        int y = 0;
        Scroller()->GetViewScroll(nullptr, &y);
        return y;
    }
    void Send(wxEventType type, int orientation, int position = 0)
    {
        // The event goes straight to OnScroll rather than through the queue, so the scroll has
        // happened by the time Send returns.
        wxScrollEvent event(type, orientation == wxHORIZONTAL ? 0 : 1, position, orientation);
        Scroller()->OnScroll(event);
    }
    // Releases the mouse button over a scroll bar and lets events run until
    // the bar has handled it: GTK's bars hand wx no mouse events, only the
    // end of their own tracking.
    static bool ReleaseOver(wxScrollBar* bar, wxUIActionSimulator& mouse)
    {
        bool released = false;
        const auto seen = [&](wxScrollEvent& event) {
            released = true;
            event.Skip();
        };
        // The handler is bound before the release so that the event cannot slip past unseen. Skip
        // lets the bar's own handling go on.
        bar->Bind(wxEVT_SCROLL_THUMBRELEASE, seen);
        mouse.MouseUp();
        // After the release arrives, the test waits for idle so that handlers it triggered have
        // also run.
        const bool handled = KoYieldUntil([&] { return released; }) && KoWaitUntilIdle();
        // Unbinding matters because the lambda refers to a local that goes out of scope.
        bar->Unbind(wxEVT_SCROLL_THUMBRELEASE, seen);
        return handled;
    }
};

TEST_F(KoScrollerTest, ViewFillsTheScrollerBesideTheAxisStrips)
{
    const wxSize outer = Scroller()->GetClientSize();
    // The frequency strip takes the 48 pixels on the left and the time strip the 48 pixels along
    // the bottom.
    EXPECT_EQ(View()->GetPosition(), wxPoint(48, 0));
    EXPECT_EQ(View()->GetSize(), wxSize(outer.x - 48, outer.y - 48));

    frame->SetClientSize(wxSize(616, 416));
    // The resize reaches the view through layout events, so the test yields until the new size
    // shows.
    ASSERT_TRUE(KoYieldUntil([&] { return View()->GetSize() == wxSize(600 - 48, 400 - 48); }));
    EXPECT_EQ(Scroller()->HorizontalBar().thumbSize, 600 - 48);
}

TEST_F(KoScrollerTest, BarsSpanTheCanvasAndANewDocumentShowsTheLowestFrequencies)
{
    const wxSize client = View()->GetClientSize();
    EXPECT_EQ(View()->GetVirtualSize(), wxSize(2000, 5000));
    EXPECT_EQ(frame->hbar->GetRange(), 2000);
    EXPECT_EQ(frame->hbar->GetThumbSize(), client.x);
    EXPECT_EQ(frame->vbar->GetRange(), 5000);
    EXPECT_EQ(frame->vbar->GetPageSize(), client.y);
    EXPECT_EQ(ScrollX(), 0);
    // A new document opens scrolled to the bottom, where the lowest frequencies lie.
    EXPECT_EQ(ScrollY(), 5000 - client.y);
    EXPECT_EQ(frame->vbar->GetThumbPosition(), 5000 - client.y);
    EXPECT_TRUE(frame->hbar->IsEnabled());
}

TEST_F(KoScrollerTest, ZoomKeepsTheEndsAndTheCentre)
{
    const int width = View()->GetClientSize().x;
    Scroller()->SetScroll(2000 - width, ScrollY(), true);  // at the end of time, lowest frequencies
    ASSERT_TRUE(Scroller()->ZoomXY(1.25f, 1.25f));
    // At 1.25× the canvas becomes 2500 × 6250, and a view at the end stays at the end.
    EXPECT_EQ(ScrollX(), 2500 - width);
    EXPECT_EQ(ScrollY(), 6250 - View()->GetClientSize().y);
    EXPECT_EQ(frame->hbar->GetThumbPosition(), 2500 - width);

    Scroller()->SetScroll(0, 0, true);
    ASSERT_TRUE(Scroller()->ZoomXY(0.8f, 0.8f));
    EXPECT_EQ(ScrollX(), 0);
    EXPECT_EQ(ScrollY(), 0);

    // The time at the centre of the view stays there.
    Scroller()->SetScroll(700, 1000, true);
    const float centre = View()->Scale().TimeOfVirtualX(700 + width / 2);
    ASSERT_TRUE(Scroller()->ZoomXY(1.25f, 1));
    // After the zoom one pixel is 1/250 s, so the centre time may drift by at most a pixel.
    EXPECT_NEAR(View()->Scale().TimeOfVirtualX(ScrollX() + width / 2), centre, 1.0f / 250);
    EXPECT_EQ(ScrollY(), 1000);

    ASSERT_TRUE(Scroller()->ZoomReset());
    // The second reset has nothing to change, so it returns false.
    EXPECT_FALSE(Scroller()->ZoomReset());
}

TEST_F(KoScrollerTest, ACanvasNarrowerThanTheViewDisablesItsBar)
{
    // Each zoom out shrinks the canvas by 0.8 until it is narrower than the view.
    while (View()->GetVirtualSize().x >= View()->GetClientSize().x)
        ASSERT_TRUE(Scroller()->ZoomXY(0.8f, 1));
    EXPECT_FALSE(frame->hbar->IsEnabled()) << "canvas " << View()->GetVirtualSize().x << ", view "
                                           << View()->GetClientSize().x;
    EXPECT_FALSE(Scroller()->HorizontalBar().enabled);
    EXPECT_EQ(ScrollX(), 0);
    // A line scroll on a disabled bar leaves the position at 0.
    Send(wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL);
    EXPECT_EQ(ScrollX(), 0);
    EXPECT_TRUE(frame->vbar->IsEnabled());
}

TEST_F(KoScrollerTest, HeldLineScrollAcceleratesToAPageAndAPauseStartsAgain)
{
    // A 500-second partial at 200 px per second gives a canvas of 100000 pixels, which is room for
    // 206 accelerating steps.
    frame->set.AppendElem(MakePartial({{0, 500, 0.04f}, {500, 500, 0.04f}}).release());  // 100000 px
    frame->Load();
    uint64_t now = 1000000;
    // The injected clock makes the acceleration see exact 50 ms gaps whatever the real timing.
    KoSetClockForTesting([&] { return now; });
    // A page step is the view width less one 24-pixel line.
    const int page = View()->GetClientSize().x - 24;

    std::vector<int> steps;
    for (int i = 0; i <= 205; ++i, now += 50) {
        const int before = ScrollX();
        Send(wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL);
        steps.push_back(ScrollX() - before);
    }
    EXPECT_EQ(steps[0], 24);
    EXPECT_EQ(steps[1], 24);
    EXPECT_GT(steps[100], 24);
    EXPECT_LT(steps[100], page);
    EXPECT_EQ(steps[205], page);
    EXPECT_EQ(frame->hbar->GetThumbPosition(), ScrollX());

    // A 1 s pause is beyond any tolerance, so the next line step falls back to 24.
    now += 1000;
    const int before = ScrollX();
    Send(wxEVT_SCROLL_LINEUP, wxHORIZONTAL);
    EXPECT_EQ(ScrollX(), before - 24);
    KoSetClockForTesting({});

    Send(wxEVT_SCROLL_PAGEUP, wxHORIZONTAL);
    EXPECT_EQ(ScrollX(), before - 24 - page);
    // Paging up from 10 is clamped at 0.
    Scroller()->SetScroll(10, ScrollY(), true);
    Send(wxEVT_SCROLL_PAGEUP, wxHORIZONTAL);
    EXPECT_EQ(ScrollX(), 0);
}

TEST_F(KoScrollerTest, DraggingTheThumbScrollsWithoutResettingIt)
{
    const wxRect bar = frame->hbar->GetScreenRect();
    const int width = View()->GetClientSize().x;
    // The thumb fills a third of the trough at the left end.
    const int thumbCentre = bar.x + bar.width * width / 2000 / 2;
    wxUIActionSimulator mouse;
    mouse.MouseMove(thumbCentre, bar.y + bar.height / 2);
    mouse.MouseDown();
    for (int dx = 10; dx <= 100; dx += 10)
        mouse.MouseMove(thumbCentre + dx, bar.y + bar.height / 2);
    ASSERT_TRUE(KoYieldUntil([&] { return ScrollX() > 100; }));
    const int dragged = ScrollX();
    EXPECT_EQ(frame->hbar->GetThumbPosition(), dragged);
    EXPECT_TRUE(ReleaseOver(frame->hbar, mouse));
    EXPECT_EQ(frame->hbar->GetThumbPosition(), ScrollX());
    // The release must leave the dragged position within a few pixels.
    EXPECT_NEAR(ScrollX(), dragged, 5);
}

TEST_F(KoScrollerTest, ShorterPartialsShrinkTheCanvasOnlyBelowNinetyPercent)
{
    const wxSize client = View()->GetClientSize();
    Scroller()->SetScroll(2000 - client.x, ScrollY(), true);
    Ko_Par* partial = frame->set.Partial(0);
    partial->Row(1)[kParTime] = 9.5f;
    partial->UpdateStats();
    frame->set.UpdateTimeSet();
    View()->UpdateTimeLimits();
    // An end at 9.5 s is 95% of the old length, so the canvas keeps its 2000 pixels.
    EXPECT_EQ(View()->GetVirtualSize().x, 2000);

    partial->Row(1)[kParTime] = 5;
    partial->UpdateStats();
    frame->set.UpdateTimeSet();
    View()->UpdateTimeLimits();
    View()->Refresh();
    // At 5 s, below ninety percent, the canvas shrinks to 1000 pixels.
    EXPECT_EQ(View()->GetVirtualSize().x, 1000);
    EXPECT_EQ(frame->hbar->GetRange(), 1000);
    EXPECT_EQ(ScrollX(), 1000 - client.x);  // still at the end

    KoPixelBuffer fresh;
    fresh.Resize(client.x, client.y);
    // The view is rendered offscreen and compared with the screen along the 1000 Hz row. This
    // shows that no stale pixels are left after the shrink.
    KoDrawVisiblePartials(&frame->set, View()->Scale(), ScrollX(), ScrollY(), fresh.Bounds(), fresh);
    const wxImage shot = KoGrabClient(View());
    const int y = ClientOf(0, 1000).y;
    for (int x = 0; x < client.x; x += 7)
        ASSERT_EQ(KoPixel(shot, x, y), fresh.Pixel(x, y)) << x;
}

TEST_F(KoScrollerTest, ScrollsAreClamped)
{
    const wxSize client = View()->GetClientSize();
    Scroller()->DoScroll(-5000, 100000, true, false);
    EXPECT_EQ(ScrollX(), 0);
    EXPECT_EQ(ScrollY(), 5000 - client.y);
    Scroller()->DoScroll(100000, -100000, true, false);
    EXPECT_EQ(ScrollX(), 2000 - client.x);
    EXPECT_EQ(ScrollY(), 0);
    EXPECT_EQ(frame->vbar->GetThumbPosition(), 0);
}

TEST_F(KoScrollerTest, AxesShowTheirTicksLinesAndTitle)
{
    const wxSize size = Scroller()->GetClientSize();
    const int m = View()->mAxisMargin;
    const wxImage shot = KoGrabClient(Scroller());
    auto dark = [&](int x, int y) {
        const KoColour c = KoPixel(shot, x, y);
        // Dark means the three channels average below 128.
        return KoRed(c) + KoGreen(c) + KoBlue(c) < 3 * 128;
    };
    // Time axis, default 200 px/s at time 0: majors every second, minors
    // every half.
    EXPECT_TRUE(dark(m + 200, size.y - m + 3));
    // A major tick is 10 pixels long, so row +9 is still dark, while a 4-pixel minor tick ends
    // before row +7.
    EXPECT_TRUE(dark(m + 200, size.y - m + 9));  // major: 10 pixels long
    EXPECT_TRUE(dark(m + 100, size.y - m + 3));
    EXPECT_FALSE(dark(m + 100, size.y - m + 7));  // minor: 4 pixels
    // There is no tick at 0.75 s.
    EXPECT_FALSE(dark(m + 150, size.y - m + 3));
    EXPECT_TRUE(dark(m + 150, size.y - m));  // the axis line
    // Frequency axis: 1000 Hz major, 500 Hz minor, on the rows the view
    // draws them.
    const int y1000 = ClientOf(0, 1000).y;
    const int y500 = ClientOf(0, 500).y;
    EXPECT_TRUE(dark(m - 4, y1000));
    EXPECT_TRUE(dark(m - 10, y1000));
    EXPECT_TRUE(dark(m - 4, y500));
    // The minor tick at 500 Hz is too short to reach 10 pixels left of the axis.
    EXPECT_FALSE(dark(m - 10, y500));
    EXPECT_FALSE(dark(m - 4, y500 - 10));
    EXPECT_TRUE(dark(m - 1, 10));  // the axis line

    // Some text: the label "1" under its tick, "seconds" in the middle,
    // "1000" left of its tick.
    auto inkIn = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (dark(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(m + 195, size.y - m + 12, m + 205, size.y - m + 24));
    // The span between the 0.8 s and 0.925 s marks holds no label.
    EXPECT_FALSE(inkIn(m + 160, size.y - m + 12, m + 185, size.y - m + 24));
    const int middle = m + (size.x - m) / 2;
    EXPECT_TRUE(inkIn(middle - 20, size.y - m + 26, middle + 20, size.y));
    EXPECT_TRUE(inkIn(0, y1000 - 6, m - 12, y1000 + 6));
}

TEST_F(KoScrollerTest, APressInTheFrequencyStripAtTimeZeroClicksTheZeroMarker)
{
    int clicks = 0;
    View()->SetClickZeroMarkerHook([&] { ++clicks; });
    wxUIActionSimulator mouse;
    auto clickAt = [&](int x, int y) {
        KoMovePointer(mouse, Scroller()->ClientToScreen(wxPoint(x, y)));
        EXPECT_TRUE(KoClick(mouse));
    };
    // Point (10, 20) lies in the frequency strip, and time zero is in view while scrolled fully
    // left.
    clickAt(10, 20);
    EXPECT_EQ(clicks, 1);
    clickAt(200, Scroller()->GetClientSize().y - 10);  // the time strip
    EXPECT_EQ(clicks, 1);
    // Once scrolled right, time zero is out of view and the same press counts nothing.
    Scroller()->SetScroll(100, ScrollY(), true);
    clickAt(10, 20);
    EXPECT_EQ(clicks, 1);
    // The hook is cleared because its lambda refers to a local.
    View()->SetClickZeroMarkerHook({});
}

TEST_F(KoScrollerTest, ScrollBarsNeverTakeTheFocus)
{
    EXPECT_FALSE(frame->hbar->AcceptsFocus());
    EXPECT_FALSE(frame->vbar->AcceptsFocusFromKeyboard());
    View()->SetFocus();
    ASSERT_TRUE(KoYieldUntil([&] { return wxWindow::FindFocus() == View(); }));
    wxUIActionSimulator mouse;
    const wxRect bar = frame->vbar->GetScreenRect();
    KoMovePointer(mouse, wxPoint(bar.x + bar.width / 2, bar.y + bar.height / 3));
    mouse.MouseDown();
    EXPECT_TRUE(ReleaseOver(frame->vbar, mouse));
    // Pressing and releasing on the bar leaves the focus on the view.
    EXPECT_EQ(wxWindow::FindFocus(), View());
}

}
