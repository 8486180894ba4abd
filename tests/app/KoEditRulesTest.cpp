/*
 * Tests the editing rules that sit under the menus and keys, each called as a plain function with
 * tables of cases. The rules cover which transforms ask for an amount and with what dialog texts,
 * and which typed amounts are accepted. They also cover the semitone factor, the text each
 * transform remembers, and whether a command is enabled, disabled or left to the menus. Last comes
 * how a key press with its modifiers and the view's scales becomes a document shortcut. No window
 * or document is built: every input is a command id, a string, a KoCommandState, a KoKeyPress or a
 * KoKeyContext.
 */
#include "document/KoEditRules.h"

#include "appkit/KoCommandIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// For each transform the spec's four texts must match the row. Its default text must also pass
// KoAcceptAmount, so pressing OK on an untouched dialog always makes an edit.
TEST(KoAmountDialogFor, TheFiveTransformDialogs)
{
    const struct {
        int command;
        std::string title, label, units, text;
    } dialogs[] = {
        {kCmdTranspose, "Transpose", "Transposition: ", "semitones", "12"},
        {kCmdChangeAmplitude, "Change Amplitude", "Amplitude Change: ", "dB", "+6"},
        {kCmdTimeStretch, "Scale Time", "Time scaling: ", "x", "2.0"},
        {kCmdTimeOffset, "Time Shift", "Time offset: ", "seconds", "1.0"},
        {kCmdFrequencyShift, "Frequency Shift", "Shift amount: ", "Hz", "100.00"},
    };
    for (const auto& d : dialogs) {
        // A command without an amount dialog gets a null spec, which the two EXPECT_FALSE lines
        // below check for Frequency Flip and New From Selection.
        const KoAmountDialogSpec* spec = KoAmountDialogFor(d.command);
        ASSERT_TRUE(spec) << d.title;
        EXPECT_EQ(spec->title, d.title);
        EXPECT_EQ(spec->label, d.label);
        EXPECT_EQ(spec->units, d.units);
        EXPECT_EQ(spec->defaultText, d.text);
        float amount = 0;
        EXPECT_TRUE(KoAcceptAmount(d.command, spec->defaultText, amount)) << d.title;
    }
    EXPECT_FALSE(KoAmountDialogFor(kCmdFrequencyFlip));
    EXPECT_FALSE(KoAmountDialogFor(kCmdNewFromSelection));
}

// Parsing accepts surrounding spaces, a trailing point and one leading sign, but not trailing
// words, hex, a comma, nan, inf or an out-of-range exponent. Transposing by 2000 semitones gives
// 2^(2000/12), about 2^167, beyond the float range. By -2000 it gives about 2^-167, below the
// smallest float, so 0. An amount that leaves the data unchanged is refused: 0 dB, a stretch of 1,
// an offset or shift of 0. Transposing by 0 is still accepted.
TEST(KoAcceptAmount, OnlyWholeFiniteNumbersThatChangeSomething)
{
    const struct {
        int command;
        const char* text;
        bool accepted;
        float amount;
    } cases[] = {
        {kCmdTranspose, "12", true, 12},
        {kCmdTranspose, "-12", true, -12},
        {kCmdTranspose, "0", true, 0},  // still an edit
        {kCmdTranspose, " 7 ", true, 7},
        {kCmdTranspose, "3.", true, 3},
        {kCmdTranspose, "+6", true, 6},
        {kCmdTranspose, "12abc", false, 0},
        {kCmdTranspose, "", false, 0},
        {kCmdTranspose, "  ", false, 0},
        {kCmdTranspose, "+", false, 0},
        {kCmdTranspose, "+-3", false, 0},
        {kCmdTranspose, "1,5", false, 0},  // no locale's decimal comma
        {kCmdTranspose, "0x10", false, 0},
        {kCmdTranspose, "nan", false, 0},
        {kCmdTranspose, "inf", false, 0},
        {kCmdTranspose, "1e999", false, 0},
        {kCmdTranspose, "2000", false, 0},   // the factor overflows
        {kCmdTranspose, "-2000", false, 0},  // the factor is 0
        {kCmdChangeAmplitude, "+6", true, 6},
        {kCmdChangeAmplitude, "-3.5", true, -3.5f},
        {kCmdChangeAmplitude, "0", false, 0},
        {kCmdChangeAmplitude, "-0", false, 0},
        {kCmdChangeAmplitude, "1000", false, 0},
        {kCmdTimeStretch, "2.0", true, 2},
        {kCmdTimeStretch, "0.5", true, 0.5f},
        {kCmdTimeStretch, "1", false, 0},
        {kCmdTimeStretch, "1.000", false, 0},
        {kCmdTimeStretch, "0", false, 0},
        {kCmdTimeStretch, "-1", false, 0},
        {kCmdTimeStretch, "-inf", false, 0},
        {kCmdTimeOffset, "1.0", true, 1},
        {kCmdTimeOffset, "-0.25", true, -0.25f},
        {kCmdTimeOffset, "0", false, 0},
        {kCmdTimeOffset, "1e-60", false, 0},  // 0 in single precision
        {kCmdFrequencyShift, "100.00", true, 100},
        {kCmdFrequencyShift, "0.0", false, 0},
        {kCmdFrequencyFlip, "1", false, 0},
    };
    for (const auto& c : cases) {
        float amount = -99;
        EXPECT_EQ(KoAcceptAmount(c.command, c.text, amount), c.accepted) << c.command << " '" << c.text << "'";
        EXPECT_EQ(amount, c.accepted ? c.amount : -99) << c.command << " '" << c.text << "'";
    }
}

// The tested values match 2 raised to n/12: 12 gives 2, -12 gives 0.5, 0 gives 1 and 7 gives about
// 1.4983. The first three are exact, so they use EXPECT_EQ.
TEST(KoSemitoneFactor, OctavesDoubleAndHalve)
{
    EXPECT_EQ(KoSemitoneFactor(12), 2.0f);
    EXPECT_EQ(KoSemitoneFactor(-12), 0.5f);
    EXPECT_EQ(KoSemitoneFactor(0), 1.0f);
    EXPECT_FLOAT_EQ(KoSemitoneFactor(7), 1.4983071f);
}

// A fresh KoAmountTexts starts each transform at its dialog's default text. Text returns a
// writable reference, so assigning through it changes only that command's entry. A command without
// an amount dialog throws std::out_of_range.
TEST(KoAmountTexts, EachTransformKeepsItsOwnText)
{
    KoAmountTexts texts;
    EXPECT_EQ(texts.Text(kCmdChangeAmplitude), "+6");
    texts.Text(kCmdTranspose) = "-5";
    EXPECT_EQ(texts.Text(kCmdTranspose), "-5");
    EXPECT_EQ(texts.Text(kCmdTimeStretch), "2.0");
    // A new instance still shows the default "12", so an edited text lives only in the instance it
    // was written to.
    EXPECT_EQ(KoAmountTexts().Text(kCmdTranspose), "12");
    // Frequency Flip has no amount dialog, so it has no entry and must throw.
    EXPECT_THROW(texts.Text(kCmdFrequencyFlip), std::out_of_range);
}

using Condition = bool KoCommandState::*;

// The enabling of each command, as the conditions it needs: with all of them
// it is enabled, without any one of them disabled.
TEST(KoCommandEnabling, EachCommandFollowsItsConditions)
{
    // Each row groups the commands that share exactly the same needed conditions. An empty needs
    // list means the command is enabled in every state tried.
    const struct {
        std::vector<int> commands;
        std::vector<Condition> needs;
    } table[] = {
        {{kCmdNewFromSelection, kCmdCut, kCmdCopy, kCmdClear, kCmdSlice, kCmdShowAverageFrequencies,
          kCmdFrequencyFlip, kCmdJoin, kCmdFixSelectionGaps, kCmdGeneratePartials},
         {&KoCommandState::selection}},
        {{kCmdSaveCopy, kCmdImportFrom, kCmdImport, kCmdExport, kCmdExportAs, kCmdExportCopyAs, kCmdExportFormatSDIF,
          kCmdExportFormatATS, kCmdExportFormatOMText, kCmdExportOptions, kCmdCloseAll, kCmdSaveAs, kCmdSetViewRange},
         {&KoCommandState::documents}},
        {{kCmdLocateSound, kCmdPlayOriginal, kCmdPlayResidual, kCmdExportResidual, kCmdCompare},
         {&KoCommandState::documents}},
        {{kCmdSave}, {&KoCommandState::dirty}},
        {{kCmdRevert}, {&KoCommandState::hasSavePath, &KoCommandState::dirty}},
        {{kCmdUndo}, {&KoCommandState::undoAvailable}},
        {{kCmdRedo}, {&KoCommandState::redoAvailable}},
        {{kCmdPaste, kCmdInsert}, {&KoCommandState::documents, &KoCommandState::clipboardHasParset}},
        {{kCmdSelectAll, kCmdSynthWithPhase, kCmdSynthFile, kCmdSynthRealtime, kCmdTranspose, kCmdChangeAmplitude,
          kCmdTimeStretch, kCmdTimeOffset, kCmdFrequencyShift, kCmdSynthNewFile, kCmdSplit, kCmdTimeReverse,
          kCmdFrequencySmooth, kCmdFlattenAmplitude, kCmdTimeWarp, kCmdFrequencyWarp, kCmdFrequencyModulate,
          kCmdExtractEnvelope},
         {&KoCommandState::partials}},
        {{kCmdApplyEnvelope}, {&KoCommandState::partials, &KoCommandState::envelope}},
        {{kCmdMorph}, {&KoCommandState::partials, &KoCommandState::otherDocuments}},
        {{kCmdAnalyze, kCmdShowInfo}, {}},
    };
    // All ten condition fields. The dragging field is not among them, so it keeps its default
    // value in every state this test builds.
    const std::vector<Condition> all = {&KoCommandState::partials,      &KoCommandState::selection,
                                        &KoCommandState::documents,     &KoCommandState::dirty,
                                        &KoCommandState::hasSavePath,   &KoCommandState::undoAvailable,
                                        &KoCommandState::redoAvailable, &KoCommandState::clipboardHasParset,
                                        &KoCommandState::envelope,      &KoCommandState::otherDocuments};
    KoCommandState everything;
    for (Condition c : all)
        everything.*c = true;

    // For each command, every condition is cleared once in turn. The command must be disabled
    // exactly when the cleared one is in its row's needs. For example, Revert needs hasSavePath
    // and dirty: clearing either disables it, while clearing selection leaves it enabled.
    for (const auto& row : table) {
        for (int command : row.commands) {
            EXPECT_EQ(KoCommandEnabling(command, everything), KoEnabling::kEnable) << command;
            for (Condition missing : all) {
                KoCommandState state = everything;
                state.*missing = false;
                const bool needed = std::find(row.needs.begin(), row.needs.end(), missing) != row.needs.end();
                EXPECT_EQ(KoCommandEnabling(command, state), needed ? KoEnabling::kDisable : KoEnabling::kEnable)
                    << command;
            }
        }
    }
    // A default-constructed state, with no condition set, still enables Analyze.
    EXPECT_EQ(KoCommandEnabling(kCmdAnalyze, KoCommandState{}), KoEnabling::kEnable);
    // Save stays disabled in a document that was never saved until it is dirty.
    KoCommandState neverSaved;
    // Save's only need is dirty, so documents and partials alone do not enable it, and the missing
    // save path plays no part.
    neverSaved.documents = neverSaved.partials = true;
    EXPECT_EQ(KoCommandEnabling(kCmdSave, neverSaved), KoEnabling::kDisable);
}

TEST(KoCommandEnabling, CommandsTheMenusHandleAreLeftAlone)
{
    // The int() casts give the braced list one element type, as std::initializer_list requires.
    // The state has nothing set, so kLeave is returned whatever the state.
    for (int command : {int(kCmdOpen), int(kCmdNew), int(kCmdClose), int(kCmdExit), int(kCmdZoomIn),
                        int(kCmdSpeed1), int(kCmdSpeedOther), int(kCmdTransposition), int(kCmdShowTools), int(kCmdToolFirst), int(kCmdWindowFirst)})
        EXPECT_EQ(KoCommandEnabling(command, KoCommandState{}), KoEnabling::kLeave) << command;
}

// While a mouse drag holds the set half-changed and its undo group open,
// every command on the set, its selection, its file or its history waits;
// Show Info, Analyze and the commands the menus handle stay as they are.
TEST(KoCommandEnabling, CommandsOnTheDataWaitForTheEndOfADrag)
{
    KoCommandState dragging;
    // Every condition is set except envelope and otherDocuments, which none of the listed commands
    // needs. Any kDisable below therefore comes from the drag alone.
    dragging.partials = dragging.selection = dragging.documents = dragging.dirty = true;
    dragging.hasSavePath = dragging.undoAvailable = dragging.redoAvailable = true;
    dragging.clipboardHasParset = true;
    dragging.dragging = true;
    for (int command : {kCmdSelectAll, kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSlice, kCmdUndo, kCmdRedo,
                        kCmdSave, kCmdTranspose, kCmdTimeStretch, kCmdTimeOffset, kCmdSplit, kCmdTimeReverse}) {
        EXPECT_EQ(KoCommandEnabling(command, dragging), KoEnabling::kDisable) << command;
        // KoRefusedDuringDrag agrees with the enabling for each listed command.
        EXPECT_TRUE(KoRefusedDuringDrag(command)) << command;
    }
    EXPECT_EQ(KoCommandEnabling(kCmdShowInfo, dragging), KoEnabling::kEnable);
    // Zoom In is neither refused nor enabled by the rules: it stays kLeave during the drag too.
    EXPECT_FALSE(KoRefusedDuringDrag(kCmdZoomIn));
    EXPECT_EQ(KoCommandEnabling(kCmdZoomIn, dragging), KoEnabling::kLeave);
}

// Builds a key press from a key code, the character it produced and modifier letters. 'C', 'S' and
// 'A' set ctrl, shift and alt; other letters are ignored, and repeating a letter changes nothing.
// Keeping the key code and the character apart lets a row model layouts where Shift changes the
// character, as Key('=', '+', {'C', 'S'}).
KoKeyPress Key(int keyCode, int character, std::initializer_list<char> modifiers = {})
{
    KoKeyPress key;
    key.keyCode = keyCode;
    key.character = character;
    for (char m : modifiers) {
        key.ctrl |= m == 'C';
        key.shift |= m == 'S';
        key.alt |= m == 'A';
    }
    return key;
}

// Ctrl+' scales time by 1.1, and Ctrl+; divides by 1.1. Shift multiplies the step by 1.5, so the
// factor is 1.65 or 1/1.65. Alt turns ripple off. Ctrl+= and Ctrl+- change amplitude by ±1.5, or
// ±6 with Shift. Ctrl+Alt turns them into a frequency shift, and Ctrl+0 or Ctrl+9 shift time. Keys
// reported already shifted, such as ':' and '_', and keys of other layouts map by the character
// they give.
TEST(KoShortcutFor, TheDocumentShortcuts)
{
    using K = KoKeyCommand;
    const struct {
        const char* name;
        KoKeyPress key;
        bool selection;
        K command;
        float amount;
        bool ripple;
    } cases[] = {
        {"Ctrl+'", Key('\'', '\'', {'C'}), true, K::kScaleTime, 1.1f, true},
        {"Ctrl+Shift+'", Key('\'', '"', {'C', 'S'}), true, K::kScaleTime, 1.1f * 1.5f, true},
        {"Ctrl+Alt+'", Key('\'', '\'', {'C', 'A'}), true, K::kScaleTime, 1.1f, false},
        {"Ctrl+;", Key(';', ';', {'C'}), true, K::kScaleTime, 1 / 1.1f, true},
        {"Ctrl+Shift+: reported shifted", Key(':', ':', {'C', 'S'}), true, K::kScaleTime, 1 / (1.1f * 1.5f), true},
        {"Ctrl+=", Key('=', '=', {'C'}), true, K::kScaleAmp, 1.5f, false},
        {"Ctrl+Shift+=", Key('=', '+', {'C', 'S'}), true, K::kScaleAmp, 6, false},
        {"Ctrl+-", Key('-', '-', {'C'}), true, K::kScaleAmp, -1.5f, false},
        {"Ctrl+Shift+_ reported shifted", Key('_', '_', {'C', 'S'}), true, K::kScaleAmp, -6, false},
        {"Ctrl+Alt+=", Key('=', '=', {'C', 'A'}), true, K::kShiftFreq, 4, false},
        {"Ctrl+Alt+Shift+=", Key('=', '+', {'C', 'A', 'S'}), true, K::kShiftFreq, 20, false},
        {"Ctrl+Alt+-", Key('-', '-', {'C', 'A'}), true, K::kShiftFreq, -4, false},
        {"Ctrl+0", Key('0', '0', {'C'}), true, K::kShiftTime, 0.04f, false},
        {"Ctrl+Shift+0", Key('0', ')', {'C', 'S'}), true, K::kShiftTime, 0.2f, false},
        {"Ctrl+9", Key('9', '9', {'C'}), true, K::kShiftTime, -0.04f, false},
        // Layouts: a + key of its own (German), ' and ; only with Shift.
        {"German Ctrl+plus key", Key('+', '+', {'C'}), true, K::kScaleAmp, 1.5f, false},
        {"German Ctrl+Shift+# gives '", Key('#', '\'', {'C', 'S'}), true, K::kScaleTime, 1.1f * 1.5f, true},
        {"German Ctrl+Shift+, gives ;", Key(',', ';', {'C', 'S'}), true, K::kScaleTime, 1 / (1.1f * 1.5f), true},
        // Without Ctrl or without a selection the keys do nothing, quietly.
        {"= alone", Key('=', '=', {}), true, K::kConsume, 0, false},
        {"Alt+0 without Ctrl", Key('0', '0', {'A'}), true, K::kConsume, 0, false},
        {"Ctrl+= without selection", Key('=', '=', {'C'}), false, K::kConsume, 0, false},
        {"Ctrl+9 without selection", Key('9', '9', {'C'}), false, K::kConsume, 0, false},
        // Not the document's.
        {"Ctrl+A", Key('A', 'a', {'C'}), true, K::kPassOn, 0, false},
        {"1", Key('1', '1', {'C'}), true, K::kPassOn, 0, false},
        {"arrow key", Key(314, 0, {'C'}), true, K::kPassOn, 0, false},
    };
    KoKeyContext context;
    // The frequency and time rows' amounts (4 Hz and 20 Hz, 0.04 s and 0.2 s) hold only for these
    // two scales, since the pixel steps are turned into units through them.
    context.pixelsPerHz = 0.5f;
    context.pixelsPerSecond = 100;
    for (const auto& c : cases) {
        context.selection = c.selection;
        const KoKeyAction action = KoShortcutFor(c.key, context);
        EXPECT_EQ(action.command, c.command) << c.name;
        EXPECT_FLOAT_EQ(action.amount, c.amount) << c.name;
        EXPECT_EQ(action.ripple, c.ripple) << c.name;
        // A nudge key is set exactly when the action is a real command, not kConsume or kPassOn.
        EXPECT_EQ(action.nudgeKey != 0, c.command != K::kConsume && c.command != K::kPassOn) << c.name;
    }
}

// Space toggles playback with or without a selection. Shift limits playback to the selection and
// Ctrl plays from the start instead of the marker. The Shift case is not checked for its command,
// only for its flags.
TEST(KoShortcutFor, SpacePlaysWithOrWithoutASelection)
{
    for (bool selection : {false, true}) {
        KoKeyContext context;
        context.selection = selection;
        const KoKeyAction plain = KoShortcutFor(Key(' ', ' '), context);
        EXPECT_EQ(plain.command, KoKeyCommand::kTogglePlayback);
        EXPECT_FALSE(plain.selectionOnly);
        EXPECT_TRUE(plain.fromMarker);
        const KoKeyAction shifted = KoShortcutFor(Key(' ', ' ', {'S'}), context);
        EXPECT_TRUE(shifted.selectionOnly);
        EXPECT_TRUE(shifted.fromMarker);
        const KoKeyAction fromStart = KoShortcutFor(Key(' ', ' ', {'C'}), context);
        EXPECT_EQ(fromStart.command, KoKeyCommand::kTogglePlayback);
        EXPECT_FALSE(fromStart.fromMarker);
    }
}

// The nudge key names which key was pressed, not how far it moves. Ctrl+= and Ctrl+Shift+= share
// one nudge key. Changing the sign, adding Alt, or turning ripple off by Alt gives a different
// one. Both scales are set to 1 so that every step here is usable.
TEST(KoShortcutFor, NudgeKeysNameTheKeyNotTheStep)
{
    KoKeyContext context;
    context.selection = true;
    context.pixelsPerHz = 1;
    context.pixelsPerSecond = 1;
    const int louder = KoShortcutFor(Key('=', '=', {'C'}), context).nudgeKey;
    EXPECT_EQ(KoShortcutFor(Key('=', '+', {'C', 'S'}), context).nudgeKey, louder);
    EXPECT_NE(KoShortcutFor(Key('-', '-', {'C'}), context).nudgeKey, louder);
    EXPECT_NE(KoShortcutFor(Key('=', '=', {'C', 'A'}), context).nudgeKey, louder);
    EXPECT_NE(KoShortcutFor(Key('\'', '\'', {'C', 'A'}), context).nudgeKey,
              KoShortcutFor(Key('\'', '\'', {'C'}), context).nudgeKey);

    // A view without a usable scale gives no pixel step.
    context.pixelsPerHz = 0;
    // With pixelsPerHz 0 the frequency nudge has no pixel step, so the key is swallowed rather
    // than passed on.
    EXPECT_EQ(KoShortcutFor(Key('=', '=', {'C', 'A'}), context).command, KoKeyCommand::kConsume);
}

}
