#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KoUndoManager;
class Ko_ParSet;

// Progress and Cancel of the long edits, undos and redos of a set.
//
// While a KoEditProgressScope lives, the undo recording and restoring (and
// the loops of the longest edits) report each partial they handle through
// KoEditProgress::Advance. Once the scope has run for the dialog delay (half
// a second), it opens the progress dialog through the seam and from then on
// keeps it current and lets events through (so its Cancel, and quit or close
// held by the operation gate, reach it); Cancel is remembered. Before that
// nothing is shown and no event runs, so a short edit never blinks a dialog
// and no other command can start in the middle of one.
//
// The edit is not stopped half-way: a cancelled edit finishes, and the
// runners below then take it back through its own undo group, so the set is
// exactly as before (see KoRunCancellableEdit). Main thread only.
namespace KoEditProgress {

namespace Detail {
// Per thread: the set's passes that tick also run on workers (a copy for a
// background estimate, a set built by the analysis), which must neither see
// the main thread's scope nor race with it.
extern thread_local bool gRunning;
extern int64_t gDone;
extern int64_t gTicks;
// Partials between two looks at the clock and the dialog (a power of 2).
constexpr int64_t kStepEvery = 64;
void Step();
}

// While the scope waits for its dialog delay it lets the events that no user
// caused run (repaints, timers: KoProcessQuietEvents) every few tens of
// milliseconds, so the window never freezes for the delay either.
//
// One partial written, read, changed or looked at; nothing without a scope.
// The first partial and then one in kStepEvery look at the clock (before the
// dialog opens) or keep the dialog current: a selection handles a partial in
// well under a microsecond, and doing more each time would be a good part of
// that.
inline void Advance()
{
    if (Detail::gRunning && (++Detail::gDone & (Detail::kStepEvery - 1)) == 1)
        Detail::Step();
}
// One partial visited by a pass that the gauge does not count (a check of
// the amounts, the selection kept for undo, the time index): the same looks
// at the clock and the dialog as Advance, the gauge left where it is.
inline void Tick()
{
    if (Detail::gRunning && (++Detail::gTicks & (Detail::kStepEvery - 1)) == 1)
        Detail::Step();
}
// A scope is running (the view keeps its last picture meanwhile: the set may
// be half changed while events run).
bool Running();
// Milliseconds a scope runs before its dialog opens; tests set 0. The last
// scope then counts as quick.
void SetDialogDelay(uint64_t milliseconds);
// Milliseconds between two passes of quiet events before the dialog opens;
// tests set 0 (a pass at every look).
constexpr uint64_t kQuietIntervalMs = 40;
void SetQuietInterval(uint64_t milliseconds);
// The last scope that ended and could open a dialog ran under a quarter of the dialog delay: a
// repeat of its work will most likely end before any dialog opens too.
bool LastWasQuick();

}

// Whether a scope may open its dialog.
enum class KoEditDialog { kWhenLong, kNever };

class KoEditProgressScope {
public:
    // `expectedPartials`: how many Advance calls make the gauge full (it
    // stays full after that). kNever: work with nothing to cancel (bringing
    // a drawing up to an edit that is done) only lets quiet events run, for
    // as long as it takes.
    KoEditProgressScope(const std::string& title, const std::string& message, int64_t expectedPartials,
                        KoEditDialog dialog = KoEditDialog::kWhenLong);
    ~KoEditProgressScope();
    KoEditProgressScope(const KoEditProgressScope&) = delete;
    KoEditProgressScope& operator=(const KoEditProgressScope&) = delete;

    bool Cancelled() const;
};

// What became of an edit run under progress.
enum class KoEditOutcome { kDone, kCancelled };

// Runs `edit`, which records at most one undo group into `undo`, under a
// progress scope titled `title`. When the user cancelled, the group the edit
// recorded is undone and forgotten (redo cannot bring it back): the set is as
// before. `edit` returns whether it changed anything. An edit that joined
// the previous group (a repeated nudge) cannot be taken back alone: it is
// kept, kDone, and the log says so.
KoEditOutcome KoRunCancellableEdit(Ko_ParSet& set, KoUndoManager& undo, const std::string& title,
                                   const std::function<bool()>& edit);

// Undo and Redo under progress; a cancelled one is taken back by the
// opposite step, so the set and the history are as before. kDone also when
// there was nothing to undo or redo (the manager logs why); `performed` tells
// whether a step happened.
KoEditOutcome KoUndoUnderProgress(Ko_ParSet& set, KoUndoManager& undo, bool* performed);
KoEditOutcome KoRedoUnderProgress(Ko_ParSet& set, KoUndoManager& undo, bool* performed);
