#pragma once

#include "model/KoParSetAmountEdits.h"

#include <map>
#include <string>

// The document's editing rules that need no window: the amount dialogs of
// the five transforms and which amounts they accept, which commands are
// enabled, and what the document's own keyboard shortcuts do. Main thread.

// The amount dialog of a transform command.
struct KoAmountDialogSpec {
    int command;
    KoAmountEdit edit;
    const char* title;
    const char* label;
    const char* units;
    const char* defaultText;
};

// The dialog of Transpose, Change Amplitude, Time Stretch, Time Offset or
// Frequency Shift; null for any other command.
const KoAmountDialogSpec* KoAmountDialogFor(int command);

// Whether the dialog's text is an amount the command accepts: the whole text
// (blanks around it aside) is a finite number, in a form that does not
// depend on the locale, and the transform's own rule holds
// (KoAmountEditRefusal, as single-precision values). On true, amount holds
// the number.
bool KoAcceptAmount(int command, const std::string& text, float& amount);

// The amount text of each transform for the whole run of the program: it
// starts at the command's default and keeps what the dialog last held.
class KoAmountTexts {
public:
    KoAmountTexts();
    // The text of one of the five transforms (std::out_of_range otherwise).
    std::string& Text(int command) { return mTexts.at(command); }

private:
    std::map<int, std::string> mTexts;
};

// What the enabling of a document's commands reads.
struct KoCommandState {
    bool partials = false;            // the set holds at least one partial
    bool selection = false;           // it has a selection
    bool documents = false;           // at least one document is open
    bool dirty = false;               // unsaved changes
    bool hasSavePath = false;         // the document has its own file
    bool undoAvailable = false;       // of the document's own undo manager
    bool redoAvailable = false;
    bool clipboardHasParset = false;  // the cached answer, not a fresh query
    bool dragging = false;            // a mouse drag is in progress in the document's view
    bool envelope = false;            // the process has a current spectral envelope
    bool otherDocuments = false;      // another open document has partials
};

enum class KoEnabling { kEnable, kDisable, kLeave };

// Whether a menu item or tool is enabled; kLeave for commands whose state the
// menu gives them. Commands without behaviour yet are disabled, and so are
// those KoRefusedDuringDrag names while a drag is in progress.
KoEnabling KoCommandEnabling(int command, const KoCommandState& state);

// Whether a command waits for the end of a mouse drag: every command that
// reads or changes the set, its selection, its file or its undo history (a
// drag holds the set half-changed, and its undo group open, until the
// release). The document refuses them also when they come by a key.
bool KoRefusedDuringDrag(int command);

// A key as the document's key handler sees it. On Linux the other
// platform's Command key is Ctrl (CmdDown), and its Option and Control keys
// are both Alt.
struct KoKeyPress {
    int keyCode = 0;    // the toolkit's key code: 32 for space, the key's character otherwise
    int character = 0;  // the character typed (its Unicode value), 0 when none
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

struct KoKeyContext {
    bool selection = false;
    float pixelsPerHz = 0;      // the view's vertical scale
    float pixelsPerSecond = 0;  // the view's horizontal scale
};

enum class KoKeyCommand {
    kPassOn,          // not a shortcut of the document: skip the event
    kConsume,         // a shortcut that does nothing now: do not skip it
    kTogglePlayback,  // DoSynthRT(selectionOnly, fromMarker)
    kScaleTime,       // KoEdit::ScaleTime(set, amount, true, ripple, false)
    kScaleAmp,        // KoEdit::ScaleAmp(set, amount, false)
    kShiftFreq,       // KoEdit::ShiftFreq(set, amount, false)
    kShiftTime,       // KoEdit::ShiftTime(set, amount, true, false)
};

struct KoKeyAction {
    KoKeyCommand command = KoKeyCommand::kPassOn;
    float amount = 0;  // time factor, dB, Hz or seconds, by command
    bool ripple = false;
    bool selectionOnly = false;
    bool fromMarker = false;
    int nudgeKey = 0;  // the same for presses of the same key: KoEdit::RecordNudgeUndo
};

// The document's shortcuts: space starts or stops playback (Shift: the
// selection only; Ctrl: from time 0 instead of the marker). With Ctrl and a
// selection: ' and ; stretch and shrink time (ripple without Alt), = and -
// change the amplitude, or with Alt shift the frequency by pixels of the
// view, 0 and 9 shift time by pixels of the view; Shift makes each step
// larger. The characters match whatever the keyboard layout: = or +, - or _,
// ' or ", ; or :, by the key's code or by the character typed. Those keys
// without Ctrl or without a selection are consumed and do nothing.
KoKeyAction KoShortcutFor(const KoKeyPress& key, const KoKeyContext& context);
