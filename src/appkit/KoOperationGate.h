#pragma once

#include <functional>

// Long operations (opening, analysing, saving, synthesising) run on the main
// thread under a progress dialog and let events through while they run, so
// that the dialog's Cancel works. Every other window is disabled meanwhile;
// requests that would destroy what the operation still uses (quitting,
// closing a document) wait for it instead: they cancel it as its Cancel
// button would and run once the main loop is back at its top level, after
// the operation has unwound. Main thread only.

// A progress dialog is open.
bool KoOperationRunning();

// Runs the action now when no operation runs; otherwise cancels the
// operation and keeps the action for KoRunDeferredActions.
void KoRunWhenNoOperation(std::function<void()> action);

// Runs the kept actions, in the order they came, once no operation runs and
// the main loop is at its top level (no modal dialog, not yielding). The
// application calls it at idle time.
void KoRunDeferredActions();
