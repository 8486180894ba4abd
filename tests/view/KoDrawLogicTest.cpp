#include "../model/KoModelFixtures.h"
#include "KoFakeViewDocument.h"
#include "KoSetInvariants.h"
#include "view/KoDrawLogic.h"
#include "view/KoDrawingDrag.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 100 px/s and 1 px/Hz on a canvas 0 to 1000 Hz: virtual y = 1000 - Hz.
KoViewScale TestScale()
{
    KoViewScale scale;
    scale.SetExtent(10);
    scale.mMaxFreq = 1000;
    scale.mPixelsPerSecond = 100;
    scale.mPixelsPerHz = 1;
    return scale;
}

TEST(KoDrawHopTest, TheAnalysisHopOrTenMilliseconds)
{
    EXPECT_FLOAT_EQ(KoDrawHop(0), 0.01f);          // nothing known
    EXPECT_FLOAT_EQ(KoDrawHop(0.0058f), 0.0058f);  // an analysed document's hop
    EXPECT_FLOAT_EQ(KoDrawHop(128 / 44100.0f), 128 / 44100.0f);
    EXPECT_FLOAT_EQ(KoDrawHop(1e-6f), 0.001f);     // held above 1 ms
    EXPECT_FLOAT_EQ(KoDrawHop(1), 0.05f);          // and below 50 ms
    EXPECT_FLOAT_EQ(KoDrawHop(NAN), 0.01f);
}

TEST(KoStrokePointsTest, OnTheHopGridOnlyForwardFollowingTheMouse)
{
    struct Case {
        const char* what;
        float lastTime;
        KoDrawnPoint from, to;
        bool hold;
        std::vector<KoDrawnPoint> expected;
    };
    // Pressed at 1 s, 300 Hz; hop 0.1 s.
    const Case cases[] = {
        {"a step right along a rising line", 1.0f, {1.0f, 300}, {1.3f, 600}, false,
         {{1.1f, 400}, {1.2f, 500}, {1.3f, 600}}},
        {"not yet at the next grid time", 1.0f, {1.0f, 300}, {1.05f, 800}, false, {}},
        {"moving left goes nowhere", 1.3f, {1.3f, 600}, {1.1f, 200}, false, {}},
        {"back right: only after the last point", 1.3f, {1.1f, 200}, {1.5f, 600}, false,
         {{1.4f, 500}, {1.5f, 600}}},
        {"Shift holds the press frequency", 1.0f, {1.0f, 300}, {1.2f, 900}, true, {{1.1f, 300}, {1.2f, 300}}},
        {"a vertical jump takes the new frequency", 1.0f, {1.1f, 300}, {1.1f, 700}, false, {{1.1f, 700}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = KoStrokePoints(1.0f, 0.1f, c.lastTime, c.from, c.to, c.hold, 300);
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].time, c.expected[i].time, 1e-5);
            EXPECT_NEAR(points[i].freq, c.expected[i].freq, 1e-2);
        }
    }
    EXPECT_TRUE(KoStrokePoints(1, 0, 1, {1, 1}, {5, 1}, false, 1).empty());
}

TEST(KoFalloffWeightTest, OneAtTheGrabZeroAtTheRadiusSmoothBetween)
{
    const struct {
        float distance, radius, weight;
    } cases[] = {
        {0, 40, 1},      // the grabbed point moves by the whole drag
        {40, 40, 0},     // points at the radius stay
        {60, 40, 0},     // and beyond it
        {20, 40, 0.5f},  // half way: half
        {-20, 40, 0.5f}, // either side
        {10, 40, 0.853553f},
        {5, 0, 0},       // no radius: only the grabbed point
        {0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(KoFalloffWeight(c.distance, c.radius), c.weight, 1e-5) << c.distance << " of " << c.radius;
}

TEST(KoReshapeWeightsTest, TheRunWithinTheRadiusInPointOrder)
{
    // Points 10 ms = 1 px apart at 100 px/s; a radius of 4 px.
    const auto partial = MakeRamp(20, 0, 0.01f, 300);
    const auto weights = KoReshapeWeights(*partial, TestScale(), 10, 3.5f);
    ASSERT_EQ(weights.size(), 7u);  // points 7 to 13
    EXPECT_EQ(weights.front().first, 7);
    EXPECT_EQ(weights[3], (std::pair<int32_t, float>{10, 1.0f}));
    EXPECT_NEAR(weights[1].second, KoFalloffWeight(2, 3.5f), 1e-4);  // 2 px away
    EXPECT_EQ(weights.back().first, 13);
}

TEST(KoBrushHitsTest, ExactlyThePointsWithinTheRadius)
{
    Ko_ParSet set(0, true);
    // Points at x = 0, 1, ... 99 px (10 ms apart), y = 1000 - 500 = 500.
    set.AppendElem(MakeRamp(100, 0, 0.01f, 500).release());
    for (int32_t k = 0; k < 100; ++k)
        set.Partial(0)->Row(k)[kParFrequency] = 500;
    set.Partial(0)->UpdateStats();
    set.UpdateTimeSet();
    const KoViewScale scale = TestScale();
    // A disc of 8 px at (50, 503): |dx| <= sqrt(64 - 9) = 7.4, points 43 to 57.
    const auto disc = KoBrushHits(set, scale, 50, 503, 50, 503, 8);
    ASSERT_EQ(disc.size(), 15u);
    EXPECT_EQ(disc.front().point, 43);
    EXPECT_EQ(disc.back().point, 57);
    // 9 px above the line: nothing.
    EXPECT_TRUE(KoBrushHits(set, scale, 50, 491, 50, 491, 8).empty());
    // A sweep of 7.5 px from x 20 to 30 reaches 13 to 37; those under the
    // brush at 20 already (13 to 27) get no second step.
    const auto swept = KoBrushHits(set, scale, 20, 500, 30, 500, 7.5f);
    const auto reached = KoNewlyReached(swept, KoBrushHits(set, scale, 20, 500, 20, 500, 7.5f));
    ASSERT_EQ(reached.size(), 10u);
    EXPECT_EQ(reached.front().point, 28);
}

// A drag of each tool through KoDrawingDrag, as the view feeds it, on a
// document with a real undo history: one undo restores the set exactly.
class KoDrawingDragTest : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoFakeViewDocument document{set};
    KoViewScale scale = TestScale();

    void SetUp() override
    {
        set.AppendElem(MakeRamp(100, 0, 0.01f, 500, 4).release());
        for (int32_t k = 0; k < 100; ++k)
            set.Partial(0)->Row(k)[kParFrequency] = 500;
        set.Partial(0)->UpdateStats();
        set.UpdateTimeSet();
    }

    void Drag(int tool, std::vector<std::pair<int, int>> path, KoDrawModifier modifiers = KoDrawModifier::kNone)
    {
        const SetSnapshot before = Snapshot(set);
        auto drag = KoDrawingDrag::Press(tool, document, set, scale, path[0].first, path[0].second, settings,
                                         modifiers);
        ASSERT_TRUE(drag);
        for (size_t i = 1; i < path.size(); ++i)
            drag->Step(scale, path[i].first, path[i].second);
        drag->Finish();
        after = Snapshot(set);
        EXPECT_TRUE(KoSetInvariantsHold(set));
        ASSERT_FALSE(document.UndoManager()->IsRecording());
        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(Snapshot(set), before);
        EXPECT_TRUE(KoSetInvariantsHold(set));
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(Snapshot(set), after);
    }
    SetSnapshot after;
    // A brush radius between the points' pixels: no point on its edge.
    KoDrawSettings settings{-20, 40, 7.5f, 1};
};

TEST_F(KoDrawingDragTest, DrawFollowsTheStrokeOnTheHopGrid)
{
    // From (200 px, 700 Hz) right and up to (230, 730), then left, then on.
    Drag(KoToolModel::kDrawTool, {{200, 300}, {210, 290}, {230, 270}, {220, 200}, {240, 270}});
    ASSERT_EQ(set.PartialCount(), 2);
    const Ko_Par& drawn = *set.Partial(1);
    // The hop is the partial's 10 ms: a point a pixel, 2.00 to 2.40 s.
    ASSERT_EQ(drawn.PointCount(), 41);
    for (int32_t k = 0; k < 41; ++k) {
        const float t = 2.0f + 0.01f * float(k);
        EXPECT_NEAR(drawn.Time(k), t, 1e-5);
        EXPECT_NEAR(drawn.Row(k)[kParAmplitude], 0.1f, 1e-6);  // -20 dB
        // Up the line to 730 Hz at 2.3 s; the step left added nothing; then
        // from where the mouse was (2.2 s, 800 Hz) down to (2.4 s, 730 Hz).
        const float hz = k <= 30 ? 700.0f + float(k) : 800.0f - 350.0f * (t - 2.2f);
        EXPECT_NEAR(drawn.Row(k)[kParFrequency], hz, 1e-2) << k;
    }
    EXPECT_TRUE(drawn.HasSelection());
    EXPECT_FALSE(set.Partial(0)->HasSelection());
}

TEST_F(KoDrawingDragTest, ShiftDrawsAHorizontalLine)
{
    Drag(KoToolModel::kDrawTool, {{200, 300}, {230, 100}}, KoDrawModifier::kHoldFrequency);
    const Ko_Par& drawn = *set.Partial(1);
    ASSERT_EQ(drawn.PointCount(), 31);
    EXPECT_EQ(drawn.minFreq, 700);
    EXPECT_EQ(drawn.maxFreq, 700);
}

TEST_F(KoDrawingDragTest, ReshapeBendsAroundTheGrabbedPoint)
{
    // Grab the point at x 50 (0.5 s) and drag it 20 Hz up; radius 40 px.
    Drag(KoToolModel::kReshapeTool, {{50, 500}, {50, 490}, {52, 480}});
    const Ko_Par& p = *set.Partial(0);
    EXPECT_FLOAT_EQ(p.Row(50)[kParFrequency], 520);
    EXPECT_FLOAT_EQ(p.Row(70)[kParFrequency], 510);  // half the radius: half
    EXPECT_FLOAT_EQ(p.Row(30)[kParFrequency], 510);
    EXPECT_FLOAT_EQ(p.Row(90)[kParFrequency], 500);  // at the radius
    EXPECT_FLOAT_EQ(p.Row(10)[kParFrequency], 500);
    for (int32_t k = 1; k < p.PointCount(); ++k)
        EXPECT_LT(p.Time(k - 1), p.Time(k));
}

TEST_F(KoDrawingDragTest, BrushRaisesWhatItPassesAltLowers)
{
    const float step = std::pow(10.0f, 1 / 20.0f);
    Drag(KoToolModel::kBrushTool, {{50, 500}, {60, 500}});
    const Ko_Par& p = *set.Partial(0);
    EXPECT_FLOAT_EQ(p.Row(42)[kParAmplitude], 0.1f);
    EXPECT_FLOAT_EQ(p.Row(43)[kParAmplitude], 0.1f * step);  // once, at the press
    EXPECT_FLOAT_EQ(p.Row(55)[kParAmplitude], 0.1f * step);  // once: under the brush from the press on
    EXPECT_FLOAT_EQ(p.Row(67)[kParAmplitude], 0.1f * step);  // once, reached by the step
    EXPECT_FLOAT_EQ(p.Row(68)[kParAmplitude], 0.1f);
    // Undo and redo replace the partials: look the partial up again.
    Drag(KoToolModel::kBrushTool, {{50, 500}}, KoDrawModifier::kLower);
    const Ko_Par& lowered = *set.Partial(0);
    EXPECT_FLOAT_EQ(lowered.Row(50)[kParAmplitude], 0.1f);
    EXPECT_FLOAT_EQ(lowered.Row(60)[kParAmplitude], 0.1f * step);
}

TEST_F(KoDrawingDragTest, ReshapeAwayFromEveryPartialDoesNothing)
{
    EXPECT_FALSE(KoDrawingDrag::Press(KoToolModel::kReshapeTool, document, set, scale, 50, 300, KoDrawSettings{},
                                      KoDrawModifier::kNone));
}

}
