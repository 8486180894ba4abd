// The drawing tools and Generate Partials in a real document window: tools
// chosen by their keys, real mouse drags on the analysed example, each drag
// one undo step that Ctrl+Z takes back exactly.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "document/KoGenerateDialog.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

class KoDrawingToolsTest : public KoEditingTest {
protected:
    // Puts the select tool back after each test, so a test that leaves the draw, reshape or brush
    // tool chosen does not carry it into the next one.
    void TearDown() override
    {
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
        KoEditingTest::TearDown();
    }

    static wxPoint ClientOf(KoView* view, float seconds, float hz) { return KoClientOf(view, seconds, hz); }

    // The loudest partial's middle point: where Reshape and the brush go.
    static void LoudestMiddle(const Ko_ParSet& set, int32_t& partial, int32_t& point)
    {
        // Starting below zero lets any amplitude of zero or more win. If no partial qualifies,
        // `partial` and `point` keep whatever the caller passed in, which is why the test starts
        // them at -1 and asserts afterwards.
        float loudest = -1;
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const Ko_Par& p = *set.Partial(i);
            const int32_t middle = p.PointCount() / 2;
            // Only partials with more than 20 points count, so the middle point has many
            // neighbours on each side. The strict comparison keeps the first of equally loud
            // partials.
            if (p.PointCount() > 20 && p.Row(middle)[kParAmplitude] > loudest) {
                loudest = p.Row(middle)[kParAmplitude];
                partial = i;
                point = middle;
            }
        }
    }

    // Chooses the tool by its key, drags, checks the set, undoes with Ctrl+Z.
    void DragAndUndo(KoDocument* document, char key, int tool, const wxPoint& from, const wxPoint& to,
                     const std::function<void(const SetSnapshot& before)>& check)
    {
        Ko_ParSet& set = *document->Partials();
        // The snapshot and bounds are taken before the key press, so the Ctrl+Z at the end is
        // compared against the set as it was before the tool was chosen.
        const SetSnapshot before = Snapshot(set);
        const SetBounds bounds = BoundsOf(set);
        Press(key);
        ASSERT_EQ(KoToolModel::CurrentTool, tool);
        const wxSize client = document->View()->GetClientSize();
        // Both ends must lie inside the view's client area, or the synthetic drag would start or
        // finish outside the view.
        ASSERT_TRUE(wxRect(client).Contains(from) && wxRect(client).Contains(to));
        KoDragMouse(mUser, document->View(), from, to, 6);
        // Recording must already have stopped when the mouse is released; otherwise the single
        // Ctrl+Z below would not cover the whole drag.
        ASSERT_FALSE(document->UndoManager()->IsRecording());
        EXPECT_TRUE(document->IsDirty());
        check(before);
        EXPECT_TRUE(KoSetInvariantsHold(set));
        Press('z', wxMOD_CONTROL);
        EXPECT_EQ(Snapshot(set), before) << "one undo takes the whole drag back";
        EXPECT_EQ(BoundsOf(set), bounds);
    }
};

TEST_F(KoDrawingToolsTest, EachToolOnTheAnalysedChordIsOneUndoStep)
{
    KoDocument* document = AnalysedChord();
    ASSERT_TRUE(document);
    ShowToTheUser(document);
    Ko_ParSet& set = *document->Partials();
    KoView* view = document->View();
    int32_t partial = -1, point = -1;
    LoudestMiddle(set, partial, point);
    ASSERT_GE(partial, 0);
    const float time = set.Partial(partial)->Time(point);
    const float freq = set.Partial(partial)->Row(point)[kParFrequency];
    const KoViewScale& scale = view->Scale();

    // Draw: a stroke above the partials, 60 px right and 30 px up, its
    // breakpoints at the hop the document records (made twice the
    // analysis's here, so that it differs from the partials' own spacing).
    const double hopSamples = 2 * KoNameValueNumber(document->mNameValues, kKoAnalysisHopKey);
    ASSERT_GT(hopSamples, 0);
    document->mNameValues[kKoAnalysisHopKey] = hopSamples;
    // Turns the hop from samples to seconds; for instance, 1024 samples at an analysis rate of
    // 44100 gives about 0.0232 s.
    const float hop = float(hopSamples / document->mAnalysisRate);
    // Dividing 60 px by pixels per Hz turns the pixel offset into Hz, so the stroke starts 60 px
    // above the loudest partial's middle point.
    const wxPoint start = ClientOf(view, time, freq + 60 / scale.mPixelsPerHz);
    DragAndUndo(document, 'd', KoToolModel::kDrawTool, start, start + wxPoint(60, -30), [&](const SetSnapshot& before) {
        ASSERT_EQ(set.PartialCount(), int32_t(before.partials.size()) + 1);
        const Ko_Par& drawn = *set.Partial(set.PartialCount() - 1);
        ASSERT_GT(drawn.PointCount(), 3);
        // The stroke spans 60 px, which is 60 / mPixelsPerSecond in time. Breakpoints fall only on
        // hop multiples, so the drawn length may differ by up to two hops plus a small margin.
        EXPECT_NEAR(drawn.endTime - drawn.startTime, 60 / scale.mPixelsPerSecond, 2 * hop + 0.011f);
        for (int32_t k = 0; k + 1 < drawn.PointCount(); ++k)
            EXPECT_NEAR(drawn.Time(k + 1) - drawn.Time(k), hop, 1e-5f) << k;
        // Along the diagonal as far as the last hop before the release.
        const float drawnShare = (drawn.endTime - drawn.startTime) / (60 / scale.mPixelsPerSecond);
        EXPECT_NEAR(drawn.maxFreq - drawn.minFreq, drawnShare * 30 / scale.mPixelsPerHz, 2 / scale.mPixelsPerHz);
        EXPECT_NEAR(drawn.Row(0)[kParAmplitude], 0.1f, 1e-5);
        EXPECT_TRUE(drawn.HasSelection());
        // `i + 1 <` leaves out the last partial, the drawn one, so only the earlier partials must
        // be unselected.
        for (int32_t i = 0; i + 1 < set.PartialCount(); ++i)
            EXPECT_FALSE(set.Partial(i)->HasSelection());
    });

    // Reshape: the loudest partial's middle point 20 px up.
    const wxPoint on = ClientOf(view, time, freq);
    DragAndUndo(document, 'r', KoToolModel::kReshapeTool, on, on + wxPoint(0, -20), [&](const SetSnapshot& before) {
        const Ko_Par& p = *set.Partial(partial);
        // Each partial's snapshot is a flat array of rows, each `dataTypeCount` floats wide, so
        // field f of point k is at `k * width + f`.
        const float* old = before.partials[size_t(partial)].points.data();
        const int32_t width = p.dataTypeCount;
        int32_t moved = 0;
        for (int32_t k = 0; k < p.PointCount(); ++k) {
            // Reshape may move only frequencies; every time must stay bit-for-bit the same.
            EXPECT_EQ(p.Time(k), old[k * width + kParTime]);
            moved += p.Row(k)[kParFrequency] != old[k * width + kParFrequency];
        }
        EXPECT_GT(moved, 1);  // the neighbours bend along
        EXPECT_LT(moved, p.PointCount());
        const int32_t nearest = point;
        // The grabbed point itself must rise by more than half of the 20 px drag.
        EXPECT_GT(p.Row(nearest)[kParFrequency], old[nearest * width + kParFrequency] + 10 / scale.mPixelsPerHz);
    });

    // The brush along the partial: amplitudes rise by whole 1 dB steps, none falls.
    DragAndUndo(document, 'g', KoToolModel::kBrushTool, on - wxPoint(20, 0), on + wxPoint(20, 0),
                [&](const SetSnapshot& before) {
                    int32_t raised = 0;
                    for (int32_t i = 0; i < set.PartialCount(); ++i) {
                        const Ko_Par& p = *set.Partial(i);
                        const std::vector<float>& old = before.partials[size_t(i)].points;
                        for (int32_t k = 0; k < p.PointCount(); ++k) {
                            // The same row-major indexing as the flat snapshot, this time across
                            // every partial, since the brush may touch more than the loudest one.
                            const float was = old[size_t(k * p.dataTypeCount + kParAmplitude)];
                            const float now = p.Row(k)[kParAmplitude];
                            if (now == was)
                                continue;
                            ++raised;
                            // Turns the amplitude ratio into dB; a ratio of about 1.122 gives 1.0
                            // dB. Unchanged points were skipped above, so any change must be a
                            // whole positive number of steps.
                            const double steps = 20 * std::log10(double(now) / was);
                            EXPECT_NEAR(steps, std::round(steps), 1e-3);
                            EXPECT_GE(steps, 0.99);
                        }
                    }
                    EXPECT_GT(raised, 3);
                });
}

TEST_F(KoDrawingToolsTest, GeneratePartialsFollowsTheSelectionAtTheDialogsRatios)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    SelectPartial(document, 0);  // 1 s to 2 s, 200 Hz rising 1 Hz a point
    // Refreshes the menus' enabled state after the selection changes, before the menu item is
    // checked.
    document->DoEnableDisableUI();
    EXPECT_TRUE(MenuEnabled(document, kCmdGeneratePartials));
    const SetSnapshot before = Snapshot(set);
    wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdGeneratePartials)),
                  KoExpectDialog<KoGenerateDialog>(kButtonOK, [](KoGenerateDialog* dialog) {
                      // "2-3" gives ratios 2 and 3: the loop below expects one new partial at
                      // twice and one at three times the source frequency.
                      dialog->mRatios->SetValue("2-3");
                      dialog->mAmplitudes->SetValue("-6 -12");
                      // With the kind at index 1, the amplitudes are read as dB relative to the
                      // source, which is what the 20·log10 check below measures.
                      dialog->mAmplitudeKind->SetSelection(1);
                  }));
    // The set held three partials before, so the two generated ones are at indices 3 and 4.
    ASSERT_EQ(set.PartialCount(), 5);
    EXPECT_TRUE(KoSetInvariantsHold(set));
    const Ko_Par& source = *set.Partial(0);
    const float levels[2] = {-6, -12};
    for (int k = 0; k < 2; ++k) {
        const Ko_Par& made = *set.Partial(3 + k);
        ASSERT_EQ(made.PointCount(), source.PointCount());
        EXPECT_TRUE(made.HasSelection());
        for (int32_t i = 0; i < made.PointCount(); ++i) {
            EXPECT_FLOAT_EQ(made.Row(i)[kParFrequency], float(2 + k) * source.Row(i)[kParFrequency]);
            EXPECT_NEAR(20 * std::log10(made.Row(i)[kParAmplitude] / source.Row(i)[kParAmplitude]), levels[k], 1e-3);
        }
    }
    EXPECT_FALSE(source.HasSelection());
    // A single undo removes both generated partials and restores the selection.
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), before);

    // Refused ratios change nothing and say why.
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdGeneratePartials)),
                  KoExpectDialog<KoGenerateDialog>(kButtonOK,
                                                   [](KoGenerateDialog* dialog) { dialog->mRatios->SetValue("8-2"); }),
                  KoExpectMessage(wxID_OK, &seen));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(Snapshot(set), before);
}

}
