/*
 * Drives four harmonic commands through the real menus and dialogs on the document
 * HarmonicDocument builds. Each test issues a Command, answers any dialog through wxTEST_DIALOG
 * with KoExpectDialog, then reads the result back: selected partial indices through Selected, the
 * menu check mark through MenuChecked, and drawn fundamental pixels through PixelsOf. The
 * fundamental is estimated on a worker thread, so tests poll with KoYieldUntil, and one test holds
 * that thread through the KoF0Worker::sBeforeEstimate hook. The amplitude range is a global
 * setting, so its test puts the default back at the end.
 */
#include "KoEditingFixture.h"
#include "KoHarmonicSets.h"
#include "KoViewTestFrame.h"

#include "appkit/KoCommandIds.h"
#include "document/KoAmplitudeRangeDialog.h"
#include "document/KoDocument.h"
#include "document/KoSelectionDialogs.h"
#include "harmonics/KoF0Worker.h"
#include "view/KoCursorReadout.h"
#include "view/KoF0Overlay.h"
#include "view/KoPartialRaster.h"
#include "view/KoView.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cmath>
#include <future>
#include <set>
#include <utility>

// Select Harmonics..., Select By Rule..., Show Fundamental Frequency and Set
// Amplitude Range... through the real menus and dialogs.

namespace {

class KoHarmonicsCommandsTest : public KoEditingTest {
protected:
    // Five harmonics of 220 Hz from 0 to 1 s (partial i is harmonic i + 1)
    // and a quiet 30 ms partial at 3000 Hz, shown.
    KoDocument* HarmonicDocument()
    {
        KoDocument* document = NewDocument();
        auto set = std::make_unique<Ko_ParSet>(0, true);
        // Amplitude of harmonic h is 0.1 / h, so harmonic 1 is at 0.1 and harmonic 5 at 0.02, the
        // value the amplitude range test colours.
        AddHarmonicSound(*set, {[](double) { return 220.0; }, [](int h) { return 0.1 / h; }, 5, 1, 0.0, 1.0, 0.01});
        // Quiet enough to leave the fundamental alone.
        auto fragment = MakeTrack(4, 0.5f, 0.01f, [](float) { return 3000.0f; });
        fragment->DataScale(0.01f, kParAmplitude);
        // Appended after the five harmonics, this fragment is partial 5; release hands it to the
        // set.
        set->AppendElem(fragment.release());
        set->UpdateTimeSet();
        document->SetPartials(set, true);
        ShowToTheUser(document);
        return document;
    }

    // Indices of the partials holding any selection, so a test can compare the whole selection
    // with one set literal.
    static std::set<int> Selected(KoDocument* document)
    {
        std::set<int> selected;
        const Ko_ParSet& set = *document->Partials();
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            if (set.Partial(i)->HasSelection())
                selected.insert(i);
        }
        return selected;
    }

    static bool MenuChecked(KoDocument* document, int id)
    {
        wxMenuItem* item = document->GetMenuBar()->FindItem(id);
        // A missing item counts as unchecked.
        return item && item->IsChecked();
    }

    // Counts exact colour matches in a capture of the client area, so a drawn track shows up as a
    // large count and an absent one as zero.
    static int PixelsOf(wxWindow* window, KoColour colour)
    {
        const wxImage shot = KoGrabClient(window);
        int count = 0;
        for (int y = 0; y < shot.GetHeight(); ++y) {
            for (int x = 0; x < shot.GetWidth(); ++x)
                count += KoPixel(shot, x, y) == colour;
        }
        return count;
    }
};

TEST_F(KoHarmonicsCommandsTest, SelectHarmonicsThroughItsDialogThenClearAndUndo)
{
    KoDocument* document = HarmonicDocument();
    const SetSnapshot before = Snapshot(*document->Partials());
    KoSelectHarmonicsAnswers shown;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSelectHarmonics)),
                  KoExpectDialog<KoSelectHarmonicsDialog>(wxID_OK, [&](KoSelectHarmonicsDialog* dialog) {
                      shown = dialog->Answers();
                      // Odd harmonics 1, 3 and 5 are partials 0, 2 and 4; the 3000 Hz fragment is
                      // no harmonic of 220 Hz and stays out.
                      dialog->mHarmonics->SetValue("odd");
                      dialog->mCents->SetValue("40");
                      dialog->mWholePartials->SetValue(true);
                  }));
    EXPECT_EQ(shown.cents, "50");
    ExpectSetInvariants(*document->Partials());
    EXPECT_EQ(Selected(document), (std::set<int>{0, 2, 4}));
    EXPECT_FALSE(document->IsDirty()) << "a selection is no change of the data";

    // Clearing partials 0, 2 and 4 leaves harmonics 2 and 4 (440 and 880 Hz) in front of the
    // fragment, so three partials remain.
    ASSERT_TRUE(Command(document, kCmdClear));
    ExpectSetInvariants(*document->Partials());
    ASSERT_EQ(document->Partials()->PartialCount(), 3);
    EXPECT_FLOAT_EQ(document->Partials()->Partial(0)->minFreq, 440.0f);
    EXPECT_FLOAT_EQ(document->Partials()->Partial(1)->minFreq, 880.0f);

    // Two undos, because the selection is an undoable step too, even though it leaves the document
    // clean.
    ASSERT_TRUE(Command(document, kCmdUndo));
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_EQ(Snapshot(*document->Partials()), before);
    ExpectSetInvariants(*document->Partials());

    // The dialog remembers what it last held.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSelectHarmonics)),
                  KoExpectDialog<KoSelectHarmonicsDialog>(wxID_CANCEL, [&](KoSelectHarmonicsDialog* dialog) {
                      shown = dialog->Answers();
                  }));
    EXPECT_EQ(shown.harmonics, "odd");
    EXPECT_EQ(shown.cents, "40");
    EXPECT_TRUE(shown.wholePartials);
}

TEST_F(KoHarmonicsCommandsTest, SelectByRuleThroughItsDialog)
{
    KoDocument* document = HarmonicDocument();
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSelectByRule)),
                  KoExpectDialog<KoSelectByRuleDialog>(wxID_OK, [&](KoSelectByRuleDialog* dialog) {
                      // An upper duration bound of 0.05 s keeps only the 30 ms fragment.
                      dialog->mBounds[size_t(KoRuleQuantity::kDuration)][1]->SetValue("0.05");
                  }));
    EXPECT_EQ(Selected(document), (std::set<int>{5}));
    ExpectSetInvariants(*document->Partials());
    // Add the partials above 500 Hz.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSelectByRule)),
                  KoExpectDialog<KoSelectByRuleDialog>(wxID_OK, [&](KoSelectByRuleDialog* dialog) {
                      EXPECT_EQ(dialog->mBounds[size_t(KoRuleQuantity::kDuration)][1]->GetValue(), "0.05");
                      dialog->mBounds[size_t(KoRuleQuantity::kDuration)][1]->SetValue("");
                      // Above 500 Hz are harmonics 3, 4 and 5 (660, 880, 1100 Hz), partials 2 to
                      // 4; add mode keeps partial 5 selected as well.
                      dialog->mBounds[size_t(KoRuleQuantity::kFreq)][0]->SetValue("500");
                      dialog->mMode->SetSelection(int(KoSelectMode::kAdd));
                  }));
    EXPECT_EQ(Selected(document), (std::set<int>{2, 3, 4, 5}));
    // Undo restores the selection from before the second rule.
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_EQ(Selected(document), (std::set<int>{5}));
}

TEST_F(KoHarmonicsCommandsTest, ShowFundamentalFrequencyDrawsTheTrackAndTheStatus)
{
    KoDocument* document = HarmonicDocument();
    EXPECT_TRUE(MenuEnabled(document, kCmdShowFundamental));
    EXPECT_EQ(PixelsOf(document->View(), kKoF0Colour), 0);
    ASSERT_TRUE(Command(document, kCmdShowFundamental));
    EXPECT_TRUE(MenuChecked(document, kCmdShowFundamental));
    // Estimated on the document's worker thread: it arrives a little later.
    ASSERT_TRUE(KoYieldUntil([&] { return document->ShownF0Track() != nullptr; }));
    EXPECT_NEAR(document->ShownF0Track()->HzAt(0.5f), 220.0f, 0.01f);
    document->View()->Refresh();
    EXPECT_GT(PixelsOf(document->View(), kKoF0Colour), 100);
    // The same command toggles the track off again, which clears both the track and its pixels.
    ASSERT_TRUE(Command(document, kCmdShowFundamental));
    EXPECT_EQ(document->ShownF0Track(), nullptr);
    document->View()->Refresh();
    EXPECT_EQ(PixelsOf(document->View(), kKoF0Colour), 0);
    // A positive frequency gives hertz and a note name, zero gives a dash, and a negative value
    // gives empty text.
    EXPECT_EQ(KoFormatFundamental(220), "220.000 Hz A3");
    EXPECT_EQ(KoFormatFundamental(0), "-");
    EXPECT_EQ(KoFormatFundamental(-1), "");
}

// After an edit the view paints at once, with the previous track, while the
// worker estimates the new one; then the new one arrives and is drawn.
TEST_F(KoHarmonicsCommandsTest, AnEditPaintsAtOnceAndTheNewTrackFollows)
{
    KoDocument* document = HarmonicDocument();
    ASSERT_TRUE(Command(document, kCmdShowFundamental));
    ASSERT_TRUE(KoYieldUntil([&] { return document->ShownF0Track() != nullptr; }));
    ASSERT_NEAR(document->ShownF0Track()->HzAt(0.5f), 220.0f, 0.01f);

    // The next estimate waits on the worker's thread until the test lets it
    // go (and is let go whatever happens, or closing the document would wait
    // for it for ever).
    struct Releaser {
        std::promise<void> promise;
        bool done = false;
        void Release()
        {
            // exchange makes the promise set only once, since a second set_value on a std::promise
            // throws.
            if (!std::exchange(done, true))
                promise.set_value();
        }
        // Runs even when an ASSERT returns early, so the worker is never left waiting.
        ~Releaser() { Release(); }
    } releaser;
    // A shared_future can be copied into the hook and waited on from the worker thread.
    std::shared_future<void> released = releaser.promise.get_future().share();
    // Atomic because the worker thread writes it while the test thread reads it.
    std::atomic<bool> held{false};
    KoF0Worker::sBeforeEstimate = [&held, released] {
        held = true;
        released.wait();
    };
    // A factor of 2.0 moves the fundamental from 220 to 440 Hz.
    ASSERT_TRUE(document->DoTranspose(2.0f, true));  // an octave up
    document->View()->Refresh();
    EXPECT_GT(PixelsOf(document->View(), kKoF0Colour), 100) << "painted while the estimate is held";
    ASSERT_TRUE(KoYieldUntil([&] { return held.load(); }));
    // Clearing the hook once it has been entered leaves only the held estimate blocked; any later
    // estimate runs freely.
    KoF0Worker::sBeforeEstimate = nullptr;
    EXPECT_NEAR(document->ShownF0Track()->HzAt(0.5f), 220.0f, 0.01f) << "the previous track until the new one";
    releaser.Release();
    // Polls until the track estimated after the transpose, at 440 Hz, replaces the held one.
    EXPECT_TRUE(KoYieldUntil([&] {
        const KoF0Track* track = document->ShownF0Track();
        return track && std::abs(track->HzAt(0.5f) - 440.0f) < 0.01f;
    }));
    EXPECT_GT(PixelsOf(document->View(), kKoF0Colour), 100);
}

TEST_F(KoHarmonicsCommandsTest, SetAmplitudeRangeRedrawsAndIsRemembered)
{
    KoDocument* document = HarmonicDocument();
    const KoView* view = document->View();
    EXPECT_EQ(view->Scale().mAmplitudeRange, KoAmplitudeRange{});
    // Every answer first checks that the floor field shows empty text, then types both bounds.
    const auto answer = [](const char* floorDb, const char* ceilingDb) {
        return KoExpectDialog<KoAmplitudeRangeDialog>(wxID_OK, [=](KoAmplitudeRangeDialog* dialog) {
            EXPECT_EQ(dialog->Texts().floorDb, "");
            dialog->mFloor->SetValue(floorDb);
            dialog->mCeiling->SetValue(ceilingDb);
        });
    };
    // Harmonic 5 at amplitude 0.02 is grey 120 by default; with a floor of
    // -60 dB and the default ceiling it is darker.
    const KoColour lighter = KoSegmentColour(0.02f, false, view->Scale().mAmplitudeRange);
    // Typing -27.96 for the ceiling gives the default ceiling, as the check two lines down
    // expects.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSetAmplitudeRange)), answer("-60", "-27.96"));
    EXPECT_EQ(view->Scale().mAmplitudeRange.floorDb, -60.0f);
    EXPECT_EQ(view->Scale().mAmplitudeRange.ceilingDb, KoAmplitudeRange::kDefaultCeilingDb);
    // A lower red channel marks the same amplitude as darker under the new floor.
    EXPECT_LT(KoRed(KoSegmentColour(0.02f, false, view->Scale().mAmplitudeRange)), KoRed(lighter));
    // The range is also stored as the program-wide setting that new views start from.
    EXPECT_EQ(KoAmplitudeRangeSetting(), view->Scale().mAmplitudeRange);
    KoDocument* next = NewDocument();
    EXPECT_EQ(next->View()->Scale().mAmplitudeRange, view->Scale().mAmplitudeRange) << "new views follow the setting";
    // Puts back the default setting so later tests see an unchanged range.
    KoSetAmplitudeRangeSetting({});
}

}
