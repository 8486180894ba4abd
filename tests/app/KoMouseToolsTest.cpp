// The view's mouse tools in a real document window: a tool chosen by its
// key, a drag of the selection that changes the partials through the
// document's own edits, and one Ctrl+Z that takes the whole drag back.

#include "KoEditingFixture.h"

#include "KoDragExpectations.h"
#include "KoModelFixtures.h"

#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/uiaction.h>

#include <cmath>

namespace {

class KoMouseToolsTest : public KoEditingTest {
protected:
    void TearDown() override
    {
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        KoEditingTest::TearDown();
    }

    static wxPoint ClientOf(KoView* view, float seconds, float hz)
    {
        int x = 0, y = 0;
        view->GetViewScroll(&x, &y);
        return wxPoint(view->Scale().VirtualXOfTime(seconds) - x, view->Scale().VirtualYOfFreq(hz) - y);
    }

    // Moves the mouse to client p of the view and lets its idle step see it.
    void MoveTo(KoView* view, const wxPoint& p)
    {
        mUser.MouseMove(view->ClientToScreen(p));
        ASSERT_TRUE(KoYieldUntil([&] { return view->GetLastMouseX() == p.x && view->GetLastMouseY() == p.y; }));
        KoYieldFor(std::chrono::milliseconds(10));
    }

    void Drag(KoView* view, const wxPoint& from, const wxPoint& to, int steps)
    {
        MoveTo(view, from);
        mUser.MouseDown();
        ASSERT_TRUE(KoYieldUntil([&] { return view->IsDragging(); }));
        for (int i = 1; i <= steps; ++i)
            MoveTo(view, from + (to - from) * i / steps);
        mUser.MouseUp();
        ASSERT_TRUE(KoYieldUntil([&] { return !view->IsDragging(); }));
        KoYieldFor(std::chrono::milliseconds(10));
    }
};

TEST_F(KoMouseToolsTest, EachDragToolChangesTheSelectionAsItsTransformAndCtrlZRestoresIt)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    SelectPartial(document, 0);  // 1 s to 2 s at 200 Hz
    KoView* view = document->mView;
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
        const std::vector<float> actual = PointsOf(*set.Partial(0));
        const std::vector<float> wanted = PointsOf(*expected);
        ASSERT_EQ(actual.size(), wanted.size());
        for (size_t k = 0; k < actual.size(); ++k)
            ASSERT_NEAR(actual[k], wanted[k], 1e-3f * std::max(1.0f, std::fabs(wanted[k]))) << "value " << k;
        EXPECT_EQ(PointsOf(*set.Partial(1)), before.partials[1].points) << "unselected partials stay";
        EXPECT_TRUE(document->IsDirty());

        Press('z', wxMOD_CONTROL);
        EXPECT_EQ(Snapshot(set), before) << "one undo takes the whole drag back";
    }
}

}
