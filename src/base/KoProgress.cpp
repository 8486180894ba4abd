/*
 * Limits how often progress reaches the installed sink. The two SetReadProgress forms each keep
 * their own last-update time and pass at most once every 125 ms unless forced. A call that passes
 * sets the gauge when a dialog is open and then processes events. Every call, throttled or not,
 * returns false once the open dialog has been cancelled.
 */
#include "base/KoProgress.h"

#include "base/KoClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint64_t kUpdateIntervalMs = 125;

KoProgressSink*& CurrentProgressSink()
{
    static KoProgressSink* sink = nullptr;
    return sink;
}

uint64_t gLastFileUpdate = 0;
uint64_t gLastCountUpdate = 0;

int GaugeValue(double fraction)
{
    if (!(fraction > 0.0))
        return 0;
    // Maps the fraction to 0 through 1000 with rounding: 0.4567 gives 457. NaN and negative values
    // give 0, and values above one give 1000.
    return static_cast<int>(std::min(1000.0, 1000.0 * fraction + 0.5));
}

// fraction < 0 means "no gauge value": only events are processed.
bool Update(uint64_t& lastUpdate, double fraction, bool force)
{
    KoProgressSink* sink = CurrentProgressSink();
    const uint64_t now = GetMilliseconds();
    // After a reset, lastUpdate is 0, so the first call passes once the clock reads more than 125.
    if (force || now - lastUpdate > kUpdateIntervalMs) {
        if (sink) {
            if (fraction >= 0.0 && sink->HasDialog())
                sink->SetGauge(GaugeValue(fraction));
            sink->ProcessEvents();
        }
        // The clock is read again so that time spent processing events counts toward the interval.
        lastUpdate = GetMilliseconds();
    }
    return !(sink && sink->HasDialog() && sink->IsCancelled());
}

}

KoProgressSink* KoSetProgressSink(KoProgressSink* sink)
{
    return std::exchange(CurrentProgressSink(), sink);
}

bool SetReadProgress(FILE* file, int64_t totalSize, bool force)
{
    double fraction = -1.0;
    if (file) {
        const long position = std::ftell(file);
        // A failed ftell or an unknown size gives 0 rather than no gauge value; only a null file
        // skips the gauge.
        fraction = (position >= 0 && totalSize > 0)
            ? static_cast<double>(position) / static_cast<double>(totalSize)
            : 0.0;
    }
    return Update(gLastFileUpdate, fraction, force);
}

bool SetReadProgress(int64_t done, int64_t total, bool force)
{
    const double fraction = total > 0
        ? static_cast<double>(static_cast<float>(done) / static_cast<float>(total))
        : 0.0;
    return Update(gLastCountUpdate, fraction, force);
}

void KoResetProgressThrottle()
{
    gLastFileUpdate = 0;
    gLastCountUpdate = 0;
}

void KoProcessQuietEvents()
{
    if (KoProgressSink* sink = CurrentProgressSink())
        sink->ProcessQuietEvents();
}

KoProgressDialogScope::KoProgressDialogScope(const std::string& title, const std::string& message)
    : mSink(CurrentProgressSink())
{
    if (mSink)
        mSink->OpenDialog(title, message);
}

KoProgressDialogScope::~KoProgressDialogScope()
{
    if (mSink)
        mSink->CloseDialog();
}
