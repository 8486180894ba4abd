#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Progress and cancel for long operations that run on the main thread
// (reading and writing files, analysis, synthesis to file).
//
// Each SetReadProgress overload updates at most once every 125 ms unless
// forced: it sets the gauge of the open progress dialog (if there is one) and
// lets the front end process pending events once. Both return false once the
// user has cancelled the open progress dialog, on every call, also between
// updates; otherwise true.

// What an update does; the GUI binds it to the progress dialog and its event
// loop, korvo-cli to a bar on stderr, tests to counters. Main thread only.
class KoProgressSink {
public:
    virtual ~KoProgressSink() = default;
    // A progress dialog is open for the operation in progress.
    virtual bool HasDialog() const = 0;
    // Gauge position in [0, 1000]; called only while HasDialog().
    virtual void SetGauge(int value) = 0;
    // Let pending events run once without waiting.
    virtual void ProcessEvents() = 0;
    // Let pending events that no user caused (repaints, timers) run once
    // without waiting; input waits for later. For work that shows no dialog
    // yet: the windows stay drawn and the system sees the program answer,
    // while no command can start in the middle of the work. The default lets
    // nothing run.
    virtual void ProcessQuietEvents() {}
    // The user cancelled the open dialog; only asked while HasDialog().
    virtual bool IsCancelled() const = 0;
    // Opens and closes the progress dialog of an operation that the core
    // starts itself (synthesis to file); other operations get theirs from the
    // command that starts them. The defaults show nothing.
    virtual void OpenDialog(const std::string& title, const std::string& message) {}
    virtual void CloseDialog() {}
};

// Installs the sink (not owned) and returns the previous one; null installs
// none: no dialog, nothing to process, never cancelled.
KoProgressSink* KoSetProgressSink(KoProgressSink* sink);

// Gauge from the file's current position over its total size in bytes.
bool SetReadProgress(FILE* file, int64_t totalSize, bool force);

// Gauge from done over total items.
bool SetReadProgress(int64_t done, int64_t total, bool force);

// Forgets when the two overloads last updated, so the next call updates.
void KoResetProgressThrottle();

// The installed sink's ProcessQuietEvents, if there is a sink.
void KoProcessQuietEvents();

// The progress dialog of an operation the core starts itself, open for the
// holder's scope (through the installed sink's OpenDialog and CloseDialog).
class KoProgressDialogScope {
public:
    KoProgressDialogScope(const std::string& title, const std::string& message);
    ~KoProgressDialogScope();
    KoProgressDialogScope(const KoProgressDialogScope&) = delete;
    KoProgressDialogScope& operator=(const KoProgressDialogScope&) = delete;

private:
    KoProgressSink* mSink;
};
