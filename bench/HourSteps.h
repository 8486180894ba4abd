#pragma once

#include "HourDriver.h"
#include "HourProbes.h"

#include <wx/modalhook.h>

#include <string>

class KoDocument;
class wxWindow;

// Delivers a command to a document window as a menu item or a key does.
// Whether some handler took it.
bool KoCommand(wxWindow* window, int id);

// The steps of one run: each timed with the main loop watched, and the
// modal dialogs they open answered as a user would (the amount dialog with
// the amount the step asks for, anything unexpected cancelled and reported,
// so that a forgotten question never hangs the run).
class KoHourSteps : public wxModalDialogHook {
public:
    KoHourSteps() { Register(); }
    ~KoHourSteps() override { Unregister(); }

    // Runs `step`, prints its time in ms and the main thread's CPU time in
    // it (steadier on a loaded machine), returns the time.
    template <class Step>
    double Timed(const std::string& name, Step step, const std::string& goal = "< 1000")
    {
        probe.Step(name);
        const double cpuStart = KoThreadCpuMilliseconds();
        const auto start = KoHourClock::now();
        step();
        const double ms = KoMillisecondsSince(start);
        const double cpuMs = KoThreadCpuMilliseconds() - cpuStart;
        probe.Pause();
        KoPrintFigure(name, ms, "ms", goal);
        KoPrintFigure(name + ", main thread CPU", cpuMs, "ms");
        return ms;
    }

    // Transpose of the targets, the amount dialog answered with `semitones`.
    void Transpose(KoDocument* document, const std::string& semitones);

    // The longest main-loop gaps seen, with the step they came in.
    void PrintGaps() const;

    KoMainLoopProbe probe;
    bool failed = false;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::string mAmount;  // the next amount dialog's answer; empty: none expected
};
