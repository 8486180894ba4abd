#pragma once

#include "KoBenchApp.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class KoProgressSink;
class wxWindow;

// What the hour benchmark watches in the running application: how long the
// main loop goes without handling an event, how long the view takes to
// paint, and the process's resident memory.

using KoHourClock = std::chrono::steady_clock;

double KoMillisecondsSince(KoHourClock::time_point start);
// CPU time of the calling thread so far.
double KoThreadCpuMilliseconds();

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
    // Each start and pause goes to stderr as "STEP<tab>name<tab>seconds"
    // (CLOCK_MONOTONIC; "end" for a pause), and so does each gap outside
    // progress dialogs above 100 ms, as "GAP<tab>step<tab>ms<tab>seconds".
    void Step(const std::string& name);
    void Pause();
    const std::string& CurrentStep() const { return mStep; }

    double LongestOutside() const { return mLongestOutside; }
    const std::string& LongestOutsideStep() const { return mLongestOutsideStep; }
    double LongestAny() const { return mLongestAny; }
    const std::string& LongestAnyStep() const { return mLongestAnyStep; }
    // Every step that ran, in order, with its longest gap outside progress
    // dialogs (ms): which command to look at when the longest one is mended.
    const std::vector<std::pair<std::string, double>>& StepGaps() const { return mStepGaps; }

private:
    KoProgressSink* mSink;  // the application's, asked whether a dialog is open
    wxTimer mTicks;
    bool mRunning = false;
    bool mLastInDialog = false;
    KoHourClock::time_point mLast;
    std::string mStep;
    double mLongestOutside = 0, mLongestAny = 0;  // ms
    std::string mLongestOutsideStep, mLongestAnyStep;
    std::vector<std::pair<std::string, double>> mStepGaps;
    size_t mStepGap = 0;  // the current step's entry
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
