// The view's mouse tools in a real document window: a tool chosen by its
// key, a drag of the selection that changes the partials through the
// document's own edits, and one Ctrl+Z that takes the whole drag back.

#include "KoEditingFixture.h"

#include "KoDragExpectations.h"
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "view/KoScroller.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>

namespace {

class KoMouseToolsTest : public KoEditingTest {
protected:
    void TearDown() override
    {
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        KoEditingTest::TearDown();
    }

    static wxPoint ClientOf(KoView* view, float seconds, float hz) { return KoClientOf(view, seconds, hz); }

    void MoveTo(KoView* view, const wxPoint& p) { KoMoveMouseTo(mUser, view, p); }
    void Drag(KoView* view, const wxPoint& from, const wxPoint& to, int steps)
    {
        KoDragMouse(mUser, view, from, to, steps);
    }
};

TEST_F(KoMouseToolsTest, EachDragToolChangesTheSelectionAsItsTransformAndCtrlZRestoresIt)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    SelectPartial(document, 0);  // 1 s to 2 s at 200 Hz
    KoView* view = document->View();
    const KoViewScale& scale = view->Scale();
    const wxPoint from = ClientOf(view, 1.5f, 300);
    const wxPoint to = from + wxPoint(40, -20);
    int scrollX = 0, scrollY = 0;
    view->GetViewScroll(&scrollX, &scrollY);
    KoDragTotals totals;
    totals.dt = 40 / scale.mPixelsPerSecond;
    totals.df = 20 / scale.mPixelsPerHz;
    totals.ratio = scale.FreqOfVirtualY(to.y + scrollY) / scale.FreqOfVirtualY(from.y + scrollY);
    totals.stretch = (scale.TimeOfVirtualX(to.x + scrollX) - 1.0f) / (scale.TimeOfVirtualX(from.x + scrollX) - 1.0f);

    const struct {
        char key;
        int tool;
    } tools[] = {{'h', KoToolModel::kFreqShiftTool},
                 {'t', KoToolModel::kTransposeTool},
                 {'m', KoToolModel::kMoveTool},
                 {'l', KoToolModel::kTimeOffsetTool},
                 {'e', KoToolModel::kTimeStretchTool}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.key);
        const SetSnapshot before = Snapshot(set);
        auto expected = std::make_unique<Ko_Par>(3, 0);
        for (int32_t k = 0; k < set.Partial(0)->PointCount(); ++k)
            expected->AppendElem(set.Partial(0)->Row(k), 3);
        expected->UpdateStats();
        expected->selection = set.Partial(0)->selection;
        KoApplyExpectedDrag(t.tool, totals, *expected);

        Press(t.key);
        ASSERT_EQ(KoToolModel::CurrentTool, t.tool);
        Drag(view, from, to, 4);
        EXPECT_TRUE(KoSetInvariantsHold(set)) << "after the drag";
        const std::vector<float> actual = PointsOf(*set.Partial(0));
        const std::vector<float> wanted = PointsOf(*expected);
        ASSERT_EQ(actual.size(), wanted.size());
        for (size_t k = 0; k < actual.size(); ++k)
            ASSERT_NEAR(actual[k], wanted[k], 1e-3f * std::max(1.0f, std::fabs(wanted[k]))) << "value " << k;
        EXPECT_EQ(PointsOf(*set.Partial(1)), before.partials[1].points) << "unselected partials stay";
        EXPECT_TRUE(document->IsDirty());

        Press('z', wxMOD_CONTROL);
        EXPECT_EQ(Snapshot(set), before) << "one undo takes the whole drag back";
        EXPECT_TRUE(KoSetInvariantsHold(set)) << "after the undo";
    }
}

// As a user: select all, drag everything 0.5 s later with the Move tool,
// save, open the file again: every point is there, 0.5 s later.
TEST_F(KoMouseToolsTest, AMoveDragIsSavedAndReadBackWhole)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    KoView* view = document->View();
    Press('a', wxMOD_CONTROL);
    ASSERT_TRUE(set.hasSelection);
    const std::vector<float> times = Values(set, 0);
    Press('m');
    ASSERT_EQ(KoToolModel::CurrentTool, KoToolModel::kMoveTool);
    const float pixelsPerSecond = view->Scale().mPixelsPerSecond;
    const int pixels = int(std::lround(0.5f * pixelsPerSecond));
    const float dt = float(pixels) / pixelsPerSecond;
    const wxPoint from = ClientOf(view, 1.5f, 200);
    Drag(view, from, from + wxPoint(pixels, 0), 5);
    EXPECT_TRUE(KoSetInvariantsHold(set));

    const std::string path = mTemp.File("moved.sdif");
    ASSERT_TRUE(document->DoSaveAs(path, 0, false));
    document->Close();
    FlushDestroyed();
    App().DoOpen(path);
    ASSERT_EQ(Documents().size(), 1u);
    const Ko_ParSet& reopened = *Documents()[0]->Partials();
    EXPECT_TRUE(KoSetInvariantsHold(reopened));
    std::vector<float> read = Values(reopened, 0);
    std::vector<float> wanted;
    for (float t : times)
        wanted.push_back(t + dt);
    std::sort(read.begin(), read.end());
    std::sort(wanted.begin(), wanted.end());
    ASSERT_EQ(read.size(), wanted.size()) << "every point is there";
    for (size_t k = 0; k < read.size(); ++k)
        EXPECT_NEAR(read[k], wanted[k], 1e-4f) << "point " << k;
}

// Keys and menu commands wait while a drag holds the data: Ctrl+A, Ctrl+0
// and Ctrl+Z pressed during a Move drag change nothing, and one undo after
// the release takes back exactly the drag.
TEST_F(KoMouseToolsTest, EditingKeysWaitForTheEndOfADrag)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    KoView* view = document->View();
    SelectPartial(document, 0);
    const SetSnapshot before = Snapshot(set);
    Press('m');
    const wxPoint from = ClientOf(view, 1.5f, 200);
    MoveTo(view, from);
    mUser.MouseDown();
    ASSERT_TRUE(KoYieldUntil([&] { return view->IsDragging(); }));
    MoveTo(view, from + wxPoint(20, 0));
    const SetSnapshot during = Snapshot(set);
    for (const int key : {int('a'), int('0'), int('z'), int('b')})
        Press(key, wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), during) << "the keys changed nothing";
    EXPECT_FALSE(MenuEnabled(document, kCmdSelectAll));
    MoveTo(view, from + wxPoint(40, 0));
    mUser.MouseUp();
    ASSERT_TRUE(KoYieldUntil([&] { return !view->IsDragging(); }));
    wxYield();  // what the drag's end queued
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_TRUE(document->IsDirty());
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), before) << "one undo takes back the drag";
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
}

// The Move Display tool drags the canvas along with the mouse, as the
// scroll bars move it, and leaves the partials and the selection alone.
TEST_F(KoMouseToolsTest, MoveDisplayDragsTheVisibleAreaAndNotTheData)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    SelectPartial(document, 0);
    KoView* view = document->View();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Command(document, kCmdZoomIn));
    const SetSnapshot before = Snapshot(set);
    int x0 = 0, y0 = 0;
    view->GetViewScroll(&x0, &y0);
    ASSERT_GE(y0, 60) << "room to scroll up";

    // A key first, as the other drag tests press one: without it the first
    // simulated pointer move under Xvfb reaches no window.
    Press('a');
    ASSERT_TRUE(KoToolModel::CanChoose(KoToolModel::kMoveDisplayTool));
    KoToolModel::DoSetTool(KoToolModel::kMoveDisplayTool, false);
    const wxPoint from(300, 200);
    // The canvas follows the mouse left and down: later times, higher
    // frequencies come into view.
    // (The view moves under the mouse: the positions its events report are
    // not waited for, as Drag does.)
    MoveTo(view, from);
    mUser.MouseDown();
    ASSERT_TRUE(KoYieldUntil([&] { return view->IsDragging(); }));
    for (int i = 1; i <= 4; ++i) {
        KoMovePointer(mUser, view->ClientToScreen(from + wxPoint(-30, 15) * i));
    }
    mUser.MouseUp();
    ASSERT_TRUE(KoYieldUntil([&] { return !view->IsDragging(); }));
    int x1 = 0, y1 = 0;
    view->GetViewScroll(&x1, &y1);
    EXPECT_EQ(x1, x0 + 120);
    EXPECT_EQ(y1, y0 - 60);
    EXPECT_EQ(document->TimeScrollBar()->GetThumbPosition(), x1);
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
}

}
