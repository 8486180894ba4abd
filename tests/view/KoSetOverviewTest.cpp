#include "../model/KoModelFixtures.h"
#include "KoDenseTestSet.h"
#include "KoFakeViewDocument.h"
#include "KoSetInvariants.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"
#include "view/KoDataDrag.h"
#include "view/KoPartialRaster.h"
#include "view/KoToolModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Zoomed out as far as the zoom goes, strides from hundreds to 2 (listed
// partials, or the time index), and stride 1 (the time index alone).
constexpr float kPixelsPerSecond[] = {1.0f, 2.0f, 8.0f, 40.0f, 200.0f, 1500.0f};

KoViewScale ScaleAt(float pixelsPerSecond)
{
    KoViewScale scale;
    scale.SetExtent(20);
    scale.mPixelsPerSecond = pixelsPerSecond;
    return scale;
}

// In the middle of a drag the set's time index and selection bounds lag
// behind until it ends: only a layer that saw the drag's steps can follow.
enum class When { kAfterAnEdit, kDuringADrag };

int ScrollY(const KoViewScale& scale) { return std::max(0, scale.VirtualHeight() - kHeight - 100); }

int Differences(const KoPixelBuffer& a, const KoPixelBuffer& b)
{
    int differences = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            differences += a.Pixel(column, row) != b.Pixel(column, row);
    return differences;
}

// One layer per zoom follows the edits as the window does (a refresh after
// each, the drag's moved partials at each step); after every edit each draws
// exactly what a fresh layer and the full drawing draw, and none of them
// visited every partial again. Tolerance zero.
class KoSetOverviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        FillDenseSet(set, 2000, 20, 11);
        for (int i = 0; i < 40; ++i)
            set.AppendElem(MakeRamp(30 + 97 * i, 0.5f * float(i % 7), 0.003f, 80.0f + 37.0f * float(i)).release());
        set.UpdateTimeSet();
        KoEdit::UpdateSelectionBounds(set);
        for (const float pps : kPixelsPerSecond) {
            layers.push_back(std::make_unique<KoPartialLayer>());
            layers.back()->Resize(kWidth, kHeight);
            const KoViewScale scale = ScaleAt(pps);
            layers.back()->ScrollTo(0, ScrollY(scale));
            layers.back()->Render(&set, scale);
        }
    }

    // Selects the points from `first` to one before `end` in every partial
    // whose index is a multiple of `every`.
    void Select(int every, uint32_t first, uint32_t end)
    {
        set.SelectNone();
        for (int32_t i = 0; i < set.PartialCount(); i += every) {
            Ko_Par& partial = *set.Partial(i);
            const uint32_t count = uint32_t(partial.PointCount());
            if (std::min(first, count) < std::min(end, count))
                partial.selection.AddRange(std::min(first, count), std::min(end, count));
        }
        KoEdit::UpdateSelectionBounds(set);
    }

    void ExpectFollowed(const std::string& step, When when = When::kAfterAnEdit)
    {
        if (when == When::kAfterAnEdit) {
            ASSERT_TRUE(KoSetInvariantsHold(set)) << "after " << step;
        }
        for (size_t k = 0; k < layers.size(); ++k) {
            const KoViewScale scale = ScaleAt(kPixelsPerSecond[k]);
            KoPartialLayer& layer = *layers[k];
            const int64_t wholeTakes = layer.Overview().WholeTakes();
            layer.EditedAll();
            layer.Render(&set, scale);
            EXPECT_EQ(layer.Overview().WholeTakes(), wholeTakes) << step << ": the overview visited every partial";

            KoPartialLayer fresh;
            fresh.Resize(kWidth, kHeight);
            fresh.ScrollTo(0, ScrollY(scale));
            fresh.Render(&set, scale);
            KoPixelBuffer full;
            full.Resize(kWidth, kHeight);
            KoDrawVisiblePartials(&set, scale, 0, ScrollY(scale), full.Bounds(), full);
            EXPECT_EQ(Differences(layer.Pixels(), full), 0) << step << ", " << kPixelsPerSecond[k] << " px/s";
            if (when == When::kAfterAnEdit) {
                EXPECT_EQ(Differences(fresh.Pixels(), full), 0) << step << ", " << kPixelsPerSecond[k] << " px/s";
            }
        }
    }

    Ko_ParSet set{0, true};
    KoFakeViewDocument document{set};
    std::vector<std::unique_ptr<KoPartialLayer>> layers;
};

TEST_F(KoSetOverviewTest, EditedOverviewDrawsWhatAFreshOneAndTheFullDrawingDraw)
{
    KoUndoManager& undo = *document.UndoManager();
    Select(3, 0, 40);
    document.RecordEditUndo(false);
    ASSERT_TRUE(document.DoTranspose(1.7f, false));
    document.RecordEditRedo(false);
    ExpectFollowed("a transpose of the selection");

    Select(5, 0, 1000);  // whole partials leave
    std::shared_ptr<Ko_ParSet> clip = KoEdit::CutSelection(set, undo);
    ASSERT_TRUE(clip);
    ExpectFollowed("a cut of whole partials");

    Select(4, 10, 50);  // heads stay, the middles leave, tails become partials
    ASSERT_TRUE(KoEdit::CutSelection(set, undo));
    ExpectFollowed("a cut of the middles");

    ASSERT_TRUE(document.Undo());
    ExpectFollowed("undo of the cut");
    ASSERT_TRUE(document.Redo());
    ExpectFollowed("redo of the cut");

    ASSERT_TRUE(KoEdit::Paste(set, *clip, 3.0f, undo));
    ExpectFollowed("a paste");

    Select(7, 0, 25);
    ASSERT_TRUE(KoEdit::SliceSelection(set, undo));
    ExpectFollowed("a slice");
    Select(6, 5, 30);
    ASSERT_TRUE(KoEdit::ClearSelection(set, undo));
    ExpectFollowed("a clear");

    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(document.Undo());
    ExpectFollowed("four undos");

    // A drag with the move tool, followed as the window follows it.
    Select(9, 0, 1000);
    {
        const KoViewScale scale = ScaleAt(200);
        KoDataDrag drag(document, set, KoToolModel::kMoveTool, false);
        int x = 200, y = scale.VirtualYOfFreq(500);
        for (int step = 0; step < 5; ++step) {
            ASSERT_TRUE(drag.Step(KoMakeDragMove(scale, x, y, x + 150, y - 20)));
            x += 150;
            y -= 20;
            for (auto& layer : layers)
                layer->PartialsMoved(set, drag.ChangedPartials(), {0, 0, 1 << 30, 1 << 30});
            ExpectFollowed("step " + std::to_string(step) + " of a drag", When::kDuringADrag);
        }
        drag.Finish();
    }
    ExpectFollowed("the end of a drag");
    ASSERT_TRUE(document.Undo());
    ExpectFollowed("undo of the drag");
}

}
