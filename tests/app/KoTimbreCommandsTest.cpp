// Extract Spectral Envelope..., Apply Spectral Envelope... and Morph... in
// real document windows: through their menu items with their dialogs
// answered, the exact restore of the undo step, the envelope file through
// the file chooser, and the new document of a morph.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTimbreSounds.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "document/KoDocument.h"
#include "document/KoTimbreDialogs.h"
#include "timbre/KoTimbreEnvelope.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>
#include <filesystem>

namespace {

// Each test starts with Apply Spectral Envelope disabled because the current envelope is shared by
// all documents and would otherwise carry over from an earlier test.
class KoTimbreCommandsTest : public KoEditingTest {
protected:
    void SetUp() override
    {
        KoEditingTest::SetUp();
        KoClearCurrentSpectralEnvelope();
    }
    void TearDown() override
    {
        // Cleared again so the envelope set here does not reach the next test.
        KoClearCurrentSpectralEnvelope();
        KoEditingTest::TearDown();
    }

    // Opens a fresh document that holds the given partial set, ready for the timbre commands.
    KoDocument* DocumentOf(std::unique_ptr<Ko_ParSet> set)
    {
        KoDocument* document = NewDocument();
        document->SetPartials(set, true);
        return document;
    }

    // The menu item's state once the document has brought its menus up to date.
    static bool Enabled(KoDocument* document, int id)
    {
        // Menu states are recomputed only by DoEnableDisableUI, so without this call the item
        // would still show its state from before the last change.
        document->DoEnableDisableUI();
        return MenuEnabled(document, id);
    }

    // Converts a linear amplitude to decibels as 20·log10, so 0.5 gives about -6.02 dB; an
    // amplitude of zero gives minus infinity.
    static float Db(float amplitude) { return float(20 * std::log10(double(amplitude))); }
};

TEST_F(KoTimbreCommandsTest, ExtractThenApplyGivesAnotherDocumentsTiltAsOneUndoStep)
{
    KoDocument* b = DocumentOf(KoHarmonicSound(150, 20, KoTilt(-9, -3)));
    KoDocument* a = DocumentOf(KoHarmonicSound(220, 13, KoTilt(-3, -10), 0, 2));
    EXPECT_TRUE(Enabled(b, kCmdExtractEnvelope));
    EXPECT_FALSE(Enabled(a, kCmdApplyEnvelope));  // no envelope yet
    // Taken before extraction so the test can prove that extracting leaves the source document
    // untouched.
    const SetSnapshot bBefore = Snapshot(*b->Partials());
    const std::string file = mTemp.File("b envelope.txt");
    Answer(file);
    // The dialog proposes a 10 ms hop. Ticking Save to file makes the command write the envelope
    // to the path that Answer queued for the file chooser.
    wxTEST_DIALOG(EXPECT_TRUE(Command(b, kCmdExtractEnvelope)),
                  KoExpectDialog<KoExtractEnvelopeDialog>(kButtonOK, [](KoExtractEnvelopeDialog* dialog) {
                      EXPECT_EQ(dialog->mHopMs->GetValue(), "10");
                      dialog->mSaveToFile->SetValue(true);
                  }));
    ASSERT_NE(KoCurrentSpectralEnvelope(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Snapshot(*b->Partials()), bBefore);
    EXPECT_FALSE(b->IsDirty());
    // Once an envelope exists, Apply becomes enabled in a different document.
    EXPECT_TRUE(Enabled(a, kCmdApplyEnvelope));

    Ko_ParSet& set = *a->Partials();
    const SetSnapshot before = Snapshot(set);
    wxTEST_DIALOG(EXPECT_TRUE(Command(a, kCmdApplyEnvelope)),
                  KoExpectDialog<KoApplyEnvelopeDialog>(kButtonOK, [](KoApplyEnvelopeDialog* dialog) {
                      // The defaults are a full mix and no loudness keeping, so a's own -3/-10
                      // tilt should be replaced completely.
                      EXPECT_EQ(dialog->mMix->GetValue(), "100");
                      EXPECT_FALSE(dialog->mKeepLoudness->GetValue());
                  }));
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_TRUE(a->IsDirty());
    // At row 100 of each of a's 13 harmonics, the level in dB must be within 1 dB of b's -9/-3
    // tilt taken at that point's frequency.
    for (int h = 0; h < 13; ++h) {
        const float* point = set.Partial(h)->Row(100);
        EXPECT_NEAR(Db(point[kParAmplitude]), KoTilt(-9, -3)(point[kParFrequency], 0), 1.0) << h;
    }
    const SetSnapshot after = Snapshot(set);
    // A single Undo restores the exact snapshot and a single Redo restores the exact result, so
    // the whole apply is one undo step.
    ASSERT_TRUE(Command(a, kCmdUndo));
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_TRUE(KoSetInvariantsHold(set));
    ASSERT_TRUE(Command(a, kCmdRedo));
    EXPECT_EQ(Snapshot(set), after);

    // The saved file loads back as the current envelope, from any document.
    const KoTimbreEnvelope saved = *KoCurrentSpectralEnvelope();
    // Cleared so that only the saved file can bring the envelope back. The Load button reads the
    // path the chooser answers.
    KoClearCurrentSpectralEnvelope();
    Answer(file);
    wxTEST_DIALOG(EXPECT_TRUE(Command(a, kCmdExtractEnvelope)),
                  KoExpectDialog<KoExtractEnvelopeDialog>(kButtonLoadEnvelope, [](KoExtractEnvelopeDialog*) {}));
    ASSERT_NE(KoCurrentSpectralEnvelope(), nullptr);
    EXPECT_EQ(KoCurrentSpectralEnvelope()->knotHz, saved.knotHz);
    // Loading an envelope changes no partials in the document it was loaded from.
    EXPECT_EQ(Snapshot(set), after);
}

TEST_F(KoTimbreCommandsTest, ApplyRefusesAMixOfNothingAndChangesNothing)
{
    KoDocument* a = DocumentOf(KoHarmonicSound(220, 5, KoTilt(-3)));
    // Sets the envelope directly, without going through the Extract dialog.
    KoSetCurrentSpectralEnvelope(KoExtractSpectralEnvelope(*KoHarmonicSound(100, 5, KoTilt(-12))));
    const SetSnapshot before = Snapshot(*a->Partials());
    KoExpectMessage::Seen seen;
    // With the mix at 0, the command shows a message box, which is answered with OK, and it
    // applies nothing.
    wxTEST_DIALOG(EXPECT_TRUE(Command(a, kCmdApplyEnvelope)),
                  KoExpectDialog<KoApplyEnvelopeDialog>(
                      kButtonOK, [](KoApplyEnvelopeDialog* dialog) { dialog->mMix->SetValue("0"); }),
                  KoExpectMessage(wxID_OK, &seen));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(Snapshot(*a->Partials()), before);
    EXPECT_FALSE(a->IsDirty());
}

TEST_F(KoTimbreCommandsTest, MorphMakesANewDocumentBetweenTwo)
{
    KoDocument* bright = DocumentOf(KoHarmonicSound(220, 10, KoTilt(-3)));
    // Morph needs a second document with partials, so while bright is the only document the item
    // is disabled.
    EXPECT_FALSE(Enabled(bright, kCmdMorph));  // no other document with partials
    KoDocument* dark = DocumentOf(KoHarmonicSound(330, 10, KoTilt(-12)));
    EXPECT_TRUE(Enabled(bright, kCmdMorph));
    const SetSnapshot brightBefore = Snapshot(*bright->Partials()), darkBefore = Snapshot(*dark->Partials());
    const std::string darkTitle = KoStd(dark->GetTitle());
    // The Other list offers only dark, since bright is the document being morphed. A start and end
    // of 50 put the whole morph halfway between the two.
    wxTEST_DIALOG(EXPECT_TRUE(Command(bright, kCmdMorph)),
                  KoExpectDialog<KoMorphDialog>(kButtonOK, [&](KoMorphDialog* dialog) {
                      ASSERT_EQ(dialog->mOther->GetCount(), 1u);
                      EXPECT_EQ(dialog->mOther->GetString(0), darkTitle);
                      dialog->mStart->SetValue("50");
                      dialog->mEnd->SetValue("50");
                  }));
    // The morph opens as a third document, appended after the two sources.
    ASSERT_EQ(Documents().size(), 3u);
    KoDocument* morph = Documents().back();
    ASSERT_NE(morph, bright);
    ASSERT_NE(morph, dark);
    const Ko_ParSet& set = *morph->Partials();
    EXPECT_TRUE(KoSetInvariantsHold(set));
    EXPECT_TRUE(morph->IsDirty());
    ASSERT_EQ(set.PartialCount(), 10);
    // Halfway, the frequencies meet at their geometric mean. Harmonic h must lie within 1 cent
    // (1200·log2 of the ratio) of h·sqrt(220·330), which is about h·269.4 Hz.
    for (int h = 1; h <= 10; ++h) {
        const float* point = set.Partial(h - 1)->Row(50);
        EXPECT_NEAR(1200 * std::log2(point[kParFrequency] / (std::sqrt(220.0 * 330.0) * h)), 0, 1) << h;
    }
    // A morph reads both source documents and writes to neither.
    EXPECT_EQ(Snapshot(*bright->Partials()), brightBefore);
    EXPECT_EQ(Snapshot(*dark->Partials()), darkBefore);
}

}
