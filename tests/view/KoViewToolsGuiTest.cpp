#include "../model/KoModelFixtures.h"
#include "KoDragExpectations.h"
#include "KoTestCapture.h"
#include "KoViewTestFrame.h"
#include "view/KoToolModel.h"

#include <wx/uiaction.h>

#include <cmath>

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Flat partials with breakpoints every 50 ms (10 pixels at 200 px/s, so the
// view shows every breakpoint with its dot):
//   0: 0.5 to 1.5 s at 400 Hz     1: 0.5 to 1.5 s at 800 Hz
//   2: 2.0 to 2.5 s at 1200 Hz    3: 1.0 to 2.0 s at 600 Hz
// in a 652 x 452 view at the lowest frequencies (0 to 1808 Hz), 0 to 3.26 s.
class KoViewToolsTest : public KoViewFrameTest {
protected:
    void SetUp() override
    {
        KoViewFrameTest::SetUp();
        for (const auto& [start, end, f] : {std::tuple{0.5f, 1.5f, 400.0f}, std::tuple{0.5f, 1.5f, 800.0f},
                                            std::tuple{2.0f, 2.5f, 1200.0f}, std::tuple{1.0f, 2.0f, 600.0f}}) {
            auto partial = std::make_unique<Ko_Par>(3, 0);
            const int n = int(std::lround((end - start) / 0.05f)) + 1;
            for (int k = 0; k < n; ++k) {
                const float point[3] = {start + 0.05f * float(k), f, 0.02f};
                partial->AppendElem(point, 3);
            }
            partial->UpdateStats();
            frame->set.AppendElem(partial.release());
        }
        frame->set.AppendElem(MakePartial({{0, 100, 0}, {4, 100, 0}}).release());  // the canvas: 4 s
        frame->set.minTimeSpan = 0.05f;
        frame->Load();
        ASSERT_TRUE(frame->Settle());
        KoWaitUntilIdle();
    }
    void TearDown() override
    {
        KoToolModel::CurrentTool = KoToolModel::kSelectTool;
        for (const int key : mHeldKeys)
            mSimulator.KeyUp(key);
        KoViewFrameTest::TearDown();
    }

    Ko_Par& P(int i) { return *frame->set.Partial(i); }
    Ranges Selection(int i) { return Ranges(P(i).selection.begin(), P(i).selection.end()); }
    int ScrollX() const
    {
        int x = 0;
        View()->GetViewScroll(&x, nullptr);
        return x;
    }

    // Moves the mouse to client p and lets the view's idle step handle it.
    void MoveTo(const wxPoint& p)
    {
        KoMovePointer(mSimulator, View()->ClientToScreen(p));
        ASSERT_TRUE(KoYieldUntil(
            [&] { return View()->GetLastMouseX() == p.x && View()->GetLastMouseY() == p.y; }));
        KoWaitUntilIdle();
    }
    void Press(const wxPoint& p, int button = wxMOUSE_BTN_LEFT)
    {
        MoveTo(p);
        mSimulator.MouseDown(button);
        ASSERT_TRUE(KoYieldUntil([&] { return View()->IsDragging(); }));
    }
    void Release(int button = wxMOUSE_BTN_LEFT)
    {
        mSimulator.MouseUp(button);
        ASSERT_TRUE(KoYieldUntil([&] { return !View()->IsDragging(); }));
        KoWaitUntilIdle();
    }
    // Whether the display has the key down.
    static bool Held(int key) { return wxGetKeyState(wxKeyCode(key)); }
    // Holds keys (WXK_SHIFT, WXK_CONTROL, WXK_ALT) until Drop.
    void Hold(std::initializer_list<int> keys)
    {
        for (const int key : keys) {
            mSimulator.KeyDown(key);
            mHeldKeys.push_back(key);
        }
        // The mouse events that follow carry the modifiers the display has.
        ASSERT_TRUE(KoYieldUntil([&] { return std::all_of(keys.begin(), keys.end(), Held); }));
        KoWaitUntilIdle();
    }
    void Drop()
    {
        for (const int key : mHeldKeys)
            mSimulator.KeyUp(key);
        ASSERT_TRUE(KoYieldUntil([&] { return std::none_of(mHeldKeys.begin(), mHeldKeys.end(), Held); }));
        mHeldKeys.clear();
        KoWaitUntilIdle();
    }
    // A drag with the current tool from client `from` to `to` in `steps` moves.
    void Drag(const wxPoint& from, const wxPoint& to, int steps = 5)
    {
        Press(from);
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * i / steps);
        Release();
    }
    void DragData(float t0, float f0, float t1, float f1, int steps = 5)
    {
        Drag(ClientOf(t0, f0), ClientOf(t1, f1), steps);
    }

    wxUIActionSimulator mSimulator;
    std::vector<int> mHeldKeys;
};

TEST_F(KoViewToolsTest, RectangleDragsReplaceAddRemoveAndTakeWholePartials)
{
    KoToolModel::CurrentTool = KoToolModel::kRectSelectTool;
    // Band edges between breakpoints: 0.775 to 1.225 s takes breakpoints 6 to 14.
    Press(ClientOf(0.775f, 700));
    MoveTo(ClientOf(1.0f, 500));
    MoveTo(ClientOf(1.225f, 300));
    // The band shows while dragging, inverted: white becomes black.
    wxImage shot = KoGrabClient(View());
    const wxPoint inside = ClientOf(1.1f, 500);
    EXPECT_EQ(KoPixel(shot, inside.x, inside.y), KoRGB(0, 0, 0));
    Release();
    shot = KoGrabClient(View());
    EXPECT_EQ(KoPixel(shot, inside.x, inside.y), kKoWhite);
    EXPECT_EQ(Selection(0), (Ranges{{6, 15}}));
    EXPECT_EQ(Selection(1), Ranges());  // 800 Hz lies above the band
    EXPECT_EQ(Selection(3), (Ranges{{0, 5}}));  // 1.0 to 1.2 s at 600 Hz
    EXPECT_TRUE(frame->set.hasSelection);
    // The selected segments are drawn red.
    const wxPoint red = ClientOf(1.025f, 400);
    EXPECT_EQ(KoPixel(shot, red.x, red.y), KoRGB(240, 40, 40));

    Hold({WXK_SHIFT});
    DragData(1.375f, 450, 1.475f, 350);
    Drop();
    EXPECT_EQ(Selection(0), (Ranges{{6, 15}, {18, 20}}));
    EXPECT_EQ(Selection(3), (Ranges{{0, 5}}));

    Hold({WXK_CONTROL});
    DragData(0.975f, 450, 1.075f, 350);
    Drop();
    EXPECT_EQ(Selection(0), (Ranges{{6, 10}, {12, 15}, {18, 20}}));

    Hold({WXK_ALT});
    DragData(2.11f, 1250, 2.19f, 1150);
    Drop();
    EXPECT_EQ(Selection(2), (Ranges{{0, 11}}));
    EXPECT_EQ(Selection(0), Ranges());
    EXPECT_EQ(Selection(3), Ranges());
    EXPECT_FLOAT_EQ(frame->set.selMinTime, 2.0f);
    EXPECT_FLOAT_EQ(frame->set.selMaxTime, 2.5f);
}

TEST_F(KoViewToolsTest, TimeAndFrequencyBandsSpanTheView)
{
    KoToolModel::CurrentTool = KoToolModel::kTimeSelectTool;
    DragData(1.125f, 1500, 1.375f, 1700);  // far above every partial: the band takes all frequencies
    EXPECT_EQ(Selection(0), (Ranges{{13, 18}}));
    EXPECT_EQ(Selection(1), (Ranges{{13, 18}}));
    EXPECT_EQ(Selection(3), (Ranges{{3, 8}}));
    EXPECT_EQ(Selection(2), Ranges());
    EXPECT_FLOAT_EQ(frame->document.markerTime, 1.125f);  // the press put the marker there

    KoToolModel::CurrentTool = KoToolModel::kFreqSelectTool;
    DragData(3.0f, 700, 3.1f, 1000);  // right of every partial: the band takes all times
    EXPECT_EQ(Selection(1), (Ranges{{0, 21}}));
    EXPECT_EQ(Selection(0), Ranges());
    EXPECT_EQ(Selection(3), Ranges());
}

TEST_F(KoViewToolsTest, ALassoSelectsWhatItSurroundsAndLeavesNoLine)
{
    KoToolModel::CurrentTool = KoToolModel::kLassoTool;
    const wxPoint corners[] = {ClientOf(0.775f, 450), ClientOf(1.225f, 450), ClientOf(1.225f, 350),
                               ClientOf(0.775f, 350)};
    Press(corners[0]);
    for (const wxPoint& p : {corners[1], corners[2], corners[3]})
        MoveTo(p);
    const wxImage during = KoGrabClient(View());
    const wxPoint onLine = ClientOf(1.0f, 350);
    EXPECT_EQ(KoPixel(during, onLine.x, onLine.y), KoRGB(64, 64, 64));
    Release();
    EXPECT_EQ(Selection(0), (Ranges{{6, 15}}));
    EXPECT_EQ(Selection(3), Ranges());
    const wxImage after = KoGrabClient(View());
    EXPECT_EQ(KoPixel(after, onLine.x, onLine.y), kKoWhite);
}

TEST_F(KoViewToolsTest, EachDataToolChangesTheSelectionAsItsTransformAndOneUndoRestoresIt)
{
    Ko_ParSet& set = frame->set;
    {
        smLocker locker(set.accessLock);
        P(0).selection.AddRange(0, 21);
        P(3).selection.AddRange(5, 11);
        set.hasSelection = true;
        set.selMinTime = 0.5f;
        set.selMaxTime = 1.5f;
    }
    const KoViewScale& scale = View()->Scale();
    // From 1.0 s at 400 Hz, 40 px right and 20 px up.
    const wxPoint from = ClientOf(1.0f, 400), to = from + wxPoint(40, -20);
    int scrollX = 0, scrollY = 0;
    View()->GetViewScroll(&scrollX, &scrollY);
    KoDragTotals totals;
    totals.dt = 40 / scale.mPixelsPerSecond;
    totals.df = 20 / scale.mPixelsPerHz;
    totals.ratio = scale.FreqOfVirtualY(to.y + scrollY) / scale.FreqOfVirtualY(from.y + scrollY);
    totals.stretch =
        (scale.TimeOfVirtualX(to.x + scrollX) - 0.5f) / (scale.TimeOfVirtualX(from.x + scrollX) - 0.5f);
    // The picture equals a fresh drawing of the partials: what a drag
    // changed was drawn again.
    const auto differences = [&] {
        View()->Update();
        KoPixelBuffer fresh;
        const wxSize client = View()->GetClientSize();
        fresh.Resize(client.x, client.y);
        KoDrawVisiblePartials(&set, scale, scrollX, scrollY, fresh.Bounds(), fresh);
        int count = 0;
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
                count += View()->Layer().Pixels().Pixel(x, y) != fresh.Pixel(x, y);
        return count;
    };
    for (const int tool : kKoDataDragTools) {
        SCOPED_TRACE(tool);
        const SetSnapshot before = Snapshot(set);
        std::vector<std::vector<float>> expected;
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            auto copy = std::make_unique<Ko_Par>(3, 0);
            for (int32_t k = 0; k < P(i).PointCount(); ++k)
                copy->AppendElem(P(i).Row(k), 3);
            copy->UpdateStats();
            copy->selection = P(i).selection;
            if (copy->HasSelection())
                KoApplyExpectedDrag(tool, totals, *copy);
            expected.push_back(PointsOf(*copy));
        }
        KoToolModel::CurrentTool = tool;
        Drag(from, to, 4);
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const std::vector<float> actual = PointsOf(P(i));
            ASSERT_EQ(actual.size(), expected[size_t(i)].size());
            for (size_t k = 0; k < actual.size(); ++k)
                ASSERT_NEAR(actual[k], expected[size_t(i)][k], 1e-3f * std::max(1.0f, std::fabs(actual[k])))
                    << "partial " << i << " value " << k;
        }
        EXPECT_EQ(differences(), 0);
        ASSERT_TRUE(frame->document.Undo());
        EXPECT_EQ(Snapshot(set), before);
        EXPECT_FALSE(frame->document.UndoManager()->IsRecording());
        View()->Refresh();  // as the document does after an undo
    }
}

TEST_F(KoViewToolsTest, ABreakpointDragMovesOneBreakpointAndOneUndoPutsItBack)
{
    const SetSnapshot before = Snapshot(frame->set);
    // Breakpoint 4 of partial 1 (0.7 s, 800 Hz), 25 px right (past breakpoints
    // 5 and 6) and 20 px up.
    const wxPoint from = ClientOf(0.7f, 800);
    Press(from);
    EXPECT_EQ(View()->GetHitPartial(), 1);
    EXPECT_EQ(View()->GetHitPoint(), 4);
    EXPECT_FALSE(frame->set.hasSelection);
    for (const wxPoint step : {wxPoint(8, -5), wxPoint(16, -10), wxPoint(25, -20)}) {
        MoveTo(from + step);
        for (int32_t k = 1; k < P(1).PointCount(); ++k)
            ASSERT_LE(P(1).Time(k - 1), P(1).Time(k));
    }
    Release();
    EXPECT_NEAR(P(1).Time(6), 0.825f, 1e-5f);
    EXPECT_NEAR(P(1).Row(6)[kParFrequency], 880, 1e-3f);
    EXPECT_FLOAT_EQ(P(1).maxFreq, 880);
    EXPECT_EQ(P(1).PointCount(), 21);
    ASSERT_TRUE(frame->document.Undo());
    EXPECT_EQ(Snapshot(frame->set), before);
}

TEST_F(KoViewToolsTest, AClickOfTheTimeToolSetsTheMarkerAndKeepsTheSelection)
{
    P(2).selection.AddRange(0, 11);
    frame->set.hasSelection = true;
    KoToolModel::CurrentTool = KoToolModel::kTimeSelectTool;
    const wxPoint at = ClientOf(1.5f, 1000);
    Press(at);
    Release();
    EXPECT_FLOAT_EQ(frame->document.markerTime, 1.5f);
    EXPECT_EQ(Selection(2), (Ranges{{0, 11}}));
    // Drawn over the black partial at 400 Hz in white.
    const wxImage shot = KoGrabClient(View());
    bool whiteOnPartial = false;
    for (int dy = -1; dy <= 1; ++dy)
        whiteOnPartial |= KoPixel(shot, at.x, ClientOf(1.5f, 400).y + dy) == kKoWhite;
    EXPECT_TRUE(whiteOnPartial);

    // A press in the scroller's frequency strip puts it at 0.
    mSimulator.MouseMove(Scroller()->ClientToScreen(wxPoint(10, 100)));
    mSimulator.MouseClick();
    ASSERT_TRUE(KoYieldUntil([&] { return frame->document.markerTime == 0; }));
}

TEST_F(KoViewToolsTest, AClickBeforeTheFirstSlotIsLoggedAndKeepsTheSelection)
{
    P(0).selection.AddRange(0, 21);
    frame->set.hasSelection = true;
    KoLogCapture log;
    // The view starts at 0 s; a hit test of a negative time needs a canvas
    // scrolled left of it, which the scroller never allows: test the view's
    // own entry instead.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    EXPECT_FALSE(View()->ClickTestSelect(press, -10, 4750, -0.05f, 400));
    EXPECT_TRUE(log.Contains("time slot out of time set range!"));
    EXPECT_EQ(Selection(0), (Ranges{{0, 21}}));
}

TEST_F(KoViewToolsTest, ADragEndsWhateverHappensToTheMouse)
{
    P(0).selection.AddRange(0, 21);
    frame->set.hasSelection = true;
    frame->set.selMinTime = 0.5f;
    frame->set.selMaxTime = 1.5f;
    const SetSnapshot before = Snapshot(frame->set);
    KoUndoManager& undo = *frame->document.UndoManager();

    // The tool changes mid-drag: the release still ends the move.
    KoToolModel::CurrentTool = KoToolModel::kMoveTool;
    Press(ClientOf(1.0f, 400));
    MoveTo(ClientOf(1.1f, 450));
    KoToolModel::CurrentTool = KoToolModel::kRectSelectTool;
    Release();
    EXPECT_FALSE(View()->HasCapture());
    EXPECT_FALSE(undo.IsRecording());
    EXPECT_NEAR(P(0).startTime, 0.6f, 1e-5f);
    ASSERT_TRUE(frame->document.Undo());
    EXPECT_EQ(Snapshot(frame->set), before);

    // The capture is lost mid-drag.
    KoToolModel::CurrentTool = KoToolModel::kFreqShiftTool;
    Press(ClientOf(1.0f, 400));
    MoveTo(ClientOf(1.0f, 450));
    EXPECT_TRUE(undo.IsRecording());
    wxMouseCaptureLostEvent lost(View()->GetId());
    lost.SetEventObject(View());
    View()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(View()->IsDragging());
    EXPECT_FALSE(View()->HasCapture());
    EXPECT_FALSE(undo.IsRecording());
    ASSERT_TRUE(KoMouseUp(mSimulator));
    ASSERT_TRUE(frame->document.Undo());
    EXPECT_EQ(Snapshot(frame->set), before);

    // A second button during a drag neither captures again nor ends it.
    Press(ClientOf(1.0f, 400));
    ASSERT_TRUE(KoMouseDown(mSimulator, wxMOUSE_BTN_RIGHT));
    ASSERT_TRUE(KoMouseUp(mSimulator, wxMOUSE_BTN_RIGHT));
    EXPECT_TRUE(View()->IsDragging());
    MoveTo(ClientOf(1.0f, 450));
    Release();
    EXPECT_FALSE(undo.IsRecording());
    const float df = float(ClientOf(1.0f, 400).y - ClientOf(1.0f, 450).y) / View()->Scale().mPixelsPerHz;
    EXPECT_NEAR(P(0).minFreq, 400 + df, 1e-2f);
}

TEST_F(KoViewToolsTest, DraggingOutsideTheViewScrollsIt)
{
    KoToolModel::CurrentTool = KoToolModel::kRectSelectTool;
    const int width = View()->GetClientSize().x;
    Press(ClientOf(2.125f, 1300));
    MoveTo(wxPoint(width + 30, ClientOf(0, 1100).y));
    ASSERT_TRUE(KoYieldUntil([&] { return ScrollX() >= 60; }));
    Release();
    EXPECT_EQ(Selection(2), (Ranges{{3, 11}}));  // 2.15 s to the end
    EXPECT_EQ(frame->hbar->GetThumbPosition(), ScrollX());
}

TEST_F(KoViewToolsTest, TheScrubToolWritesTimeAndClampedPitch)
{
    KoFakePlayback playback;
    playback.set = &frame->set;
    playback.playing = true;
    KoSetPlaybackCursor(&playback);
    KoToolModel::CurrentTool = KoToolModel::kScrubTool;

    Hold({WXK_ALT});
    Press(wxPoint(ClientOf(1.0f, 0).x, 0));
    EXPECT_FLOAT_EQ(playback.scrubTime, 1.0f);
    EXPECT_FLOAT_EQ(playback.pitchFactor, 4);
    MoveTo(wxPoint(ClientOf(1.5f, 0).x, View()->GetClientSize().y / 2));
    EXPECT_FLOAT_EQ(playback.scrubTime, 1.5f);
    EXPECT_NEAR(playback.pitchFactor, 1, 0.02f);
    MoveTo(wxPoint(ClientOf(1.5f, 0).x, View()->GetClientSize().y + 40));  // below the view
    EXPECT_FLOAT_EQ(playback.pitchFactor, 0.25f);
    Release();
    Drop();
    EXPECT_EQ(playback.scrubTime, -1);

    // Another set playing: nothing is scrubbed.
    Ko_ParSet other(0, true);
    playback.set = &other;
    const int writes = playback.scrubWrites;
    Press(ClientOf(1.0f, 400));
    MoveTo(ClientOf(1.2f, 400));
    EXPECT_EQ(playback.scrubWrites, writes);
    Release();
}

}
