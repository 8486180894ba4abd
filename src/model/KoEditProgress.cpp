/*
 * Keeps one process-wide ScopeState that each KoEditProgressScope resets when it starts and closes
 * when it ends. The header's Advance and Tick call Detail::Step, which lets quiet events through
 * while the dialog delay runs, then opens the dialog, keeps its gauge current and records a
 * Cancel. The runners wrap an edit, undo or redo in a scope and, when it was cancelled, take the
 * change back with the opposite undo step. Each scope's duration feeds LastWasQuick, which nudge
 * recording consults before joining a group.
 */
#include "model/KoEditProgress.h"

#include "base/KoClock.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint64_t kDefaultDialogDelayMs = 500;

// Shared by the live scope and Step; a kNever scope leaves lastDuration alone, so LastWasQuick
// always describes the last scope that could have opened a dialog.
struct ScopeState {
    bool running = false;
    std::string title;
    std::string message;
    uint64_t start = 0;
    uint64_t lastQuiet = 0;  // the last pass of quiet events
    bool neverDialog = false;
    uint64_t lastDuration = 0;  // of the scope that ended last
    int64_t expected = 1;
    bool cancelled = false;
    std::optional<KoProgressDialogScope> dialog;
};

ScopeState& State()
{
    static ScopeState state;
    return state;
}

uint64_t& DialogDelay()
{
    static uint64_t delay = kDefaultDialogDelayMs;
    return delay;
}

uint64_t& QuietInterval()
{
    // Well under the 100 ms after which a window feels stuck.
    static uint64_t interval = KoEditProgress::kQuietIntervalMs;
    return interval;
}

}

namespace KoEditProgress {

namespace Detail {

thread_local bool gRunning = false;
int64_t gDone = 0;
int64_t gTicks = 0;

void Step()
{
    ScopeState& state = State();
    if (!state.dialog) {
        const uint64_t now = GetMilliseconds();
        // Until the delay has passed (or for the whole scope with kNever) only quiet events run,
        // at most once per interval: with 500 ms and 40 ms that is at most about twelve passes
        // before the dialog opens.
        if (state.neverDialog || now - state.start < DialogDelay()) {
            if (now - state.lastQuiet >= QuietInterval()) {
                KoProcessQuietEvents();
                // The clock is read again so that time spent handling events does not count toward
                // the next interval.
                state.lastQuiet = GetMilliseconds();
            }
            return;
        }
        state.dialog.emplace(state.title, state.message);
        KoResetProgressThrottle();
    }
    // The count may exceed the estimate; the gauge then stays full, e.g. 257 done of 200 expected
    // shows 200 of 200.
    const int64_t shown = std::min(gDone, state.expected);
    // A false return is taken as Cancel; the flag stays set until the next scope resets it.
    if (!SetReadProgress(shown, state.expected, false))
        state.cancelled = true;
}

}

bool Running()
{
    return State().running;
}

bool LastWasQuick()
{
    // With a 500 ms delay, a last scope of 124 ms counts as quick (496 < 500) and one of 125 ms
    // does not; before any scope has ended the duration is 0, which is quick for any nonzero
    // delay.
    return State().lastDuration * 4 < DialogDelay();
}

void SetDialogDelay(uint64_t milliseconds)
{
    DialogDelay() = milliseconds;
    // Cleared so that a duration measured under the old delay is not compared with the new one.
    State().lastDuration = 0;
}

void SetQuietInterval(uint64_t milliseconds)
{
    QuietInterval() = milliseconds;
}

}

// Resetting gDone and gTicks to 0 makes the first Advance or Tick (count 1) call Step at once. A
// count of 0 or less becomes 1, so an empty set still gives the gauge a nonzero total.
KoEditProgressScope::KoEditProgressScope(const std::string& title, const std::string& message,
                                         int64_t expectedPartials, KoEditDialog dialog)
{
    ScopeState& state = State();
    state.dialog.reset();
    state.neverDialog = dialog == KoEditDialog::kNever;
    KoEditProgress::Detail::gDone = 0;
    KoEditProgress::Detail::gTicks = 0;
    state.cancelled = false;
    state.running = true;
    KoEditProgress::Detail::gRunning = true;
    state.title = title;
    state.message = message;
    state.start = GetMilliseconds();
    state.lastQuiet = state.start;
    state.expected = expectedPartials > 0 ? expectedPartials : 1;
}

// Only kWhenLong scopes record their duration, and the dialog, if one opened, closes here.
KoEditProgressScope::~KoEditProgressScope()
{
    ScopeState& state = State();
    state.dialog.reset();
    state.running = false;
    if (!state.neverDialog)
        state.lastDuration = GetMilliseconds() - state.start;
    KoEditProgress::Detail::gRunning = false;
}

bool KoEditProgressScope::Cancelled() const
{
    return State().cancelled;
}

namespace {

// The partials an undo or redo of the set reads back, about.
int64_t ExpectedFor(const Ko_ParSet& set)
{
    return set.PartialCount();
}

}

KoEditOutcome KoRunCancellableEdit(Ko_ParSet& set, KoUndoManager& undo, const std::string& title,
                                   const std::function<bool()>& edit)
{
    // The state before and the state after are each written once.
    KoEditProgressScope scope(title, "Editing partials...", 2 * int64_t(set.PartialCount()));
    // Comparing group counts tells an edit that opened its own group from one that resumed the
    // previous group.
    const size_t groupsBefore = undo.GroupCount();
    const bool changed = edit();
    if (!scope.Cancelled())
        return KoEditOutcome::kDone;
    // A change without a new group, with recording already closed, was merged into the previous
    // group; undoing it would also take back the earlier steps, so it is kept.
    if (changed && undo.GroupCount() == groupsBefore && !undo.IsRecording()) {
        KoLog("The edit joined the previous undo step and was kept: Undo takes both back.");
        return KoEditOutcome::kDone;
    }
    // An edit that added a group is undone, and its redo is forgotten so the cancelled edit cannot
    // come back. A cancelled edit that changed nothing has nothing to undo and still reports
    // kCancelled.
    if (changed && undo.GroupCount() > groupsBefore && undo.UndoAvailable()) {
        undo.PerformUndo(set);
        undo.ForgetRedo();
    }
    return KoEditOutcome::kCancelled;
}

namespace {

KoEditOutcome StepUnderProgress(Ko_ParSet& set, KoUndoManager& undo, bool forward, bool* performed)
{
    KoEditProgressScope scope(forward ? "Redo" : "Undo", forward ? "Redoing the edit..." : "Undoing the edit...",
                              ExpectedFor(set));
    const bool stepped = forward ? undo.PerformRedo(set) : undo.PerformUndo(set);
    if (performed)
        *performed = stepped;
    // A step that did not happen reports kDone even when Cancel was pressed.
    if (!stepped || !scope.Cancelled())
        return KoEditOutcome::kDone;
    // The opposite step restores the set and moves the history back to where it was.
    if (forward)
        undo.PerformUndo(set);
    else
        undo.PerformRedo(set);
    return KoEditOutcome::kCancelled;
}

}

KoEditOutcome KoUndoUnderProgress(Ko_ParSet& set, KoUndoManager& undo, bool* performed)
{
    return StepUnderProgress(set, undo, false, performed);
}

KoEditOutcome KoRedoUnderProgress(Ko_ParSet& set, KoUndoManager& undo, bool* performed)
{
    return StepUnderProgress(set, undo, true, performed);
}
