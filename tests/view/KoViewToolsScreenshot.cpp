/*
 * Drives the view with real mouse events over an imported partial set and saves a PNG of the frame
 * after each step, in a test that is disabled by default. A 1100 x 640 frame is filled from the
 * file, zoomed, and scrolled to its lowest frequencies. Local lambdas turn data points into screen
 * points, move the pointer and wait until the view has seen it, and run drags that can save a shot
 * while the button is still down. The steps run in order on the one set: rectangle select, move
 * and undo, time stretch and undo, lasso, a time band during playback, then a zoomed breakpoint
 * drag.
 */
#include "KoViewTestFrame.h"
#include "formats/KoImport.h"
#include "view/KoToolModel.h"

#include <wx/uiaction.h>

#include <cstdlib>

namespace {

// Not a test: loads a real partial file (KORVO_VIEW_PARTIALS, e.g. what
// korvo-cli analyze makes of examples/chord.wav), works on it with the mouse
// tools and saves a screenshot after each step for looking at.
// scripts/view-screenshot.sh runs it.
TEST(KoViewToolsScreenshot, DISABLED_RealSound)
{
    const char* path = std::getenv("KORVO_VIEW_PARTIALS");
    ASSERT_TRUE(path) << "set KORVO_VIEW_PARTIALS to a partial file";
    KoImportResult imported;
    // The partials are imported before the frame exists, so a missing or bad file fails the test
    // without opening a window.
    ASSERT_EQ(KoImportPartialFile(path, imported), KoImportStatus::kImported);

    KoViewTestFrame* frame = new KoViewTestFrame(wxSize(1100, 640));
    ASSERT_TRUE(frame->Settle());
    frame->set.minTimeSpan = imported.set->minTimeSpan;
    frame->set.CopyFrom(*imported.set, false, true, false, 0, false);
    frame->Load();
    KoView* view = frame->view;
    frame->scroller->ZoomXY(1.25f, 2.5f);
    // Scrolling to the bottom after the zoom shows the lowest frequencies at the new scale.
    frame->scroller->SetScroll(0, view->GetVirtualSize().y - view->GetClientSize().y, true);
    frame->document.markerTime = 0.8f;
    ASSERT_TRUE(KoWaitForRepaint(view));

    // Each shot waits for a repaint and an idle step, so it holds what the last event drew.
    auto save = [&](const std::string& name) {
        KoWaitForRepaint(view);
        KoWaitUntilIdle();
        EXPECT_TRUE(KoSaveScreenshot(frame, name)) << name;
    };
    wxUIActionSimulator mouse;
    // Gives the screen point of a data point at the current scroll, computed on each call so it
    // follows later zooms and scrolls.
    auto at = [&](float seconds, float hz) {
        int x = 0, y = 0;
        view->GetViewScroll(&x, &y);
        return view->ClientToScreen(
            wxPoint(view->Scale().VirtualXOfTime(seconds) - x, view->Scale().VirtualYOfFreq(hz) - y));
    };
    auto moveTo = [&](const wxPoint& screen) {
        KoMovePointer(mouse, screen);
        const wxPoint client = view->ScreenToClient(screen);
        // Waiting for the view's recorded mouse position keeps the next press or shot from running
        // ahead of the pointer.
        KoYieldUntil([&] { return view->GetLastMouseX() == client.x && view->GetLastMouseY() == client.y; });
        KoWaitUntilIdle();
    };
    auto drag = [&](const wxPoint& from, const wxPoint& to, const std::string& during) {
        moveTo(from);
        KoMouseDown(mouse);
        // Moves in six equal steps from start to end; if a name is given, the shot is taken with
        // the button still down.
        for (int i = 1; i <= 6; ++i)
            moveTo(from + (to - from) * i / 6);
        if (!during.empty())
            save(during);
        KoMouseUp(mouse);
    };

    KoToolModel::CurrentTool = KoToolModel::kRectSelectTool;
    drag(at(0.5f, 850), at(1.2f, 150), "tools-1-band.png");
    save("tools-2-selected.png");
    KoToolModel::CurrentTool = KoToolModel::kMoveTool;
    drag(at(0.9f, 700), at(1.1f, 900), "tools-3-moving.png");
    save("tools-4-moved.png");
    // Undo restores the moved partials; the refresh draws them again before the next shot.
    frame->document.Undo();
    view->Refresh();
    save("tools-5-undone.png");
    KoToolModel::CurrentTool = KoToolModel::kTimeStretchTool;
    drag(at(1.0f, 400), at(1.4f, 400), "tools-6-stretching.png");
    frame->document.Undo();
    view->Refresh();
    KoToolModel::CurrentTool = KoToolModel::kLassoTool;
    const wxPoint lasso[] = {at(1.3f, 300), at(1.9f, 250), at(2.3f, 700), at(1.6f, 850), at(1.2f, 600)};
    moveTo(lasso[0]);
    mouse.MouseDown();
    for (const wxPoint& p : lasso)
        moveTo(p);
    // Ending 3 px right of the first corner brings the path back beside its start before the shot.
    moveTo(lasso[0] + wxPoint(3, 0));
    save("tools-7-lasso.png");
    mouse.MouseUp();
    save("tools-8-lassoed.png");

    KoFakePlayback playback;
    playback.set = &frame->set;
    playback.playing = true;
    // A fake playback of this set at 1.05 s lets the time-band shot show the playing position
    // together with the marker.
    playback.time = 1.05f;
    KoSetPlaybackCursor(&playback);
    KoToolModel::CurrentTool = KoToolModel::kTimeSelectTool;
    drag(at(0.6f, 500), at(1.4f, 500), "tools-9-time-band-marker-wiper.png");
    // The cursor is cleared right after the drag, so the later steps see no playback.
    KoSetPlaybackCursor(nullptr);

    frame->scroller->ZoomXY(4, 2);
    // Scrolls so that 0.45 s is at the left edge and 700 Hz at the top.
    frame->scroller->SetScroll(view->Scale().VirtualXOfTime(0.45f), view->Scale().VirtualYOfFreq(700), true);
    KoWaitForRepaint(view);
    KoToolModel::CurrentTool = KoToolModel::kSelectTool;
    save("tools-10-zoomed.png");
    // A breakpoint of the partial near 440 Hz, dragged up and past two
    // neighbours.
    view->GetPartials()->SelectNone();
    view->Refresh();
    drag(at(1.0f, 440), at(1.06f, 500), "tools-11-breakpoint.png");
    save("tools-12-breakpoint-moved.png");
    frame->Destroy();
}

}
