// View > Show Spectrogram and Spectrogram Settings... in real document
// windows under Xvfb: the spectrogram of the source sound beneath the
// partials, as the view composes them on its own scale and scroll offset.

#include "KoEditingFixture.h"

#include "document/KoSonogramDialog.h"
#include "formats/KoSourceSound.h"
#include "view/KoMarks.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/menu.h>
#include <wx/textctrl.h>

namespace {

using namespace std::chrono_literals;

class KoSonogramCommandsTest : public KoEditingTest {
protected:
    // Show Spectrogram and its settings are remembered beyond the document (the test below checks
    // KoShowSpectrogramSetting after the command), so they are put back to off and the default
    // settings before the base teardown; otherwise one test's choice would carry into the next.
    void TearDown() override
    {
        KoSetShowSpectrogramSetting(false);
        KoSetSpectrogramSetting(KoSonogramSettings{});
        KoEditingTest::TearDown();
    }

    static bool MenuChecked(KoDocument* document, int id)
    {
        // The menu's check marks are brought up to date for this document first, so the answer
        // reflects the current state rather than the last update; a missing item counts as
        // unchecked.
        document->DoEnableDisableUI();
        wxMenuItem* item = document->GetMenuBar()->FindItem(id);
        return item && item->IsChecked();
    }

    // Paints until the spectrogram in sight is complete and shown.
    static bool SpectrogramShown(KoDocument* document)
    {
        // Each round updates the view so painting can ask for tiles; no cache, or one still
        // computing, means not yet. Once the cache is idle, a full refresh and update paints the
        // finished tiles. Gives up after 20 s.
        return KoYieldUntil(
            [&] {
                document->View()->Update();
                KoSonogramCache* cache = document->SpectrogramCache();
                if (!cache || cache->Busy())
                    return false;
                document->View()->Refresh(false);
                document->View()->Update();
                return true;
            },
            20s);
    }

    // What the view composes for the screen: its picture of the partials
    // over the spectrogram drawn on its own scale and scroll offset.
    static KoPixelBuffer ViewPicture(KoDocument* document)
    {
        KoView* view = document->View();
        int scrollX = 0, scrollY = 0;
        // The scroll offset places the spectrogram at the same screen position as the layer's
        // lines, so a pixel of `shown` matches the same point of both.
        view->GetViewScroll(&scrollX, &scrollY);
        const KoPixelBuffer& lines = view->Layer().Pixels();
        KoPixelBuffer under, shown;
        under.Resize(lines.Width(), lines.Height());
        const KoShownSpectrogram spectrogram = document->ShownSpectrogram();
        // With the spectrogram off there is no cache and the lines are composed with nothing
        // beneath; that is why the test below expects plain white beside the line before the
        // command.
        if (spectrogram.cache)
            KoDrawSpectrogram(*spectrogram.cache, KoSonogramPalette(spectrogram.settings), view->Scale(), scrollX,
                              scrollY, under.Bounds(), under);
        KoComposeMarks(lines, lines.Bounds(), KoMarks{}, shown, spectrogram.cache ? &under : nullptr);
        return shown;
    }
};

TEST_F(KoSonogramCommandsTest, ShowsTheSoundBeneathThePartialsAndKeepsItThroughEdits)
{
    KoDocument* document = AnalysedChord();
    ShowToTheUser(document);
    // The range 0 to 2.5 s and 0 to 1500 Hz keeps the point at 1.25 s and 440 Hz in sight, so both
    // sample points are on screen.
    ASSERT_TRUE(document->Scroller()->ShowRange(0, 2.5f, 0, 1500));
    EXPECT_TRUE(MenuEnabled(document, kCmdShowSpectrogram));
    EXPECT_TRUE(MenuEnabled(document, kCmdSpectrogramSettings));
    EXPECT_FALSE(MenuChecked(document, kCmdShowSpectrogram));
    KoView* view = document->View();
    // On A4's line, and just beside it: within the tone's main lobe but
    // clear of the line's three pixels.
    const wxPoint onLine = KoClientOf(view, 1.25f, 440);
    // Seven pixels above the line is clear of its three pixels but still within the tone's main
    // lobe.
    const wxPoint beside = onLine + wxPoint(0, -7);
    ASSERT_TRUE(KoWaitForRepaint(view));
    const KoPixelBuffer before = ViewPicture(document);
    EXPECT_EQ(before.Pixel(beside.x, beside.y), kKoWhite);

    ASSERT_TRUE(Command(document, kCmdShowSpectrogram));
    EXPECT_TRUE(MenuChecked(document, kCmdShowSpectrogram));
    EXPECT_TRUE(KoShowSpectrogramSetting());  // remembered
    ASSERT_TRUE(SpectrogramShown(document));
    KoSonogramCache* cache = document->SpectrogramCache();
    const KoPixelBuffer shown = ViewPicture(document);
    // Beside the line: the map's colour, not white and not grey.
    const KoColour map = shown.Pixel(beside.x, beside.y);
    EXPECT_NE(map, kKoWhite);
    // Grey has equal channels, so unequal red and blue rules out grey as well as white.
    EXPECT_NE(KoRed(map), KoBlue(map));
    // The line itself stays dark over it.
    const KoColour line = shown.Pixel(onLine.x, onLine.y);
    // The line stays dark over the spectrogram: red plus green under 200.
    EXPECT_LT(KoRed(line) + KoGreen(line), 200);

    // Clearing every partial leaves the spectrogram as it was.
    const size_t tiles = cache->TileCount();
    ASSERT_TRUE(Command(document, kCmdSelectAll));
    ASSERT_TRUE(Command(document, kCmdClear));
    ASSERT_EQ(document->Partials()->PartialCount(), 0);
    ASSERT_TRUE(SpectrogramShown(document));
    EXPECT_EQ(document->SpectrogramCache(), cache);
    EXPECT_EQ(cache->TileCount(), tiles);
    EXPECT_EQ(ViewPicture(document).Pixel(beside.x, beside.y), map);

    ASSERT_TRUE(Command(document, kCmdShowSpectrogram));
    EXPECT_FALSE(MenuChecked(document, kCmdShowSpectrogram));
    // Turning it off releases the cache; the loop updates the view until SpectrogramCache returns
    // null.
    EXPECT_TRUE(KoYieldUntil([&] {
        view->Update();
        return document->SpectrogramCache() == nullptr;
    }));
}

TEST_F(KoSonogramCommandsTest, WithoutItsSoundNothingIsDrawnAndTheLogSaysWhyOnce)
{
    KoDocument* document = ShownDocument();
    // One document has no source sound; the other names gone.wav, which is never written. Three
    // paint rounds each mean a message logged on every paint would be counted three times, so a
    // count of one shows each reason is logged once.
    KoDocument* located = DocumentWithPartials();
    ASSERT_TRUE(KoRecordSourceSound(located->mNameValues, {mTemp.File("gone.wav"), 0, 4}));
    KoLogCapture log;
    ASSERT_TRUE(Command(document, kCmdShowSpectrogram));
    for (int paint = 0; paint < 3; ++paint) {
        for (KoDocument* d : {document, located}) {
            d->View()->Refresh(false);
            d->View()->Update();
        }
    }
    for (KoDocument* d : {document, located})
        ASSERT_TRUE(KoWaitForRepaint(d->View()));
    const auto count = [&](const std::string& text) {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("No spectrogram: the document has no source sound"), 1) << log.Joined();
    EXPECT_EQ(count("No spectrogram: the sound file " + mTemp.File("gone.wav") + " is missing"), 1) << log.Joined();
    EXPECT_EQ(document->SpectrogramCache(), nullptr);
    EXPECT_EQ(located->SpectrogramCache(), nullptr);
    // Even though nothing can be drawn, the command stays enabled and checked.
    EXPECT_TRUE(MenuEnabled(document, kCmdShowSpectrogram));
    EXPECT_TRUE(MenuChecked(document, kCmdShowSpectrogram));
}

TEST_F(KoSonogramCommandsTest, SettingsAreAskedCheckedAndRemembered)
{
    KoDocument* document = AnalysedChord();
    ShowToTheUser(document);
    ASSERT_TRUE(Command(document, kCmdShowSpectrogram));
    ASSERT_TRUE(SpectrogramShown(document));
    EXPECT_EQ(document->SpectrogramCache()->WindowLength(), KoSonogramSettings::kDefaultWindowLength);

    KoSonogramTexts shown;
    wxTEST_DIALOG(Command(document, kCmdSpectrogramSettings),
                  KoExpectDialog<KoSonogramDialog>(wxID_OK, [&](KoSonogramDialog* dialog) {
                      shown = dialog->Texts();
                      dialog->mWindowLength->SetValue("1024");
                      dialog->mFloor->SetValue("-80");
                      dialog->mCeiling->SetValue("-10");
                  }));
    // The dialog first shows the defaults as text: window 2048, floor -96.0, ceiling -24.0. After
    // OK the new values are stored, and the cache is rebuilt with a window of 1024.
    EXPECT_EQ(shown.windowLength, "2048");
    EXPECT_EQ(shown.floorDb, "-96.0");
    EXPECT_EQ(shown.ceilingDb, "-24.0");
    EXPECT_EQ(KoSonogramSetting(), (KoSonogramSettings{1024, -80, -10}));
    ASSERT_TRUE(SpectrogramShown(document));
    EXPECT_EQ(document->SpectrogramCache()->WindowLength(), 1024);

    // Refused texts change nothing and say why.
    const struct {
        const char* window;
        const char* floorDb;
        const char* ceilingDb;
    } refused[] = {{"1023", "-80", "-10"}, {"32", "-80", "-10"}, {"1024", "-10", "-80"}, {"many", "-80", "-10"}};
    for (const auto& r : refused) {
        wxTEST_DIALOG(Command(document, kCmdSpectrogramSettings),
                      KoExpectDialog<KoSonogramDialog>(wxID_OK,
                                                          [&](KoSonogramDialog* dialog) {
                                                              dialog->mWindowLength->SetValue(r.window);
                                                              dialog->mFloor->SetValue(r.floorDb);
                                                              dialog->mCeiling->SetValue(r.ceilingDb);
                                                          }),
                      KoExpectMessage(wxID_OK));
        EXPECT_EQ(KoSonogramSetting(), (KoSonogramSettings{1024, -80, -10})) << r.window;
    }
}

}
