#include "../model/KoModelFixtures.h"
#include "KoDenseTestSet.h"
#include "view/KoPartialRaster.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

constexpr KoColour kGrey240 = KoRGB(240, 240, 240);
constexpr KoColour kUnselectedDot = KoRGB(90, 45, 45);
constexpr KoColour kBlueDot = KoRGB(20, 20, 200);
constexpr KoColour kRedDot = KoRGB(200, 20, 20);

TEST(KoPartialRaster, SegmentColourFollowsTheEndAmplitude)
{
    struct Case {
        float amplitude;
        bool selected;
        KoColour colour;
    };
    const Case cases[] = {
        {0, false, KoRGB(240, 240, 240)},
        {0.02f, false, KoRGB(120, 120, 120)},
        {0.01f, true, KoRGB(240, 100, 100)},
        {0.02f, true, KoRGB(240, 40, 40)},
        {0.04f, false, KoRGB(0, 0, 0)},
        {0.5f, true, KoRGB(240, 0, 0)},
        {-0.01f, false, KoRGB(255, 255, 255)},
        {std::numeric_limits<float>::quiet_NaN(), false, KoRGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KoSegmentColour(c.amplitude, c.selected), c.colour) << c.amplitude << (c.selected ? " selected" : "");
}

// A 400 x 300 window on a 2-second canvas scrolled to its lowest
// frequencies: client x = 200 t, client y = 300 - round(f / 4).
struct RasterFixture : testing::Test {
    Ko_ParSet set{0, true};
    KoViewScale scale;
    KoPixelBuffer buffer;
    int scrollX = 0;
    int scrollY = 0;

    RasterFixture()
    {
        scale.SetExtent(2);
        scrollY = scale.VirtualHeight() - 300;
        buffer.Resize(400, 300);
    }
    Ko_Par* Add(std::unique_ptr<Ko_Par> partial)
    {
        set.AppendElem(partial.get());
        return partial.release();
    }
    void Draw() { KoDrawVisiblePartials(&set, scale, scrollX, scrollY, buffer.Bounds(), buffer); }
    KoColour At(float seconds, float hz) const
    {
        return buffer.Pixel(scale.VirtualXOfTime(seconds) - scrollX, scale.VirtualYOfFreq(hz) - scrollY);
    }
};

TEST_F(RasterFixture, GreysByAmplitudeRedWhereSelectedAndDotsInTheirColours)
{
    Add(MakePartial({{0.5f, 200, 0.03f}, {1.0f, 200, 0}}));
    Add(MakePartial({{0.5f, 600, 0.01f}, {1.0f, 600, 0.02f}}));
    Ko_Par* selected = Add(MakePartial({{0.5f, 1000, 0.02f}, {1.0f, 1000, 0.01f}}));
    selected->selection.AddRange(0, 2);
    set.minTimeSpan = 0.5f;  // stride 1: dots shown
    Draw();

    EXPECT_EQ(At(0.75f, 200), kGrey240);
    EXPECT_EQ(At(1.0f, 200), kBlueDot);  // amplitude 0
    EXPECT_EQ(At(0.5f, 200), kUnselectedDot);
    EXPECT_EQ(At(0.75f, 600), KoRGB(120, 120, 120));
    EXPECT_EQ(At(0.75f, 1000), KoRGB(240, 100, 100));
    EXPECT_EQ(At(0.5f, 1000), kRedDot);
    EXPECT_EQ(At(1.0f, 1000), kRedDot);
    // Lines are 3 pixels high, dots 5.
    EXPECT_EQ(buffer.Pixel(150, 250 - 1), kGrey240);
    EXPECT_EQ(buffer.Pixel(150, 250 + 1), kGrey240);
    EXPECT_EQ(buffer.Pixel(150, 250 - 2), kKoWhite);
    EXPECT_EQ(buffer.Pixel(200, 250 + 2), kBlueDot);
    EXPECT_EQ(buffer.Pixel(200, 250 + 3), kKoWhite);
    EXPECT_EQ(buffer.Pixel(203, 250), kKoWhite);
}

TEST_F(RasterFixture, SelectedSegmentsNeedBothEndsWithDotsAndTheStartWithout)
{
    // Breakpoints every 10 ms: stride 5 at 200 px/s, 1 at 1000 px/s.
    Ko_Par* partial = Add(MakeRamp(21, 0.5f, 0.01f, 800));
    set.minTimeSpan = 0.01f;
    partial->selection.AddRange(5, 6);

    Draw();  // stride 5: points 0, 5, 10, 15, 20 drawn, no dots
    EXPECT_EQ(At(0.525f, 802.5f), KoSegmentColour(0.1f, false));
    EXPECT_EQ(At(0.575f, 807.5f), KoSegmentColour(0.1f, true));  // starts at the selected point 5
    EXPECT_EQ(At(0.625f, 812.5f), KoSegmentColour(0.1f, false));

    scale.mPixelsPerSecond = 1000;
    scrollX = 300;
    partial->selection.AddRange(6, 7);
    Draw();  // stride 1: segment 5-6 is selected, 4-5 and 6-7 are not
    EXPECT_EQ(At(0.545f, 804.5f), KoSegmentColour(0.1f, false));
    EXPECT_EQ(At(0.555f, 805.5f), KoSegmentColour(0.1f, true));
    EXPECT_EQ(At(0.565f, 806.5f), KoSegmentColour(0.1f, false));
}

TEST_F(RasterFixture, ShortPartialsVanishAtCoarseStrides)
{
    Add(MakeRamp(6, 0.5f, 0.01f, 400));  // 6 breakpoints
    Add(MakeRamp(7, 0.5f, 0.01f, 800));  // 7 breakpoints: stride 5 < 6 draws it
    set.minTimeSpan = 0.01f;

    Draw();
    EXPECT_EQ(At(0.52f, 402), kKoWhite);
    EXPECT_NE(At(0.52f, 802), kKoWhite);

    scale.mPixelsPerSecond = 700;  // stride 1
    Draw();
    EXPECT_NE(At(0.52f, 402), kKoWhite);
}

TEST_F(RasterFixture, LaterPartialsAreDrawnOverEarlierOnes)
{
    Add(MakePartial({{0.5f, 400, 0.04f}, {1.0f, 400, 0.04f}}));  // black
    Add(MakePartial({{0.75f, 200, 0}, {0.75f, 600, 0}}));        // light grey, crossing it
    set.minTimeSpan = 0.1f;
    Draw();
    EXPECT_EQ(At(0.6f, 400), KoRGB(0, 0, 0));
    EXPECT_EQ(At(0.75f, 400), kGrey240);
}

TEST_F(RasterFixture, SetsWithoutAmplitudesDrawNothingAndMixedWidthsAreSafe)
{
    auto narrow = std::make_unique<Ko_Par>(2, 0);
    const float point[2][2] = {{0.5f, 400}, {1.0f, 400}};
    narrow->AppendElem(point[0], 2);
    narrow->AppendElem(point[1], 2);
    narrow->UpdateStats();
    Ko_Par* first = Add(std::move(narrow));
    set.minTimeSpan = 0.1f;
    buffer.Fill(buffer.Bounds(), KoRGB(1, 2, 3));
    Draw();
    EXPECT_EQ(At(0.75f, 400), kKoWhite);  // white, nothing else

    // The same partial after a drawable one is skipped, not read past its end.
    set.TakePartial(0);
    Add(MakePartial({{0.5f, 800, 0.04f}, {1.0f, 800, 0.04f}}));
    set.AppendElem(first);
    Draw();
    EXPECT_EQ(At(0.75f, 800), KoRGB(0, 0, 0));
    EXPECT_EQ(At(0.75f, 400), kKoWhite);
}

TEST_F(RasterFixture, AbsurdValuesDrawWithoutFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Add(MakePartial({{0.5f, nan, nan}, {1e30f, 1e30f, 1}, {3e38f, -1e30f, 0}}));
    Add(MakePartial({{-1e30f, 400, 0.04f}, {1e30f, 400, 0.04f}}));
    set.minTimeSpan = 0.1f;
    Draw();
    EXPECT_EQ(At(0.75f, 400), KoRGB(0, 0, 0));
}

struct LayerCase {
    float pixelsPerSecond;
    std::vector<std::pair<int, int>> scrolls;  // successive scroll positions, virtual pixels
};

class KoPartialLayerTest : public testing::TestWithParam<LayerCase> {};

// The picture after scrolling, which moved the cached pixels and drew the
// uncovered strips only, is the picture drawn from scratch at that offset.
TEST_P(KoPartialLayerTest, ScrolledPictureEqualsAFreshDrawing)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, 3000, 4, 5);
    KoViewScale scale;
    scale.SetExtent(set.maxTime);
    scale.mPixelsPerSecond = GetParam().pixelsPerSecond;
    const int width = 300, height = 200;

    KoPartialLayer layer;
    layer.Resize(width, height);
    layer.ScrollTo(0, scale.VirtualHeight() - 400);
    EXPECT_EQ(layer.Render(&set, scale), int64_t(width) * height);

    for (const auto& [x, y] : GetParam().scrolls) {
        const int dx = x - layer.OriginX(), dy = y - layer.OriginY();
        layer.ScrollTo(x, y);
        const int64_t drawn = layer.Render(&set, scale);
        if (std::abs(dx) < width && std::abs(dy) < height) {
            const int64_t strips = int64_t(std::abs(dx)) * height + int64_t(std::abs(dy)) * width
                                   - int64_t(std::abs(dx)) * std::abs(dy);
            EXPECT_LE(drawn, strips + int64_t(std::abs(dx)) * std::abs(dy)) << "scroll to " << x << "," << y;
        }

        KoPixelBuffer fresh;
        fresh.Resize(width, height);
        KoDrawVisiblePartials(&set, scale, x, y, fresh.Bounds(), fresh);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                ASSERT_EQ(layer.Pixels().Pixel(column, row), fresh.Pixel(column, row))
                    << "at " << column << "," << row << " after scrolling to " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scrolls, KoPartialLayerTest,
    testing::Values(
        // Stride 9 at the default 200 px/s: the walk starts at multiples of 9.
        LayerCase{200, {{24, 4600}, {48, 4600}, {30, 4611}, {7, 4580}, {400, 4580}, {390, 4700}}},
        // Stride 1 with dots at 2000 px/s.
        LayerCase{2000, {{1000, 4600}, {1024, 4600}, {1017, 4624}, {1300, 4624}, {1299, 4623}}}));

// An edit is followed by a refresh of what it changed; the strips later
// scrolls uncover must show the partials as edited.
TEST(KoPartialLayer, StripsAfterAnEditShowTheEditedPartials)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, 300, 1, 8);
    Ko_Par* moved = MakeRamp(40, 0.2f, 0.01f, 300).release();
    moved->DataScale(0, kParAmplitude);
    set.AppendElem(moved);
    KoViewScale scale;
    scale.SetExtent(4);
    KoPartialLayer layer;
    layer.Resize(200, 150);
    layer.ScrollTo(0, scale.VirtualHeight() - 150);
    layer.Render(&set, scale);

    moved->TimeShift(1.5f);  // from 0.2 s to 1.7 s: out of the window
    layer.Invalidate({0, 0, 200, 150});
    layer.Render(&set, scale);
    for (int x = 24; x <= 360; x += 24) {
        layer.ScrollTo(x, layer.OriginY());
        layer.Render(&set, scale);
    }
    KoPixelBuffer fresh;
    fresh.Resize(200, 150);
    KoDrawVisiblePartials(&set, scale, layer.OriginX(), layer.OriginY(), fresh.Bounds(), fresh);
    int differences = 0;
    for (int row = 0; row < 150; ++row)
        for (int column = 0; column < 200; ++column)
            differences += layer.Pixels().Pixel(column, row) != fresh.Pixel(column, row);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(fresh.Pixel(1.8f * 200 - layer.OriginX(), scale.VirtualYOfFreq(310) - layer.OriginY()), KoSegmentColour(0, false));
}

TEST(KoPartialLayer, InvalidatedPartsAloneAreDrawnAgain)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, 200, 1, 3);
    KoViewScale scale;
    scale.SetExtent(1);
    KoPartialLayer layer;
    layer.Resize(100, 80);
    EXPECT_TRUE(layer.NeedsDrawing());
    EXPECT_EQ(layer.Render(&set, scale), 8000);
    EXPECT_FALSE(layer.NeedsDrawing());
    EXPECT_EQ(layer.Render(&set, scale), 0);

    layer.Invalidate({10, 10, 20, 20});
    layer.Invalidate({12, 12, 18, 18});  // inside the first
    layer.Invalidate({-50, 70, 500, 500});  // clipped to 100 x 10
    EXPECT_EQ(layer.Render(&set, scale), 100 + 1000);

    layer.ScrollTo(0, 0);  // where it is
    layer.Resize(100, 80);  // the size it has
    EXPECT_FALSE(layer.NeedsDrawing());
    layer.ScrollTo(500, 0);  // farther than its width
    EXPECT_EQ(layer.Render(&set, scale), 8000);
    for (int i = 0; i < 20; ++i)
        layer.Invalidate({i * 3, 0, i * 3 + 1, 1});
    const int64_t merged = layer.Render(&set, scale);
    EXPECT_GE(merged, 20);
    EXPECT_LE(merged, 58);  // within their bounding box
    EXPECT_EQ(layer.RenderedPixels(), 8000 + 1100 + 8000 + merged);
}

// Zoomed out, the layer draws from the set's overview (the partials long
// enough to show at the stride, found without visiting the others). The
// tolerance is zero: its picture is the full drawing's, pixel for pixel, at
// every zoom of the table, and again after an edit that lengthens a short
// partial and shortens a long one. As in the program, a new zoom redraws
// the picture from the overview it has, and an edit invalidates it.
TEST(KoPartialLayer, OverviewPictureEqualsTheFullDrawingAtEveryZoom)
{
    Ko_ParSet set(0, true);
    FillDenseSet(set, 2000, 20, 11);
    for (int i = 0; i < 40; ++i)
        set.AppendElem(MakeRamp(30 + 97 * i, 0.5f * float(i % 7), 0.003f, 80.0f + 37.0f * float(i)).release());
    set.UpdateTimeSet();
    const int width = 320, height = 240;
    KoPartialLayer layer;
    layer.Resize(width, height);

    const auto expectFullDrawing = [&](const char* when) {
        // Pixels per second: fully zoomed out, strides from hundreds to 2,
        // then stride 1 (the full drawing itself).
        for (const float pixelsPerSecond : {1.0f, 2.0f, 8.0f, 40.0f, 200.0f, 1500.0f, 4000.0f}) {
            KoViewScale scale;
            scale.SetExtent(set.maxTime);
            scale.mPixelsPerSecond = pixelsPerSecond;
            bool showPoints = false;
            const int stride = scale.GetDrawStride(set.minTimeSpan, showPoints);
            const int y = std::max(0, scale.VirtualHeight() - height - 100);

            layer.ScrollTo(0, y);
            layer.RedrawAll();
            layer.Render(&set, scale);
            KoPixelBuffer full;
            full.Resize(width, height);
            KoDrawVisiblePartials(&set, scale, 0, y, full.Bounds(), full);
            int differences = 0, inked = 0;
            for (int row = 0; row < height; ++row) {
                for (int column = 0; column < width; ++column) {
                    differences += layer.Pixels().Pixel(column, row) != full.Pixel(column, row);
                    inked += full.Pixel(column, row) != kKoWhite;
                }
            }
            EXPECT_EQ(differences, 0) << when << ", " << pixelsPerSecond << " px/s, stride " << stride;
            EXPECT_GT(inked, 0) << when << ", " << pixelsPerSecond << " px/s: something is drawn";
        }
    };
    expectFullDrawing("as made");
    {
        Ko_Par& shortOne = *set.Partial(3);
        const auto longer = MakeRamp(3000, shortOne.startTime, 0.003f, 500);
        shortOne.RemoveAll();
        shortOne.AddElems(longer->Row(0), longer->dataTypeCount, longer->PointCount(), 0);
        shortOne.UpdateStats();
        Ko_Par& longOne = *set.Partial(set.PartialCount() - 1);
        longOne.RemoveElems(3, longOne.PointCount() - 3);
        longOne.UpdateStats();
        set.UpdateTimeSet();
    }
    layer.InvalidateAll();
    expectFullDrawing("after an edit");
}

}
