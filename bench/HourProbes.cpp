#include "HourProbes.h"

#include "base/KoProgress.h"

#include <wx/window.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

double KoMillisecondsSince(KoHourClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(KoHourClock::now() - start).count();
}

double KoThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * double(now.tv_sec) + 1e-6 * double(now.tv_nsec);
}

namespace {

// The clock perf stamps its samples with (perf record -k CLOCK_MONOTONIC),
// so that a profile of the whole run can be cut at the steps.
double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Gaps outside progress dialogs longer than this go to stderr, with the
// time they ended, to be found in a profile.
constexpr double kReportedGapMs = 100;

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
    if (!inDialog && !mLastInDialog) {
        if (gap > kReportedGapMs)
            std::fprintf(stderr, "GAP\t%s\t%.0f\t%.6f\n", mStep.c_str(), gap, MonotonicSeconds());
        double& stepGap = mStepGaps[mStepGap].second;
        stepGap = std::max(stepGap, gap);
        if (gap > mLongestOutside) {
            mLongestOutside = gap;
            mLongestOutsideStep = mStep;
        }
    }
    mLast = now;
    mLastInDialog = inDialog;
    return Event_Skip;
}

void KoMainLoopProbe::Pause()
{
    if (mRunning)
        std::fprintf(stderr, "STEP\tend\t%.6f\n", MonotonicSeconds());
    mRunning = false;
}

void KoMainLoopProbe::Step(const std::string& name)
{
    // A step run again (the repaints alternate) keeps its one entry.
    const auto known = std::find_if(mStepGaps.begin(), mStepGaps.end(), [&](const auto& step) { return step.first == name; });
    mStepGap = size_t(known - mStepGaps.begin());
    if (known == mStepGaps.end())
        mStepGaps.emplace_back(name, 0.0);
    std::fprintf(stderr, "STEP\t%s\t%.6f\n", name.c_str(), MonotonicSeconds());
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
