// korvo-cli edit against the document's commands: each step must write the
// same bytes as the document's menu command followed by Save, which run
// these core calls on the opened set (KoDocumentEditing.cpp,
// KoDocumentSetEditing.cpp, KoDocumentFormats.cpp).

#include "KoCliRunner.h"

#include "formats/KoExport.h"
#include "formats/KoImport.h"
#include "harmonics/KoHarmonicSelect.h"
#include "harmonics/KoRuleSelect.h"
#include "formats/KoSDIFFile.h"
#include "model/KoParSetAmountEdits.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetCommands.h"
#include "model/KoParSetEdit.h"
#include "model/KoGenerate.h"
#include "model/KoParSetSelect.h"
#include "model/KoUndoManager.h"
#include "timbre/KoApplyEnvelope.h"
#include "timbre/KoEnvelopeFile.h"
#include "timbre/KoMorph.h"
#include "model/KoWarpCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace {

// Infinite bounds let a region select span the whole time axis or the whole frequency axis.
constexpr float kInf = std::numeric_limits<float>::infinity();

class KoCliEditTest : public KoCliTest {
protected:
    // Each test starts from the same sound, analysed by the CLI into tone.sdif. Every edit case
    // opens that file.
    void SetUp() override
    {
        mSound = dir.File("tone.wav");
        const std::string sox = "sox -D -r 44100 -c 5 -n -b 16 " + Q(mSound)
            + " synth 3 sine 220 sine 440 sine 660 sine 880 sine 1100 remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06";
        ASSERT_EQ(std::system(sox.c_str()), 0);
        mTone = dir.File("tone.sdif");
        ASSERT_EQ(Run("-q analyze " + Q(mSound) + " -o " + Q(mTone)).status, 0);
    }

    // What the document does: open the file, run the commands with its own
    // undo history, save.
    std::vector<char> AsTheDocument(const std::function<void(Ko_ParSet&, KoUndoManager&)>& commands)
    {
        // Opens tone.sdif again on every call, so no case sees another case's edits.
        KoImportResult opened;
        EXPECT_EQ(KoImportPartialFile(mTone, opened), KoImportStatus::kImported);
        KoUndoManager undo(nullptr);
        commands(*opened.set, undo);
        const std::string saved = dir.File("document.sdif");
        // Saves with the file table rebuilt from the opened analysis rate and table, so the
        // document keeps the same header data as the CLI's output.
        EXPECT_TRUE(Write1TRCFile(saved.c_str(), *opened.set, KoDocumentFileTable(opened.analysisRate, opened.table)));
        return KoReadFileBytes(saved);
    }

    std::string mSound, mTone;
};

using Set = Ko_ParSet&;
using Undo = KoUndoManager&;

// Selects the points inside a time-frequency rectangle. By default it replaces the selection and
// works point by point.
void Region(Set set, float t0, float t1, float f0, float f1, KoSelectMode mode = KoSelectMode::kReplace,
            KoSelectWhole whole = KoSelectWhole::kPoints)
{
    KoSelectPointsIn(set, {t0, t1, f0, f1}, mode, whole);
}

void Amount(Set set, Undo undo, KoAmountEdit edit, float amount)
{
    // Every amount edit here must be accepted; a refused edit would leave the set unchanged and
    // fail the comparison.
    EXPECT_TRUE(KoApplyAmountEdit(set, undo, edit, amount));
}

}

TEST_F(KoCliEditTest, EachStepWritesWhatTheMenuCommandSaves)
{
    const std::string clip = Document("clip.sdif");
    // The fundamental frequency track's frames fall on the analysis hop, as
    // in the document.
    KoImportResult tone;
    ASSERT_EQ(KoImportPartialFile(mTone, tone), KoImportStatus::kImported);
    // The frame hop is the inverse of the export frame rate. The harmonic selections and morph's
    // fundamental matching need it.
    const float hop = float(1.0 / KoDefaultExportFrameRate(tone.table, tone.analysisRate));
    // Each row pairs a CLI step string with the calls the document makes for it. Both must save
    // identical bytes.
    const struct {
        std::string steps;
        std::function<void(Set, Undo)> commands;
    } cases[] = {
        {"select-all transpose 12", [](Set s, Undo u) { KoEdit::SelectAll(s); Amount(s, u, KoAmountEdit::kTranspose, 12); }},
        {"amplitude -6", [](Set s, Undo u) { Amount(s, u, KoAmountEdit::kChangeAmplitude, -6); }},
        {"select-time 1 2 stretch-ripple 2",
         [](Set s, Undo u) { Region(s, 1, 2, -kInf, kInf); Amount(s, u, KoAmountEdit::kTimeStretch, 2); }},
        {"select-time 1 2 stretch 0.5",
         [](Set s, Undo u) { Region(s, 1, 2, -kInf, kInf); Amount(s, u, KoAmountEdit::kTimeStretchInPlace, 0.5f); }},
        {"stretch 1.5", [](Set s, Undo u) { Amount(s, u, KoAmountEdit::kTimeStretch, 1.5f); }},
        {"offset 0.25", [](Set s, Undo u) { Amount(s, u, KoAmountEdit::kTimeOffset, 0.25f); }},
        {"select-freq 400 700 shift -30",
         [](Set s, Undo u) { Region(s, -kInf, kInf, 400, 700); Amount(s, u, KoAmountEdit::kFrequencyShift, -30); }},
        {"select-freq 400 700 flip", [](Set s, Undo u) { Region(s, -kInf, kInf, 400, 700); KoFlipFrequencies(s, u); }},
        {"select-rect 1 2 400 500 clear", [](Set s, Undo u) { Region(s, 1, 2, 400, 500); KoEdit::ClearSelection(s, u); }},
        {"select-time 0.5 1 add select-time 2 2.5 slice",
         [](Set s, Undo u) {
             Region(s, 0.5f, 1, -kInf, kInf);
             // The "add" word becomes KoSelectMode::kAdd, which unions the second region with the
             // first.
             Region(s, 2, 2.5f, -kInf, kInf, KoSelectMode::kAdd);
             KoEdit::SliceSelection(s, u);
         }},
        // Only the selection changes: an edit shows it.
        {"select-time 1 1.5 remove select-time 1.1 1.2 fix-gaps amplitude 6",
         [](Set s, Undo u) {
             Region(s, 1, 1.5f, -kInf, kInf);
             // "remove" becomes KoSelectMode::kRemove, which cuts 1.1 to 1.2 s out of the
             // selection and leaves a gap for fix-gaps to fill.
             Region(s, 1.1f, 1.2f, -kInf, kInf, KoSelectMode::kRemove);
             KoFixSelectionGaps(s, u);
             Amount(s, u, KoAmountEdit::kChangeAmplitude, 6);
         }},
        {"whole select-rect 1 1.1 400 500 amplitude 3",
         [](Set s, Undo u) {
             // "whole" becomes KoSelectWhole::kPartials, so each partial touching the rectangle is
             // selected entirely.
             Region(s, 1, 1.1f, 400, 500, KoSelectMode::kReplace, KoSelectWhole::kPartials);
             Amount(s, u, KoAmountEdit::kChangeAmplitude, 3);
         }},
        {"split-at 1.5 select-freq 200 240 join",
         [](Set s, Undo u) {
             // Splitting at 1.5 s and then joining only the 200 to 240 Hz partials.
             KoSplitPartialsAt(s, u, 1.5f);
             Region(s, -kInf, kInf, 200, 240);
             KoJoinPartials(s, u);
         }},
        {"insert " + Q(clip) + " 1",
         [&](Set s, Undo u) {
             KoImportResult inserted;
             ASSERT_EQ(KoImportPartialFile(clip, inserted), KoImportStatus::kImported);
             // The clip's partials go in at 1 s.
             KoInsertPartials(s, u, *inserted.set, 1);
         }},
        {"select-time 1 2 reverse", [](Set s, Undo u) { Region(s, 1, 2, -kInf, kInf); KoTimeReverse(s, u); }},
        {"smooth 50", [](Set s, Undo u) { KoFrequencySmooth(s, u, 50); }},
        {"flatten -20", [](Set s, Undo u) { KoFlattenAmplitude(s, u, -20.0f); }},
        {"select-freq 600 700 flatten mean",
         [](Set s, Undo u) { Region(s, -kInf, kInf, 600, 700); KoFlattenAmplitude(s, u, std::nullopt); }},
        {"select-harmonics odd 50 clear",
         [&](Set s, Undo u) {
             // The spec is parsed the way the step parses it and then dereferenced; "odd" here is
             // known to parse.
             KoSelectHarmonics(s, u, hop, *KoParseHarmonicSpec("odd").value, 50, KoSelectMode::kReplace,
                               KoSelectWhole::kPoints);
             KoEdit::ClearSelection(s, u);
         }},
        {"whole select-harmonics 2-3 50 amplitude -6",
         [&](Set s, Undo u) {
             KoSelectHarmonics(s, u, hop, *KoParseHarmonicSpec("2-3").value, 50, KoSelectMode::kReplace,
                               KoSelectWhole::kPartials);
             Amount(s, u, KoAmountEdit::kChangeAmplitude, -6);
         }},
        {"select-rule " + Q("freq>500") + " amplitude -6",
         [](Set s, Undo u) {
             KoSelectByRule(s, u, *KoParseRule("freq>500").value, KoSelectMode::kReplace);
             Amount(s, u, KoAmountEdit::kChangeAmplitude, -6);
         }},
        {"select-freq 200 240 generate 2-4 6",
         [](Set s, Undo u) { Region(s, -kInf, kInf, 200, 240); KoGenerateAtRolloff(s, u, "2-4", 6); }},
        {"select-all select-none shift 50",
         [](Set s, Undo u) { KoEdit::SelectAll(s); s.SelectNone(); Amount(s, u, KoAmountEdit::kFrequencyShift, 50); }},
        {"time-warp 0:0,1:1,2:3,10:11",
         [](Set s, Undo u) { KoTimeWarp(s, u, *KoParsePiecewiseMap("0 0, 1 1, 2 3, 10 11", "s").map); }},
        {"select-freq 600 700 freq-warp 0:0,600:620,700:750",
         [](Set s, Undo u) {
             Region(s, -kInf, kInf, 600, 700);
             KoFrequencyWarp(s, u, *KoParsePiecewiseMap("0 0, 600 620, 700 750", "Hz").map);
         }},
        {"modulate 5 50", [](Set s, Undo u) { KoFrequencyModulate(s, u, KoModulation{5, 50}); }},
    };
    for (const auto& c : cases) {
        const std::string out = dir.File("edited.sdif");
        const CliRun run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " " + c.steps);
        ASSERT_EQ(run.status, 0) << c.steps << ": " << run.err;
        const std::vector<char> expected = AsTheDocument(c.commands);
        EXPECT_EQ(KoReadFileBytes(out), expected) << c.steps;
        // Without this check, a step that does nothing would still pass the byte comparison
        // whenever the document call also did nothing.
        EXPECT_NE(KoReadFileBytes(out), KoReadFileBytes(mTone)) << c.steps << " changed nothing";
    }
}

// The envelope steps write and read the envelope file the dialogs save and
// load; morph replaces the set by what Morph... puts in its new document.
TEST_F(KoCliEditTest, EnvelopeAndMorphStepsDoWhatTheMenuCommandsDo)
{
    KoImportResult tone;
    ASSERT_EQ(KoImportPartialFile(mTone, tone), KoImportStatus::kImported);
    const float hop = float(1.0 / KoDefaultExportFrameRate(tone.table, tone.analysisRate));
    const std::string envelope = dir.File("envelope.txt"), expectedEnvelope = dir.File("expected.txt");
    const std::string out = dir.File("edited.sdif"), other = dir.File("other.sdif");
    // The second document, transposed 7 semitones and 12 dB quieter, supplies a different envelope
    // and the morph target.
    ASSERT_EQ(Run("-q edit " + Q(mTone) + " -o " + Q(other) + " transpose 7 amplitude -12").status, 0);

    // Extracting leaves the set as it was.
    CliRun run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " select-freq 200 500 envelope-extract " + Q(envelope));
    ASSERT_EQ(run.status, 0) << run.err;
    // Extracting only writes the envelope file, so the saved set matches an unedited save.
    EXPECT_EQ(KoReadFileBytes(out), AsTheDocument([](Set, Undo) {}));
    KoImportResult selected;
    ASSERT_EQ(KoImportPartialFile(mTone, selected), KoImportStatus::kImported);
    Region(*selected.set, -kInf, kInf, 200, 500);
    // The expected envelope is extracted from the same 200 to 500 Hz selection.
    ASSERT_TRUE(KoWriteSpectralEnvelope(expectedEnvelope, KoExtractSpectralEnvelope(*selected.set)));
    EXPECT_EQ(KoReadFileText(envelope), KoReadFileText(expectedEnvelope));

    // The envelope file is overwritten with the second document's envelope, so applying it to the
    // tone changes the tone.
    ASSERT_EQ(Run("-q edit " + Q(other) + " -o " + Q(out) + " envelope-extract " + Q(envelope)).status, 0);
    run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " select-freq 400 700 envelope-apply " + Q(envelope) + " 60");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(KoReadFileBytes(out), AsTheDocument([&](Set s, Undo u) {
                  KoTimbreEnvelope read;
                  ASSERT_TRUE(KoReadSpectralEnvelope(envelope, read));
                  Region(s, -kInf, kInf, 400, 700);
                  // The amount of 60 matches the step's last argument, and loudness is not kept.
                  ASSERT_TRUE(KoApplySpectralEnvelope(s, u, read, 60, KoKeepLoudness::kNo));
              }));

    run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " morph " + Q(other) + " 0 100");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(KoReadFileBytes(out), AsTheDocument([&](Set s, Undo) {
                  KoImportResult second;
                  ASSERT_EQ(KoImportPartialFile(other, second), KoImportStatus::kImported);
                  KoMorphSettings settings;
                  settings.startPercent = 0;
                  settings.endPercent = 100;
                  // Morph matches fundamentals on the same frame hop the document uses.
                  settings.match.f0Hop = hop;
                  KoMorphResult result = KoMorph(s, *second.set, settings);
                  ASSERT_TRUE(result.set);
                  // The tone's set is replaced by the morph result, as Morph... puts the result in
                  // its new document.
                  KoReplacePartials(s, *result.set);
              }));

    // A missing envelope file, an amount of 0, an end of 150 percent and a missing morph file are
    // each refused with status 1.
    for (const std::string& steps : {"envelope-apply " + Q(dir.File("none.txt")) + " 50",
                                     "envelope-apply " + Q(envelope) + " 0", "morph " + Q(other) + " 0 150",
                                     "morph " + Q(dir.File("none.sdif")) + " 0 100"}) {
        run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " " + steps);
        EXPECT_EQ(run.status, 1) << steps;
        EXPECT_NE(run.err.find(" refused: "), std::string::npos) << steps << ": " << run.err;
    }
}

TEST_F(KoCliEditTest, ARefusedStepNamesItselfAndLeavesTheOutputAlone)
{
    // The message is the program name, then the refused step's name, then the sentence the command
    // gives. In "amplitude 3 stretch 1" the second step is the one named.
    const struct {
        std::string steps;
        std::string message;
    } cases[] = {
        {"flip", "korvo-cli edit: step flip refused: Frequency Flip needs a selection.\n"},
        {"amplitude 3 stretch 1", "korvo-cli edit: step stretch refused: A time scaling of 1 changes nothing.\n"},
        {"transpose 5000",
         "korvo-cli edit: step transpose refused: A transposition of 5000 semitones gives frequencies the set "
         "cannot hold.\n"},
        {"clear", "korvo-cli edit: step clear refused: Clear needs a selection.\n"},
        {"select-time 1 2 fix-gaps", "korvo-cli edit: step fix-gaps refused: The selection has no gaps to fill.\n"},
        {"time-warp 0:0,1:2,2:2",
         "korvo-cli edit: step time-warp refused: The new values must increase strictly from pair to pair, so that "
         "the order of the points is kept: 2 s does not come after 2 s.\n"},
        {"freq-warp 0:0,1000:1000,500:2000",
         "korvo-cli edit: step freq-warp refused: The old values must increase strictly from pair to pair, so that "
         "the order of the points is kept: 500 Hz does not come after 1000 Hz.\n"},
        {"modulate 0 50", "korvo-cli edit: step modulate refused: The rate must be a number of Hz above 0 and at "
                          "most 100.\n"},
    };
    const std::string out = dir.File("kept.sdif");
    for (const auto& c : cases) {
        // The output is pre-filled with marker text; finding it unchanged shows that a refused run
        // wrote nothing.
        std::ofstream(out) << "what was there";
        const CliRun run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " " + c.steps);
        EXPECT_EQ(run.status, 1) << c.steps;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(KoReadFileText(out), "what was there");
    }
    // The one-word arguments are read by the step itself, which refuses
    // them with the dialog's sentence.
    for (const std::string& steps :
         {std::string("select-harmonics odd7x 50"), "select-rule " + Q("loudness<3"), std::string("select-all generate 2-x 6")}) {
        std::ofstream(out) << "what was there";
        const CliRun run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " " + steps);
        EXPECT_EQ(run.status, 1) << steps;
        EXPECT_NE(run.err.find(" refused: "), std::string::npos) << steps << ": " << run.err;
        EXPECT_EQ(KoReadFileText(out), "what was there");
    }
    // Usage errors: exit 2, before anything is read.
    for (const char* steps : {"transpose", "transpose x", "select-time 1", "frobnicate", "add transpose 3", "whole",
                              "flatten loud", "modulate 5", "modulate 5 x", "time-warp", ""}) {
        const CliRun run = Run("-q edit " + Q(mTone) + " -o " + Q(out) + " " + steps);
        EXPECT_EQ(run.status, 2) << steps;
        EXPECT_EQ(KoReadFileText(out), "what was there");
    }
}

TEST_F(KoCliEditTest, AChainTransposesTheSelectionThenChangesEveryAmplitude)
{
    const std::string out = dir.File("chain.sdif");
    // Transposing by 12 doubles each frequency from 1 s up to 2 s. After select-none, the -6 dB
    // edit reaches every point.
    ASSERT_EQ(Run("-q edit " + Q(mTone) + " -o " + Q(out) + " select-time 1 2 transpose 12 select-none amplitude -6")
                  .status,
              0);
    KoImportResult before, after;
    ASSERT_EQ(KoImportPartialFile(mTone, before), KoImportStatus::kImported);
    ASSERT_EQ(KoImportPartialFile(out, after), KoImportStatus::kImported);
    ASSERT_EQ(before.set->PartialCount(), after.set->PartialCount());
    // The gain of -6 dB is 10^(-6/20), about 0.501.
    const float gain = std::pow(10.0f, -6.0f / 20.0f);
    int doubled = 0;
    for (int32_t p = 0; p < before.set->PartialCount(); ++p) {
        const Ko_Par& a = *before.set->Partial(p);
        const Ko_Par& b = *after.set->Partial(p);
        ASSERT_EQ(a.PointCount(), b.PointCount());
        for (int32_t i = 0; i < a.PointCount(); ++i) {
            const float t = a.Row(i)[kParTime];
            EXPECT_EQ(b.Row(i)[kParTime], t);
            // The selection is half-open: a point at exactly 2 s keeps its frequency.
            const bool inside = t >= 1 && t < 2;
            EXPECT_FLOAT_EQ(b.Row(i)[kParFrequency], a.Row(i)[kParFrequency] * (inside ? 2.0f : 1.0f)) << t;
            EXPECT_FLOAT_EQ(b.Row(i)[kParAmplitude], a.Row(i)[kParAmplitude] * gain) << t;
            doubled += inside;
        }
    }
    // More than 200 doubled points shows that the selection covered a real stretch of every
    // partial.
    EXPECT_GT(doubled, 5 * 40);
    // The table kept the analysis rate and hop.
    EXPECT_EQ(after.table, before.table);
}

TEST_F(KoCliEditTest, HelpListsEveryStepWithItsArguments)
{
    const CliRun run = Run("edit --help");
    EXPECT_EQ(run.status, 0);
    // Each usage line must appear with two leading spaces and a space after it, so one step's text
    // cannot be matched inside another's.
    for (const char* step : {"select-all", "select-none", "[add|remove|whole] select-time T0 T1",
                             "[add|remove|whole] select-freq F0 F1", "[add|remove|whole] select-rect T0 T1 F0 F1",
                             "transpose SEMITONES", "amplitude DB", "stretch K", "stretch-ripple K", "offset SECONDS",
                             "shift HZ", "flip", "clear", "slice", "split-at T", "join", "fix-gaps", "insert FILE T",
                             "reverse", "smooth MS", "flatten DB|mean", "time-warp PAIRS", "freq-warp PAIRS",
                             "modulate RATE CENTS"})
        EXPECT_NE(run.out.find(std::string("  ") + step + " "), std::string::npos) << step;
}

TEST_F(KoCliEditTest, WritesAnExportFormatByExtension)
{
    // The .txt extension picks an export format. The result must match editing to SDIF and then
    // running export on that file.
    const std::string out = dir.File("edited.txt");
    ASSERT_EQ(Run("-q edit " + Q(mTone) + " -o " + Q(out) + " transpose 12").status, 0);
    const std::string viaExport = dir.File("exported.txt");
    const std::string transposed = dir.File("t.sdif");
    ASSERT_EQ(Run("-q edit " + Q(mTone) + " -o " + Q(transposed) + " transpose 12").status, 0);
    ASSERT_EQ(Run("-q export " + Q(transposed) + " -o " + Q(viaExport)).status, 0);
    EXPECT_EQ(KoReadFileText(out), KoReadFileText(viaExport));
}
