/*
 * Drives a live view inside a test frame and reads its pixels back, checking what the window shows
 * against the view's time and frequency mapping. Most tests add partials built by MakePartial or
 * MakeRamp to frame->set, call Load, grab the client area, and compare pixels at ClientOf(seconds,
 * hz). Several read Layer().RenderedPixels() before and after a change, to prove that only the
 * changed area was drawn again while the marker or wiper moved over the existing pixels. The pixel
 * test runs once with direct blit and once through a bitmap. The screenshot test builds a large
 * document and saves two images.
 */
#include "../model/KoModelFixtures.h"
#include "KoViewTestFrame.h"

#include "base/KoClock.h"

#include <wx/uiaction.h>

#include <cstdlib>
#include <random>

namespace {

constexpr KoColour kBlack = KoRGB(0, 0, 0);

// The marker's dash pattern, counted on virtual canvas rows: 6 rows on, 2 off. The double modulo
// keeps negative rows in 0..7; for row -3, -3 % 8 is -3 in C++, adding 8 gives 5 and 5 % 8 is 5,
// so the row is on.
bool IsMarkerRow(int virtualY)
{
    return ((virtualY % 8) + 8) % 8 < 6;
}

// The parameter picks direct blit (true) or a bitmap (false) before the base fixture builds the
// frame, and TearDown sets direct blit again once the frame is gone, so tests after this suite see
// it switched on.
class KoViewPixels : public KoViewFrameTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        KoView::SetDirectBlit(GetParam());
        KoViewFrameTest::SetUp();
    }
    void TearDown() override
    {
        KoViewFrameTest::TearDown();
        KoView::SetDirectBlit(true);
    }
};

TEST_P(KoViewPixels, PartialsShowInTheirGreysWithDotsSelectionAndTheDashedMarker)
{
    // Only the direct case can be skipped, where the platform lacks it; the bitmap case always
    // runs.
    if (GetParam() && !KoView::HasDirectBlit())
        GTEST_SKIP() << "no direct blit on this platform";
    frame->set.AppendElem(MakePartial({{0.5f, 200, 0.03f}, {1.0f, 200, 0}}).release());
    frame->set.AppendElem(MakePartial({{0.5f, 600, 0.01f}, {1.0f, 600, 0.02f}}).release());
    Ko_Par* selected = MakePartial({{0.5f, 1000, 0.02f}, {1.0f, 1000, 0.01f}}).release();
    selected->selection.AddRange(0, 2);
    frame->set.AppendElem(selected);
    frame->set.AppendElem(MakePartial({{0, 100, 0}, {2.5f, 100, 0}}).release());  // sets the canvas to 2.5 s
    frame->set.minTimeSpan = 0.5f;  // stride 1: dots shown
    frame->document.markerTime = 1.5f;
    frame->Load();

    wxImage shot = KoGrabClient(View());
    auto at = [&](float seconds, float hz, int dx = 0, int dy = 0) {
        const wxPoint p = ClientOf(seconds, hz);
        return KoPixel(shot, p.x + dx, p.y + dy);
    };
    // The 200 Hz partial's line between its breakpoints is light grey, while each breakpoint shows
    // a dot whose colour differs from the line's.
    EXPECT_EQ(at(0.75f, 200), KoRGB(240, 240, 240));
    EXPECT_EQ(at(1.0f, 200), KoRGB(20, 20, 200));  // the dot at amplitude 0
    EXPECT_EQ(at(0.5f, 200), KoRGB(90, 45, 45));
    EXPECT_EQ(at(0.75f, 600), KoRGB(120, 120, 120));
    EXPECT_EQ(at(0.75f, 600, 0, -1), KoRGB(120, 120, 120));
    EXPECT_EQ(at(0.75f, 600, 0, -2), kKoWhite);  // 3 pixels wide
    // Both points of the third partial are in its selection range 0..2, so its line is light red
    // and its dots a darker red; a dot reaches 2 pixels right of the breakpoint but not 3.
    EXPECT_EQ(at(0.75f, 1000), KoRGB(240, 100, 100));
    EXPECT_EQ(at(0.5f, 1000), KoRGB(200, 20, 20));
    EXPECT_EQ(at(1.0f, 1000), KoRGB(200, 20, 20));
    EXPECT_EQ(at(1.0f, 1000, 2, 0), KoRGB(200, 20, 20));
    EXPECT_EQ(at(1.0f, 1000, 3, 0), kKoWhite);

    // The marker at 1.5 s: 6 pixels on, 2 off, counted on the canvas.
    auto checkMarker = [&](const char* when) {
        shot = KoGrabClient(View());
        int scrollY = 0;
        View()->GetViewScroll(nullptr, &scrollY);
        const int x = ClientOf(1.5f, 0).x;
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(KoPixel(shot, x, y), IsMarkerRow(y + scrollY) ? kBlack : kKoWhite) << when << ", row " << y;
            EXPECT_EQ(KoPixel(shot, x + 1, y), kKoWhite) << when << ", row " << y;
        }
    };
    checkMarker("at the bottom");
    // Scrolls of 3 and then 4 more are not multiples of 8, so a pattern counted from the window's
    // top row would fail here.
    Scroller()->DoScroll(0, -3, true, false);
    checkMarker("3 pixels up");
    Scroller()->DoScroll(0, -4, true, false);
    checkMarker("7 pixels up");
}

// Names the two instances Direct and Bitmap after the parameter.
INSTANTIATE_TEST_SUITE_P(Blit, KoViewPixels, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Direct" : "Bitmap";
                         });

TEST_F(KoViewFrameTest, ShortPartialIsAbsentAtStrideFiveAndPresentAtStrideOne)
{
    frame->set.AppendElem(MakeRamp(6, 0.5f, 0.01f, 1000).release());
    frame->set.AppendElem(MakePartial({{0, 100, 0}, {2, 100, 0}}).release());
    frame->set.minTimeSpan = 0.01f;
    frame->Load();

    const wxImage coarse = KoGrabClient(View());
    bool showPoints = true;
    // At the loading zoom the short ramp is drawn with stride 5 and without dots, and a point the
    // test expects on its line stays white.
    EXPECT_EQ(View()->GetDrawStride(&frame->set, showPoints), 5);
    EXPECT_FALSE(showPoints);
    const wxPoint p = ClientOf(0.525f, 1002.5f);
    EXPECT_EQ(KoPixel(coarse, p.x, p.y), kKoWhite);

    // ZoomXY(3.5, 1) brings the scale to 700 px/s, where the stride drops to 1; q is worked out
    // again because the zoom moved the point.
    ASSERT_TRUE(Scroller()->ZoomXY(3.5f, 1));  // 700 px/s: stride 1
    EXPECT_EQ(View()->GetDrawStride(&frame->set, showPoints), 1);
    const wxImage fine = KoGrabClient(View());
    const wxPoint q = ClientOf(0.525f, 1002.5f);
    // Stops the test if the zoom put the point left of the window, instead of reading outside the
    // shot.
    ASSERT_GE(q.x, 0);
    EXPECT_EQ(KoPixel(fine, q.x, q.y), KoRGB(0, 0, 0));
}

TEST_F(KoViewFrameTest, MarkerMovesWithoutRedrawingThePartials)
{
    frame->set.AppendElem(MakePartial({{0.1f, 300, 0.04f}, {1.9f, 300, 0.04f}}).release());
    frame->set.minTimeSpan = 0.1f;
    frame->document.markerTime = 1.0f;
    frame->Load();
    const int markerRow = ClientOf(0, 300).y;  // on the partial: black either way
    const int emptyRow = markerRow - 40;
    int scrollY = 0;
    View()->GetViewScroll(nullptr, &scrollY);
    // A row in a gap of the dash pattern sits at canvas row 6 or 7 mod 8, and 2 rows up it is 4 or
    // 5, so row always lands on a dash.
    const int row = IsMarkerRow(emptyRow + scrollY) ? emptyRow : emptyRow - 2;

    wxImage shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, ClientOf(1.0f, 0).x, row), kBlack);
    EXPECT_FLOAT_EQ(View()->GetMarkerDrawnTime(), 1.0f);

    // An unchanged RenderedPixels count shows that ImmediateUpdateMarker did not draw the partials
    // again: the old column turns white, yet the partial's black under it stays.
    const int64_t rendered = View()->Layer().RenderedPixels();
    frame->document.markerTime = 1.25f;
    View()->ImmediateUpdateMarker();
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, ClientOf(1.0f, 0).x, row), kKoWhite);
    EXPECT_EQ(KoPixel(shot, ClientOf(1.0f, 0).x, markerRow), kBlack);
    EXPECT_EQ(KoPixel(shot, ClientOf(1.25f, 0).x, row), kBlack);
    EXPECT_EQ(View()->Layer().RenderedPixels(), rendered);

    // Out of sight it is not drawn, and erasing it leaves it recorded.
    frame->document.markerTime = 50;
    View()->ImmediateUpdateMarker();
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, ClientOf(1.25f, 0).x, row), kKoWhite);
    View()->EraseMarker();
    // After erasing, GetMarkerDrawnTime still reads 50, the time last asked for, even though the
    // marker was never drawn there.
    EXPECT_FLOAT_EQ(View()->GetMarkerDrawnTime(), 50);
}

TEST_F(KoViewFrameTest, WiperFollowsPlaybackAndPagesAlong)
{
    frame->set.AppendElem(MakePartial({{0, 300, 0.04f}, {20, 300, 0.04f}}).release());
    frame->set.minTimeSpan = 0.1f;
    frame->Load();
    KoFakePlayback playback;
    playback.set = &frame->set;
    playback.playing = true;
    playback.time = 0.5f;
    // The fake playback at 0.5 s must put the wiper at x 100, and at 0.6 s at x 120, which is 200
    // pixels per second with no scroll.
    KoSetPlaybackCursor(&playback);
    const int row = 10;

    // Waits for the view's own updates to move the wiper; nothing in the test moves it directly.
    ASSERT_TRUE(KoYieldUntil([&] { return View()->GetWiperX() == 100; }));
    wxImage shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 100, row), kBlack);
    EXPECT_EQ(KoPixel(shot, 101, row), kKoWhite);

    const int64_t rendered = View()->Layer().RenderedPixels();
    playback.time = 0.6f;
    ASSERT_TRUE(KoYieldUntil([&] { return View()->GetWiperX() == 120; }));
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 100, row), kKoWhite);
    EXPECT_EQ(KoPixel(shot, 120, row), kBlack);
    EXPECT_EQ(View()->Layer().RenderedPixels(), rendered);  // the partials were not drawn again

    // Nearing the right edge, the view pages so the wiper is 5 pixels in.
    const int width = View()->GetClientSize().x;
    // At 200 px/s, (width - 10) / 200 seconds puts the wiper 10 pixels from the right edge; for
    // example a client 800 wide gives 3.95 s and x 790.
    playback.time = float(width - 10) / 200;
    const int wiperX = View()->Scale().VirtualXOfTime(playback.time);
    int scrollX = 0;
    // Both conditions are needed, because the wiper can reach its new x before the page scroll
    // happens.
    ASSERT_TRUE(KoYieldUntil([&] {
        View()->GetViewScroll(&scrollX, nullptr);
        return View()->GetWiperX() == wiperX && scrollX > 0;
    }));
    EXPECT_EQ(scrollX, wiperX - 5);
    // The horizontal scrollbar's thumb must hold the same pixel position as the view's scroll.
    EXPECT_EQ(frame->hbar->GetThumbPosition(), scrollX);
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 5, row), kBlack);

    // Playback ends: the wiper goes.
    playback.playing = false;
    ASSERT_TRUE(KoYieldUntil([&] { return View()->GetWiperX() == -1; }));
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 5, row), kKoWhite);

    // Another document playing draws nothing here.
    Ko_ParSet other(0, true);
    // A set other than the one loaded in the frame, even while playing, must leave the wiper
    // hidden.
    playback.set = &other;
    playback.playing = true;
    // A few of the view's 16 ms ticks.
    EXPECT_TRUE(KoExpectNoChangeFor(std::chrono::milliseconds(50), [&] { return View()->GetWiperX() == -1; }));
}

TEST_F(KoViewFrameTest, ScrollingMovesThePixelsAndDrawsOnlyTheUncoveredStrip)
{
    // The fixed seed gives the same 2000 three-point partials on every run, spread over 10 s and
    // 40 to 2000 Hz, so every strip the scrolls uncover has lines to draw.
    std::mt19937 random(9);
    std::uniform_real_distribution<float> start(0, 10), freq(40, 2000), amp(0, 0.05f);
    for (int i = 0; i < 2000; ++i) {
        const float t = start(random), f = freq(random);
        frame->set.AppendElem(
            MakePartial({{t, f, amp(random)}, {t + 0.05f, f * 1.01f, amp(random)}, {t + 0.1f, f, amp(random)}})
                .release());
    }
    frame->set.minTimeSpan = 0.05f;
    frame->Load();
    const wxSize client = View()->GetClientSize();

    struct Step {
        wxEventType type;
        int orientation;
        int dx, dy;
    };
    // Line steps move 24 pixels and a page step moves the client width less 24; each delta is
    // checked exactly.
    const Step steps[] = {
        {wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL, 24, 0},
        {wxEVT_SCROLL_LINEUP, wxVERTICAL, 0, -24},
        {wxEVT_SCROLL_PAGEDOWN, wxHORIZONTAL, client.x - 24, 0},
    };
    // Each step comes long after the one before: a single line scroll, not
    // a repeat that speeds up.
    struct SteppedClock {
        uint64_t now = 1000000;
        SteppedClock() { KoSetClockForTesting([this] { return now; }); }
        // Clearing the override in the destructor hands the clock back even if an ASSERT ends the
        // test early.
        ~SteppedClock() { KoSetClockForTesting({}); }
    } clock;
    for (const Step& step : steps) {
        int x0 = 0, y0 = 0;
        View()->GetViewScroll(&x0, &y0);
        const int64_t before = View()->Layer().RenderedPixels();
        clock.now += 10000;
        wxScrollEvent event(step.type, step.orientation == wxHORIZONTAL ? 0 : 1, 0, step.orientation);
        // OnScroll is called directly instead of posting the event, so the scroll has happened by
        // the next line.
        Scroller()->OnScroll(event);
        int x = 0, y = 0;
        View()->GetViewScroll(&x, &y);
        ASSERT_EQ(x - x0, step.dx);
        ASSERT_EQ(y - y0, step.dy);
        // Only the uncovered strip may be drawn: |dx| columns of full height plus |dy| rows of
        // full width, e.g. 24 times the client height for the first step.
        const int64_t strip = int64_t(std::abs(step.dx)) * client.y + int64_t(std::abs(step.dy)) * client.x;
        EXPECT_EQ(View()->Layer().RenderedPixels() - before, strip);

        // The shot must then match a full drawing made from scratch at the new scroll, pixel for
        // pixel, so the moved pixels and the new strip meet without a seam.
        KoPixelBuffer fresh;
        fresh.Resize(client.x, client.y);
        KoDrawVisiblePartials(&frame->set, View()->Scale(), x, y, fresh.Bounds(), fresh);
        const wxImage shot = KoGrabClient(View());
        int differences = 0;
        for (int row = 0; row < client.y; ++row)
            for (int column = 0; column < client.x; ++column)
                differences += KoPixel(shot, column, row) != fresh.Pixel(column, row);
        EXPECT_EQ(differences, 0) << "after scrolling by " << step.dx << "," << step.dy;
    }
}

TEST_F(KoViewFrameTest, RubberBandInvertsAndTheLassoIsDrawnOverThePartials)
{
    frame->set.AppendElem(MakePartial({{0.1f, 19000, 0.02f}, {1.9f, 19000, 0.02f}}).release());
    frame->set.minTimeSpan = 0.1f;
    frame->Load();
    Scroller()->SetScroll(0, 0, true);  // the top of the canvas
    const int lineY = ClientOf(0, 19000).y;

    // A rectangle 100 wide from x 50 covers x 100 but not x 160, so these columns show inverted
    // and plain pixels on the line and 10 rows above it.
    View()->SetCurrentSelectionRect(wxRect(50, lineY - 20, 100, 40));
    View()->Refresh(false);
    wxImage shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 100, lineY), KoRGB(135, 135, 135));  // grey 120 inverted
    EXPECT_EQ(KoPixel(shot, 100, lineY - 10), kBlack);           // white inverted
    EXPECT_EQ(KoPixel(shot, 160, lineY), KoRGB(120, 120, 120));
    EXPECT_EQ(KoPixel(shot, 160, lineY - 10), kKoWhite);

    View()->SetCurrentSelectionRect(wxRect());
    // With the rectangle cleared, x 100 is white again, and the two-point lasso from (200, 20) to
    // (300, 20) draws dark grey over whatever lies beneath it.
    View()->SetLassoPoints({wxPoint(200, 20), wxPoint(300, 20)});
    View()->Refresh(false);
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, 100, lineY - 10), kKoWhite);
    EXPECT_EQ(KoPixel(shot, 250, 20), KoRGB(64, 64, 64));
    View()->SetLassoPoints({});
}

TEST_F(KoViewFrameTest, IdleReportsTheDataPositionUnderTheMouse)
{
    frame->set.AppendElem(MakePartial({{0, 300, 0.04f}, {5, 300, 0.04f}}).release());
    frame->Load();
    float reportedTime = -1, reportedFreq = -1;
    int reports = 0;
    KoView::SetCursorReport([&](float t, float f) {
        reportedTime = t;
        reportedFreq = f;
        ++reports;
    });
    wxUIActionSimulator mouse;
    mouse.MouseMove(View()->ClientToScreen(wxPoint(100, 50)));
    // Waits until the view has both seen the mouse at x 100 and sent a report.
    const bool reported = KoYieldUntil([&] { return View()->GetLastMouseX() == 100 && reports > 0; });
    // The report callback is static and captures locals, so it is cleared before the ASSERT that
    // could end the test.
    KoView::SetCursorReport({});
    ASSERT_TRUE(reported);
    int scrollY = 0;
    View()->GetViewScroll(nullptr, &scrollY);
    // x 100 at 200 px/s with no horizontal scroll gives 0.5 s; the frequency depends on the
    // vertical scroll, so it is worked out from the scale.
    EXPECT_FLOAT_EQ(reportedTime, 0.5f);
    EXPECT_FLOAT_EQ(reportedFreq, View()->Scale().FreqOfVirtualY(50 + scrollY));
}

// Not a test: draws a realistic document into the test frame and saves a
// screenshot for looking at. scripts/view-screenshot.sh runs it.
TEST(KoViewScreenshot, DISABLED_Save)
{
    // The frame is created with new and closed with Destroy at the end, not deleted.
    KoViewTestFrame* frame = new KoViewTestFrame(wxSize(1100, 640));
    ASSERT_TRUE(frame->Settle());
    std::mt19937 random(4);
    std::normal_distribution<float> jitter(0, 1);
    std::uniform_real_distribution<float> uniform(0, 1);
    // Three notes with 24 harmonics each, vibrato and decaying amplitudes,
    // then scattered noise partials, breakpoints 5.8 ms apart.
    const float notes[][3] = {{0.2f, 220, 2.4f}, {1.6f, 330, 2.2f}, {3.0f, 261.6f, 2.8f}};
    for (const auto& note : notes) {
        for (int h = 1; h <= 24; ++h) {
            auto partial = std::make_unique<Ko_Par>(3, 0);
            // Each harmonic h starts up to 4 ms times h late and is shorter by 2.5% per harmonic,
            // times a random 0.8 to 1.0; e.g. h = 10 of the first note lasts between 1.44 and 1.8
            // s.
            const float start = note[0] + 0.004f * h * uniform(random);
            const float duration = note[2] * (1.0f - 0.025f * h) * (0.8f + 0.2f * uniform(random));
            for (float t = 0; t < duration; t += 0.0058f) {
                // Vibrato of ±0.6% at 5.5 Hz grows in over the first second; the attack ramps up
                // over 30 ms, and the level 0.06/h decays faster for higher harmonics.
                const float vibrato = 1 + 0.006f * std::sin(2 * 3.14159f * 5.5f * t) * std::min(t, 1.0f);
                const float attack = std::min(t / 0.03f, 1.0f);
                const float point[3] = {start + t, note[1] * h * vibrato,
                                        attack * 0.06f / float(h) * std::exp(-t * (0.6f + 0.15f * h))};
                partial->AppendElem(point, 3);
            }
            partial->UpdateStats();
            // Harmonics 3 to 5 of the 330 Hz note get their points from 40 up to 160 selected, so
            // the screenshot shows a selection.
            if (h >= 3 && h <= 5 && note[1] == 330)
                partial->selection.AddRange(40, 160);
            frame->set.AppendElem(partial.release());
        }
    }
    for (int i = 0; i < 1500; ++i) {
        auto partial = std::make_unique<Ko_Par>(3, 0);
        // 1500 noise partials of 3 to 27 points start anywhere in 5.5 s and 200 to 8200 Hz, and
        // their frequency wanders by a normal step of 4 Hz per point.
        float t = uniform(random) * 5.5f, f = 200 + uniform(random) * 8000;
        const int n = 3 + int(uniform(random) * 25);
        for (int k = 0; k < n; ++k) {
            const float point[3] = {t, f, 0.004f * uniform(random)};
            partial->AppendElem(point, 3);
            t += 0.0058f;
            f += 4 * jitter(random);
        }
        partial->UpdateStats();
        frame->set.AppendElem(partial.release());
    }
    frame->set.minTimeSpan = 0.0058f;
    frame->document.markerTime = 1.2f;
    frame->Load();
    frame->scroller->ZoomXY(1, 2);
    // Scrolls to the bottom of the virtual canvas, whose height less the client height is the
    // largest vertical scroll.
    frame->scroller->SetScroll(0, frame->view->GetVirtualSize().y - frame->view->GetClientSize().y, true);
    // Lets the repaint and any pending idle work finish before the shot is saved.
    ASSERT_TRUE(KoWaitForRepaint(frame->view));
    KoWaitUntilIdle();

    auto save = [&](const std::string& name) { EXPECT_TRUE(KoSaveScreenshot(frame, name)) << name; };
    save("korvo-view.png");

    // Zoomed in on the selection: every breakpoint drawn with its dot.
    frame->scroller->ZoomXY(6, 2);
    frame->scroller->SetScroll(frame->view->Scale().VirtualXOfTime(1.85f),
                               frame->view->Scale().VirtualYOfFreq(1150), true);
    ASSERT_TRUE(KoWaitForRepaint(frame->view));
    KoWaitUntilIdle();
    save("korvo-view-zoomed.png");
    frame->Destroy();
}

}
