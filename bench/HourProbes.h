#pragma once

#include "KoBenchApp.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <string>

class KoProgressSink;
class wxWindow;

// What the hour benchmark watches in the running application: how long the
// main loop goes without handling an event, how long the view takes to
// paint, and the process's resident memory.

using KoHourClock = std::chrono::steady_clock;

double KoMillisecondsSince(KoHourClock::time_point start);

// The longest time between two events the application handled, stamped by
// an event filter and kept alive by a 1 ms timer. A gap counts as outside
// progress dialogs only when no progress dialog was open at either end: a
// command under a progress dialog lets events run and can be cancelled, a
// command without one freezes the window. The benchmark's own bookkeeping
// runs while the probe is paused.
class KoMainLoopProbe : public wxEventFilter {
public:
    KoMainLoopProbe();
    ~KoMainLoopProbe() override;
    KoMainLoopProbe(const KoMainLoopProbe&) = delete;
    KoMainLoopProbe& operator=(const KoMainLoopProbe&) = delete;

    int FilterEvent(wxEvent& event) override;

    // The step that gaps from now on are charged to; resumes the probe.
    void Step(const std::string& name);
    void Pause() { mRunning = false; }
    const std::string& CurrentStep() const { return mStep; }

    double LongestOutside() const { return mLongestOutside; }
    const std::string& LongestOutsideStep() const { return mLongestOutsideStep; }
    double LongestAny() const { return mLongestAny; }
    const std::string& LongestAnyStep() const { return mLongestAnyStep; }

private:
    KoProgressSink* mSink;  // the application's, asked whether a dialog is open
    wxTimer mTicks;
    bool mRunning = false;
    bool mLastInDialog = false;
    KoHourClock::time_point mLast;
    std::string mStep;
    double mLongestOutside = 0, mLongestAny = 0;  // ms
    std::string mLongestOutsideStep, mLongestAnyStep;
};

// Times every paint of one window: pushed in front of it, it sees the paint
// event first and hands it on to the window's own handler.
class KoPaintClock : public wxEvtHandler {
public:
    explicit KoPaintClock(wxWindow* window);
    ~KoPaintClock() override;
    KoPaintClock(const KoPaintClock&) = delete;
    KoPaintClock& operator=(const KoPaintClock&) = delete;

    bool ProcessEvent(wxEvent& event) override;

    int Paints() const { return mPaints; }
    double LastPaintMs() const { return mLastPaintMs; }
    // Runs `change`, then waits (at most `seconds`) for the paint it causes
    // to end. The paint's own time in ms, and in *untilShown the time from
    // the change to the end of that paint; negative when no paint came.
    template <class Change>
    double TimeRepaint(Change change, double* untilShown, double seconds = 120)
    {
        const int before = mPaints;
        const auto start = KoHourClock::now();
        change();
        if (!KoBenchWaitFor([&] { return mPaints > before; }, seconds))
            return -1;
        if (untilShown)
            *untilShown = std::chrono::duration<double, std::milli>(mLastPaintEnd - start).count();
        return mLastPaintMs;
    }

private:
    wxWindow* mWindow;
    int mPaints = 0;
    double mLastPaintMs = 0;
    KoHourClock::time_point mLastPaintEnd;
};

// Resident memory of this process from /proc/self/status, in MB: now
// (VmRSS) and the peak since the last reset (VmHWM).
double KoResidentMB();
double KoPeakResidentMB();
// Starts a new peak from the current resident size (/proc/self/clear_refs).
void KoResetPeakResident();
