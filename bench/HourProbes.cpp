#include "HourProbes.h"

#include "base/KoProgress.h"

#include <wx/window.h>

#include <fstream>
#include <sstream>

double KoMillisecondsSince(KoHourClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(KoHourClock::now() - start).count();
}

KoMainLoopProbe::KoMainLoopProbe()
    : mSink(KoSetProgressSink(nullptr))
{
    KoSetProgressSink(mSink);
    wxEvtHandler::AddFilter(this);
    mTicks.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
    mTicks.Start(1);
}

KoMainLoopProbe::~KoMainLoopProbe()
{
    mTicks.Stop();
    wxEvtHandler::RemoveFilter(this);
}

int KoMainLoopProbe::FilterEvent(wxEvent&)
{
    if (!mRunning)
        return Event_Skip;
    const auto now = KoHourClock::now();
    const bool inDialog = mSink && mSink->HasDialog();
    const double gap = std::chrono::duration<double, std::milli>(now - mLast).count();
    if (gap > mLongestAny) {
        mLongestAny = gap;
        mLongestAnyStep = mStep;
    }
    if (!inDialog && !mLastInDialog && gap > mLongestOutside) {
        mLongestOutside = gap;
        mLongestOutsideStep = mStep;
    }
    mLast = now;
    mLastInDialog = inDialog;
    return Event_Skip;
}

void KoMainLoopProbe::Step(const std::string& name)
{
    mStep = name;
    mLast = KoHourClock::now();
    mLastInDialog = mSink && mSink->HasDialog();
    mRunning = true;
}

KoPaintClock::KoPaintClock(wxWindow* window)
    : mWindow(window)
{
    mWindow->PushEventHandler(this);
}

KoPaintClock::~KoPaintClock()
{
    mWindow->RemoveEventHandler(this);
}

bool KoPaintClock::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_PAINT)
        return wxEvtHandler::ProcessEvent(event);
    const auto start = KoHourClock::now();
    // On to the window's own handler (this one handles nothing itself).
    const bool handled = wxEvtHandler::ProcessEvent(event);
    mLastPaintEnd = KoHourClock::now();
    mLastPaintMs = std::chrono::duration<double, std::milli>(mLastPaintEnd - start).count();
    ++mPaints;
    return handled;
}

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in MB.
double StatusMB(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            double kB = 0;
            fields >> kB;
            return kB / 1024.0;
        }
    }
    return -1;
}

}

double KoResidentMB()
{
    return StatusMB("VmRSS");
}

double KoPeakResidentMB()
{
    return StatusMB("VmHWM");
}

void KoResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
