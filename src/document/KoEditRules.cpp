/*
 * Holds the rules that decide which commands are enabled, which amount texts are accepted, and
 * what the editing key shortcuts do. The amount table supplies each amount dialog with its title,
 * labels and default text. Amounts are accepted only when they parse as finite floats and the edit
 * raises no refusal. Enabling is chosen by command from the state flags, and a drag disables every
 * command that could otherwise be enabled. Shortcut keys become a command and an amount, scaled by
 * Shift and by the view's pixels per unit.
 */
#include "document/KoEditRules.h"

#include "appkit/KoCommandIds.h"
#include "document/KoCommandRules.h"

#include <cmath>

namespace {

// Each row gives the command, the edit, the dialog title, the label, the units and the default
// text.
const KoAmountDialogSpec kAmountDialogs[] = {
    {kCmdTranspose, KoAmountEdit::kTranspose, "Transpose", "Transposition: ", "semitones", "12"},
    {kCmdChangeAmplitude, KoAmountEdit::kChangeAmplitude, "Change Amplitude", "Amplitude Change: ", "dB", "+6"},
    {kCmdTimeStretch, KoAmountEdit::kTimeStretch, "Scale Time", "Time scaling: ", "x", "2.0"},
    {kCmdTimeOffset, KoAmountEdit::kTimeOffset, "Time Shift", "Time offset: ", "seconds", "1.0"},
    {kCmdFrequencyShift, KoAmountEdit::kFrequencyShift, "Frequency Shift", "Shift amount: ", "Hz", "100.00"},
};

// The whole text as a finite single-precision number.
bool ParseFiniteNumber(const std::string& text, float& value)
{
    // The value is checked again as a float, because a finite double can overflow. For example,
    // 1e39 parses but becomes infinity as a float and is rejected.
    const std::optional<double> number = KoParseFiniteNumber(text);
    if (!number)
        return false;
    value = float(*number);
    return std::isfinite(value);
}

}

const KoAmountDialogSpec* KoAmountDialogFor(int command)
{
    for (const KoAmountDialogSpec& spec : kAmountDialogs) {
        if (spec.command == command)
            return &spec;
    }
    return nullptr;
}

// The amount is written only on success. An unknown command, text that isn't a number, or any
// refusal text leaves it untouched.
bool KoAcceptAmount(int command, const std::string& text, float& amount)
{
    float x = 0;
    const KoAmountDialogSpec* spec = KoAmountDialogFor(command);
    if (!spec || !ParseFiniteNumber(text, x) || !KoAmountEditRefusal(spec->edit, x).empty())
        return false;
    amount = x;
    return true;
}

// Every command in the table starts with its default text.
KoAmountTexts::KoAmountTexts()
{
    for (const KoAmountDialogSpec& spec : kAmountDialogs)
        mTexts[spec.command] = spec.defaultText;
}

// A command counts as refused during a drag when it would be enabled with every state flag set.
// Show Info and Analyze are exempt, and commands the switch leaves alone are never refused.
bool KoRefusedDuringDrag(int command)
{
    if (command == kCmdShowInfo || command == kCmdAnalyze)
        return false;
    KoCommandState everything;
    everything.partials = everything.selection = everything.documents = everything.dirty = true;
    everything.hasSavePath = everything.undoAvailable = everything.redoAvailable = true;
    everything.clipboardHasParset = everything.envelope = everything.otherDocuments = true;
    return KoCommandEnabling(command, everything) == KoEnabling::kEnable;
}

KoEnabling KoCommandEnabling(int command, const KoCommandState& state)
{
    if (state.dragging && KoRefusedDuringDrag(command))
        return KoEnabling::kDisable;
    // The helper maps a single condition to enable or disable.
    const auto when = [](bool enabled) { return enabled ? KoEnabling::kEnable : KoEnabling::kDisable; };
    switch (command) {
    case kCmdNewFromSelection:
    case kCmdCut:
    case kCmdCopy:
    case kCmdClear:
    case kCmdSlice:
    case kCmdShowAverageFrequencies:
    case kCmdFrequencyFlip:  // works on a selection only
    case kCmdJoin:
    case kCmdFixSelectionGaps:
    case kCmdGeneratePartials:
        return when(state.selection);
    case kCmdSaveCopy:
    case kCmdImportFrom:
    case kCmdImport:
    case kCmdExport:
    case kCmdExportAs:
    case kCmdExportCopyAs:
    case kCmdExportFormatSDIF:
    case kCmdExportFormatATS:
    case kCmdExportFormatOMText:
    case kCmdExportOptions:
    case kCmdCloseAll:
    case kCmdSaveAs:
    case kCmdSetViewRange:
    case kCmdSetAmplitudeRange:
    case kCmdShowSpectrogram:
    case kCmdSpectrogramSettings:
        return when(state.documents);
    case kCmdShowInfo:
        return KoEnabling::kEnable;
    case kCmdSave:
        return when(state.dirty);
    case kCmdRevert:
        return when(state.hasSavePath && state.dirty);
    case kCmdUndo:
        return when(state.undoAvailable);
    case kCmdRedo:
        return when(state.redoAvailable);
    case kCmdPaste:
    case kCmdInsert:
        return when(state.documents && state.clipboardHasParset);
    case kCmdSelectAll:
    case kCmdSynthWithPhase:
    case kCmdSynthFile:
    case kCmdSynthNewFile:
    case kCmdSynthRealtime:
    case kCmdTranspose:
    case kCmdChangeAmplitude:
    case kCmdTimeStretch:
    case kCmdTimeOffset:
    case kCmdFrequencyShift:
    case kCmdSplit:
    case kCmdTimeReverse:
    case kCmdFrequencySmooth:
    case kCmdFlattenAmplitude:
    case kCmdTimeWarp:
    case kCmdFrequencyWarp:
    case kCmdFrequencyModulate:
    case kCmdSelectHarmonics:
    case kCmdSelectByRule:
    case kCmdShowFundamental:
    case kCmdExtractEnvelope:
        return when(state.partials);
    case kCmdApplyEnvelope:
        return when(state.partials && state.envelope);
    case kCmdMorph:
        return when(state.partials && state.otherDocuments);
    case kCmdAnalyze:
        // Commands not named in the switch get kLeave, so their enabling is left to other code.
        return KoEnabling::kEnable;
    // Of any document, with or without partials: a missing sound is said
    // when they are chosen, with the way to locate it.
    case kCmdLocateSound:
    case kCmdPlayOriginal:
    case kCmdPlayResidual:
    case kCmdExportResidual:
    case kCmdCompare:
        return when(state.documents);
    default:
        return KoEnabling::kLeave;
    }
}

namespace {

// The shortcut character of a key code or typed character: each pair of
// characters on one key of the US layout counts as one, so that Shift (or a
// layout that needs Shift for the character) does not lose the shortcut.
int ShortcutCharacter(int c)
{
    // Shifted characters fold onto their base key, for example '+' onto '=' and ':' onto ';'. The
    // digits 0 and 9 stand for themselves, and any other character returns 0, meaning no shortcut.
    switch (c) {
    case '+':
        return '=';
    case '_':
        return '-';
    case '"':
        return '\'';
    case ':':
        return ';';
    case '=':
    case '-':
    case '\'':
    case ';':
    case '0':
    case '9':
        return c;
    default:
        return 0;
    }
}

// The key code names the key whatever the modifiers; the typed character
// covers layouts whose key for it has another base character.
int ShortcutOf(const KoKeyPress& key)
{
    // The key code is tried first, and the typed character only when the code gives no shortcut.
    const int byCode = ShortcutCharacter(key.keyCode);
    return byCode ? byCode : ShortcutCharacter(key.character);
}

// Shift multiplies the stretch to 1.1 × 1.5 = 1.65 and the pixel steps by 5.
constexpr float kStretchStep = 1.1f;
constexpr float kLargeStep = 1.5f;       // with Shift: stretch 1.1 x 1.5
constexpr float kAmplitudeStep = 1.5f;   // dB
constexpr float kLargeAmplitudeStep = 6; // dB, with Shift
constexpr int kFrequencyPixels = 2;
constexpr int kTimePixels = 4;
constexpr int kLargePixelFactor = 5;     // with Shift

// An amount in pixels of the view in data units; 0 when the scale is unusable.
float PixelsToData(float pixels, float pixelsPerUnit)
{
    // A zero, negative or non-finite scale yields 0, which later turns the action into
    // consume-only.
    const float amount = pixels / pixelsPerUnit;
    return pixelsPerUnit > 0 && std::isfinite(amount) ? amount : 0.0f;
}

}

KoKeyAction KoShortcutFor(const KoKeyPress& key, const KoKeyContext& context)
{
    KoKeyAction action;
    // Space toggles playback. Shift limits it to the selection, and Ctrl plays from the start
    // instead of from the marker.
    if (key.keyCode == ' ' || (key.keyCode == 0 && key.character == ' ')) {
        action.command = KoKeyCommand::kTogglePlayback;
        action.selectionOnly = key.shift;
        action.fromMarker = !key.ctrl;
        return action;
    }
    const int shortcut = ShortcutOf(key);
    if (!shortcut)
        return action;
    // A recognised key is consumed even without Ctrl or a selection, so it does nothing else.
    action.command = KoKeyCommand::kConsume;
    if (!key.ctrl || !context.selection)
        return action;

    const float stretch = key.shift ? kStretchStep * kLargeStep : kStretchStep;
    const float dB = key.shift ? kLargeAmplitudeStep : kAmplitudeStep;
    const float pixelFactor = key.shift ? kLargePixelFactor : 1;
    // The keys '-', '9' and ';' give the negative or shrinking direction.
    const float sign = shortcut == '-' || shortcut == '9' || shortcut == ';' ? -1.0f : 1.0f;
    switch (shortcut) {
    case '\'':
    case ';':
        action.command = KoKeyCommand::kScaleTime;
        // The ';' key shrinks by 1/1.1 ≈ 0.909, or by 1/1.65 ≈ 0.606 with Shift. Without Alt the
        // stretch ripples.
        action.amount = sign > 0 ? stretch : 1 / stretch;
        action.ripple = !key.alt;
        break;
    case '=':
    case '-':
        if (key.alt) {
            action.command = KoKeyCommand::kShiftFreq;
            // For example, with Shift at 0.5 pixels per Hz the shift is 2 × 5 / 0.5 = 20 Hz.
            action.amount = sign * PixelsToData(kFrequencyPixels * pixelFactor, context.pixelsPerHz);
        } else {
            action.command = KoKeyCommand::kScaleAmp;
            action.amount = sign * dB;
        }
        break;
    default:  // '0', '9'
        action.command = KoKeyCommand::kShiftTime;
        // For example, 4 pixels at 100 pixels per second moves the selection by 0.04 s.
        action.amount = sign * PixelsToData(kTimePixels * pixelFactor, context.pixelsPerSecond);
        break;
    }
    // An amount of zero, which comes from an unusable scale, falls back to consume-only.
    if (action.amount == 0) {
        action.command = KoKeyCommand::kConsume;
        return action;
    }
    // The key combines the shortcut and Alt, so the same key with and without Alt gives two keys.
    // For example, '=' (61) with Alt gives 123.
    action.nudgeKey = shortcut * 2 + (key.alt ? 1 : 0);
    return action;
}
