// The set commands (Split, Join, Fix Selection Gaps, Insert, Time Reverse,
// Frequency Smooth, Flatten Amplitude), Other... and Transposition..., Set
// View Range... and Synthesize To New File... in real document windows:
// through their menu items and shortcuts, with their dialogs answered, the
// exact restore of their undo steps and the message of a refusal.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"

#include "app/KoAnalyzeDialog.h"
#include "appkit/KoTransportWindow.h"
#include "document/KoClipboardOffer.h"
#include "document/KoEditRules.h"
#include "document/KoViewRangeDialog.h"
#include "model/KoParSetEdit.h"
#include "synth/SynthModel.h"
#include "view/KoAxisTicks.h"
#include "view/KoFloatingWindows.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

class KoMoreCommandsTest : public KoEditingTest {
protected:
    void TearDown() override
    {
        if (gSynthControl) {
            gSynthControl->mTimeStretch = 1.0f;
            gSynthControl->mPitchFactor = 1.0f;
        }
        KoEditingTest::TearDown();
    }

    static void Deselect(Ko_ParSet& set)
    {
        set.SelectNone();
        KoEdit::UpdateSelectionBounds(set);
    }

    static bool MenuChecked(KoDocument* document, int id)
    {
        document->DoEnableDisableUI();
        wxMenuItem* item = document->GetMenuBar()->FindItem(id);
        return item && item->IsChecked();
    }

    // Runs a command that must refuse: its message box is answered, the
    // document stays as it was. The box's headline.
    wxString Refused(KoDocument* document, int command)
    {
        const SetSnapshot before = Snapshot(*document->Partials());
        const bool undo = document->UndoManager()->UndoAvailable();
        KoExpectMessage::Seen seen;
        wxTEST_DIALOG(EXPECT_TRUE(Command(document, command)), KoExpectMessage(wxID_OK, &seen));
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(Snapshot(*document->Partials()), before);
        EXPECT_EQ(document->UndoManager()->UndoAvailable(), undo);
        return seen.caption;
    }
};

// Each set command on every partial of an analysed sound (or on all of them
// selected), what it did, and one undo that restores the partials exactly.
TEST_F(KoMoreCommandsTest, SetCommandsOnAnAnalysedSoundUndoExactly)
{
    KoDocument* document = AnalysedChord();
    ASSERT_TRUE(document);
    Ko_ParSet& set = *document->Partials();
    ASSERT_GT(set.PartialCount(), 4);
    int32_t soundingAtOne = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        soundingAtOne += set.Partial(i)->Time(0) < 1.0f && set.Partial(i)->Time(set.Partial(i)->PointCount() - 1) > 1.0f;
    ASSERT_GT(soundingAtOne, 0);
    const auto amplitudes = [](const Ko_ParSet& s) { return Values(s, kParAmplitude); };

    const struct {
        const char* name;
        int command;
        const char* amount;  // the dialog's answer; null for commands without one
        bool selectAll;
        std::function<void(const SetSnapshot& before, const Ko_ParSet& after)> check;
    } cases[] = {
        {"split at the marker", kCmdSplit, nullptr, false,
         [&](const SetSnapshot& before, const Ko_ParSet& after) {
             EXPECT_EQ(after.PartialCount(), int32_t(before.partials.size()) + soundingAtOne);
         }},
        {"time reverse", kCmdTimeReverse, nullptr, false,
         [&](const SetSnapshot& before, const Ko_ParSet& after) {
             // The longest voice runs the other way: its first frequency is
             // its old last one.
             ASSERT_EQ(after.PartialCount(), int32_t(before.partials.size()));
             const SetSnapshot::Partial& old = before.partials[0];
             const Ko_Par& reversed = *after.Partial(0);
             const size_t width = size_t(old.width);
             EXPECT_EQ(reversed.data[kParFrequency], old.points[old.points.size() - width + kParFrequency]);
             EXPECT_NEAR(reversed.startTime, after.minTime + after.maxTime - old.endTime, 1e-4f);
         }},
        {"flatten to -20 dB", kCmdFlattenAmplitude, "-20", true,
         [&](const SetSnapshot&, const Ko_ParSet& after) {
             for (float amplitude : amplitudes(after))
                 ASSERT_FLOAT_EQ(amplitude, 0.1f);
         }},
        {"flatten to each partial's mean", kCmdFlattenAmplitude, " ", false,
         [&](const SetSnapshot& before, const Ko_ParSet& after) {
             for (int32_t i = 0; i < after.PartialCount(); ++i) {
                 const SetSnapshot::Partial& old = before.partials[size_t(i)];
                 double sum = 0;
                 for (size_t k = kParAmplitude; k < old.points.size(); k += size_t(old.width))
                     sum += old.points[k];
                 const double mean = sum / double(old.points.size() / size_t(old.width));
                 const Ko_Par& flat = *after.Partial(i);
                 for (int32_t k = 0; k < flat.PointCount(); ++k)
                     ASSERT_NEAR(flat.data[size_t(k) * size_t(flat.dataTypeCount) + kParAmplitude], mean,
                                 1e-5 * mean) << i;
             }
         }},
        {"smooth over 50 ms", kCmdFrequencySmooth, "50", false,
         [&](const SetSnapshot& before, const Ko_ParSet& after) {
             ASSERT_EQ(after.PartialCount(), int32_t(before.partials.size()));
             EXPECT_FALSE(Snapshot(after) == before);
             EXPECT_EQ(amplitudes(after), [&] {
                 std::vector<float> old;
                 for (const SetSnapshot::Partial& p : before.partials)
                     for (size_t k = kParAmplitude; k < p.points.size(); k += size_t(p.width))
                         old.push_back(p.points[k]);
                 return old;
             }());
         }},
    };
    document->SetMarkerTime(1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document->SetDirty(false);
        ASSERT_TRUE(MenuEnabled(document, c.command));
        if (c.selectAll) {
            ASSERT_TRUE(Command(document, kCmdSelectAll));
        }
        const SetSnapshot before = Snapshot(set);
        if (c.amount) {
            wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(wxID_OK, c.amount));
        } else {
            ASSERT_TRUE(Command(document, c.command));
        }
        c.check(before, set);
        EXPECT_TRUE(document->IsDirty());
        ASSERT_TRUE(Command(document, kCmdUndo));
        EXPECT_EQ(Snapshot(set), before);
        Deselect(set);
    }

    // Reversing twice gives the partials back, the times to float rounding.
    const SetSnapshot original = Snapshot(set);
    ASSERT_TRUE(Command(document, kCmdTimeReverse));
    ASSERT_TRUE(Command(document, kCmdTimeReverse));
    EXPECT_EQ(Values(set, kParFrequency), [&] {
        std::vector<float> old;
        for (const SetSnapshot::Partial& p : original.partials)
            for (size_t k = kParFrequency; k < p.points.size(); k += size_t(p.width))
                old.push_back(p.points[k]);
        return old;
    }());
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        EXPECT_NEAR(set.Partial(i)->startTime, original.partials[size_t(i)].startTime, 1e-4f) << i;
}

// Split, Join, Fix Selection Gaps and Insert by their shortcuts and menu
// items on the three partials 1-2 s at 200 Hz, 2.5-3.5 s at 500 Hz and 0-4 s
// at 800 Hz.
TEST_F(KoMoreCommandsTest, SplitJoinFixGapsAndInsertByTheirKeys)
{
    KoDocument* document = ShownDocument();
    Ko_ParSet& set = *document->Partials();
    const SetSnapshot original = Snapshot(set);

    // Ctrl+Alt+B at 1.5 s cuts the 200 Hz and the 800 Hz partials.
    document->SetMarkerTime(1.5f);
    Press('b', wxMOD_CONTROL | wxMOD_ALT);
    ASSERT_EQ(set.PartialCount(), 5);
    EXPECT_FLOAT_EQ(set.Partial(0)->endTime, 1.5f);
    EXPECT_FLOAT_EQ(set.Partial(3)->startTime, 1.5f);
    EXPECT_TRUE(document->IsDirty());
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), original);

    // Nothing sounds at 5 s: Split says so.
    document->SetMarkerTime(5.0f);
    document->SetDirty(false);
    EXPECT_EQ(Refused(document, kCmdSplit), "No partial sounds at the marker, so there is nothing to split.");
    EXPECT_FALSE(document->IsDirty());

    // Ctrl+J joins the two partials that follow each other: one partial of
    // all their points, from 1 s to 3.5 s.
    SelectPartial(document, 0);
    SelectPartial(document, 1);
    const SetSnapshot selected = Snapshot(set);
    Press('j', wxMOD_CONTROL);
    ASSERT_EQ(set.PartialCount(), 2);
    EXPECT_FLOAT_EQ(set.Partial(0)->startTime, 1.0f);
    EXPECT_FLOAT_EQ(set.Partial(0)->endTime, 3.5f);
    EXPECT_EQ(set.Partial(0)->PointCount(), 22);
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), selected);

    // With the partial that overlaps them, Join says so and changes nothing.
    Deselect(set);
    SelectPartial(document, 0);
    SelectPartial(document, 2);
    document->SetDirty(false);
    EXPECT_FALSE(Refused(document, kCmdJoin).empty());
    EXPECT_FALSE(document->IsDirty());

    // Fix Selection Gaps fills a partial's selection between its ends.
    Deselect(set);
    set.Partial(0)->selection.AddRange(2, 3);
    set.Partial(0)->selection.AddRange(6, 7);
    KoEdit::UpdateSelectionBounds(set);
    ASSERT_TRUE(Command(document, kCmdFixSelectionGaps));
    EXPECT_EQ(Snapshot(set).partials[0].selection, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 7}}));
    EXPECT_FALSE(Refused(document, kCmdFixSelectionGaps).empty()) << "no gaps left";

    // Ctrl+Alt+V inserts the copied 200 Hz partial at 2.2 s: the partial
    // that starts after the marker moves 1 s later.
    Deselect(set);
    SelectPartial(document, 0);
    ASSERT_TRUE(Command(document, kCmdCopy));
    ASSERT_TRUE(KoYieldUntil([] { return KoClipboardOffer::OffersParSet(); }));
    document->SetMarkerTime(2.2f);
    document->DoEnableDisableUI();
    ASSERT_TRUE(MenuEnabled(document, kCmdInsert));
    const SetSnapshot beforeInsert = Snapshot(set);
    Press('v', wxMOD_CONTROL | wxMOD_ALT);
    ASSERT_EQ(set.PartialCount(), 4);
    EXPECT_FLOAT_EQ(set.Partial(1)->startTime, 3.5f);
    EXPECT_FLOAT_EQ(set.Partial(2)->startTime, 0.0f);
    EXPECT_FLOAT_EQ(set.Partial(3)->startTime, 2.2f);
    EXPECT_NEAR(set.Partial(3)->endTime, 3.2f, 1e-5f);
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(set), beforeInsert);
}

// The commands' rows of the enabling table in real menus.
TEST_F(KoMoreCommandsTest, EnabledByTheirNeighboursRules)
{
    KoDocument* empty = NewDocument();
    KoDocument* document = DocumentWithPartials();
    const std::vector<int> onPartials = {kCmdSplit, kCmdTimeReverse, kCmdFrequencySmooth, kCmdFlattenAmplitude,
                                         kCmdSynthNewFile, kCmdSelectHarmonics, kCmdSelectByRule,
                                         kCmdShowFundamental, kCmdTimeWarp, kCmdFrequencyWarp,
                                         kCmdFrequencyModulate, kCmdExtractEnvelope};
    const std::vector<int> onSelection = {kCmdJoin, kCmdFixSelectionGaps, kCmdGeneratePartials};
    const std::vector<int> always = {kCmdSpeedOther,         kCmdTransposition,   kCmdSetViewRange,
                                     kCmdSetAmplitudeRange, kCmdShowSpectrogram, kCmdSpectrogramSettings};
    const auto expect = [](KoDocument* d, const std::vector<int>& ids, bool enabled, const char* state) {
        d->DoEnableDisableUI();
        for (int id : ids)
            EXPECT_EQ(MenuEnabled(d, id), enabled) << state << ": " << id;
    };
    expect(empty, onPartials, false, "empty");
    expect(empty, onSelection, false, "empty");
    expect(empty, always, true, "empty");
    expect(document, onPartials, true, "partials");
    expect(document, onSelection, false, "partials");
    SelectPartial(document, 0);
    expect(document, onSelection, true, "a selection");
    expect(document, always, true, "a selection");
}

// The amount dialogs of Frequency Smooth and Flatten Amplitude start from
// their defaults and then show what was entered last, also after Cancel.
TEST_F(KoMoreCommandsTest, SmoothAndFlattenRememberTheirTexts)
{
    KoDocument* document = DocumentWithPartials();
    const SetSnapshot original = Snapshot(*document->Partials());
    const struct {
        int command;
        const char* title;
        const char* first;  // shown the first time
    } cases[] = {{kCmdFrequencySmooth, "Frequency Smooth", "50"}, {kCmdFlattenAmplitude, "Flatten Amplitude", ""}};
    for (const auto& c : cases) {
        wxString shown, title;
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(wxID_CANCEL, "12", &shown, &title));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(shown, c.first);
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(wxID_CANCEL, "7", &shown));
        EXPECT_EQ(shown, "12");
    }
    EXPECT_EQ(Snapshot(*document->Partials()), original);
    EXPECT_FALSE(document->IsDirty());
}

// Other... and Transposition... write the engine's speed and pitch; the
// Speed items' check marks and the transport window's sliders follow.
TEST_F(KoMoreCommandsTest, OtherSpeedAndTranspositionSetTheEngine)
{
    KoDocument* document = DocumentWithPartials();
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    auto* transport = dynamic_cast<KoTransportWindow*>(KoFloatingWindows::sTransportWindow);
    ASSERT_TRUE(transport);

    wxString shown, title;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSpeedOther)), KoAnswerAmount(wxID_OK, "3", &shown, &title));
    EXPECT_EQ(title, "Other Speed");
    ASSERT_TRUE(gSynthControl);
    EXPECT_FLOAT_EQ(gSynthControl->mTimeStretch, 1.0f / 3);
    EXPECT_TRUE(MenuChecked(document, kCmdSpeedOther));
    EXPECT_FALSE(MenuChecked(document, kCmdSpeed1));
    EXPECT_EQ(transport->Slider(KoTransportControl::kSpeed)->GetValue(),
              KoTransportPositionOf(KoTransportControl::kSpeed, 1.0f / 3));
    // The dialog starts from the engine's speed; a speed out of range
    // changes nothing.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSpeedOther)), KoAnswerAmount(wxID_OK, "9", &shown));
    EXPECT_EQ(shown, "3");
    EXPECT_FLOAT_EQ(gSynthControl->mTimeStretch, 1.0f / 3);
    ASSERT_TRUE(Command(document, kCmdSpeed2));
    EXPECT_FALSE(MenuChecked(document, kCmdSpeedOther));
    EXPECT_TRUE(MenuChecked(document, kCmdSpeed2));

    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTransposition)), KoAnswerAmount(wxID_OK, "-7", &shown, &title));
    EXPECT_EQ(title, "Transposition");
    EXPECT_EQ(shown, "0");
    EXPECT_FLOAT_EQ(gSynthControl->mPitchFactor, KoSemitoneFactor(-7));
    EXPECT_EQ(transport->Slider(KoTransportControl::kPitch)->GetValue(),
              KoTransportPositionOf(KoTransportControl::kPitch, KoSemitoneFactor(-7)));
    for (const char* refused : {"25", "x", ""}) {
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTransposition)), KoAnswerAmount(wxID_OK, refused));
        EXPECT_FLOAT_EQ(gSynthControl->mPitchFactor, KoSemitoneFactor(-7)) << refused;
    }
    EXPECT_FALSE(document->IsDirty());
}

// Set View Range... shows the range the view shows, and then the asked
// range: on the scroll bars' scale and on the axes.
TEST_F(KoMoreCommandsTest, SetViewRangeShowsTheAskedRange)
{
    KoDocument* document = ShownDocument();
    KoScroller* scroller = document->Scroller();
    KoView* view = document->View();
    float t0 = 0, t1 = 0, f0 = 0, f1 = 0;
    scroller->GetVisibleRange(&t0, &t1, &f0, &f1);

    const auto answer = [](const std::vector<const char*>& texts, KoViewRangeTexts* shown = nullptr) {
        return KoExpectDialog<KoViewRangeDialog>(wxID_OK, [=](KoViewRangeDialog* dialog) {
            if (shown)
                *shown = dialog->Texts();
            for (size_t i = 0; i < texts.size(); ++i)
                dialog->mFields[i]->SetValue(texts[i]);
        });
    };
    KoViewRangeTexts shown;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSetViewRange)), answer({"1", "3", "100", "1100"}, &shown));
    const KoViewRangeTexts expected = KoViewRangeTextsOf({t0, t1, std::max(f0, 0.0f), f1});
    EXPECT_EQ(shown.startTime, expected.startTime);
    EXPECT_EQ(shown.highFrequency, expected.highFrequency);

    scroller->GetVisibleRange(&t0, &t1, &f0, &f1);
    const KoViewScale& scale = view->Scale();
    const float second = 1 / scale.mPixelsPerSecond, hertz = 1 / scale.mPixelsPerHz;
    EXPECT_NEAR(t0, 1.0f, second);
    EXPECT_NEAR(t1, 3.0f, 2 * second);
    EXPECT_NEAR(f0, 100.0f, 2 * hertz);
    EXPECT_NEAR(f1, 1100.0f, hertz);
    int scrollX = 0, scrollY = 0;
    view->GetViewScroll(&scrollX, &scrollY);
    const std::vector<KoAxisTick> ticks =
        KoTimeAxisTicks(scale.mPixelsPerSecond, scale.mMinTime, scrollX, view->GetClientSize().x, view->mAxisMargin);
    ASSERT_FALSE(ticks.empty());
    EXPECT_NEAR(ticks.front().value, 1.0f, 0.11f);
    EXPECT_NEAR(ticks.back().value, 3.0f, 0.11f);
    EXPECT_EQ(ticks.front().label, "1");
    const std::vector<KoAxisTick> freqTicks = KoFreqAxisTicks(scale.mPixelsPerHz, scale.mMinFreq, scrollY,
                                                              view->GetClientSize().y, scale.VirtualHeight());
    ASSERT_FALSE(freqTicks.empty());
    const auto [lowest, highest] = std::minmax_element(
        freqTicks.begin(), freqTicks.end(), [](const KoAxisTick& a, const KoAxisTick& b) { return a.value < b.value; });
    // Labels every 100 Hz at this scale; those on the edges may be left out.
    EXPECT_GE(lowest->value, 100.0f);
    EXPECT_LE(lowest->value, 200.0f);
    EXPECT_GE(highest->value, 1000.0f);
    EXPECT_LE(highest->value, 1100.0f);

    // Beyond the zoom limits the view zooms as far as it can; a range that
    // is not one changes nothing.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSetViewRange)), answer({"0", "0.001", "0", "20000"}));
    EXPECT_FLOAT_EQ(scale.mPixelsPerSecond, 32768);
    const float zoomed = scale.mPixelsPerSecond;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSetViewRange)), answer({"2", "1", "0", "20000"}));
    EXPECT_EQ(scale.mPixelsPerSecond, zoomed);
    EXPECT_FALSE(document->IsDirty());
}

// Synthesize To New File... proposes a new name, not the last output file,
// and writes the file as Synthesize To File does.
TEST_F(KoMoreCommandsTest, SynthesizeToNewFileAsksForANewName)
{
    KoDocument* document = DocumentWithPartials();
    document->SetTitle("piece.sdif");
    document->mSynthOutputPath = mTemp.File("last.wav");
    const std::string path = mTemp.File("new.wav");
    Answer(path);
    // (By its menu item: the key's release goes to the progress dialog.)
    ASSERT_TRUE(Command(document, kCmdSynthNewFile));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].fileName, "piece.aiff");
    EXPECT_EQ(mRequests[0].kind, KoFileRequest::kSave);
    EXPECT_TRUE(std::filesystem::file_size(path) > 44100u);
    EXPECT_EQ(document->mSynthOutputPath, path);
}

}
