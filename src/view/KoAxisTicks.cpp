/*
 * Chooses tick spacings for the time and frequency rulers and lists the ticks visible in a
 * scrolled view. KoTimeAxisSteps and KoFreqAxisSteps pick a major step, and whether minors split
 * it in tenths or halves, from how many pixels a major step spans. The public tick functions turn
 * the scroll position into a data range and pass it, with a value-to-pixel mapping, to Ticks.
 * Ticks walks the minor multiples across that range and gives each tick its pixel, its value, a
 * major flag and a printf-formatted label.
 */
#include "view/KoAxisTicks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// ticksPerMajor is 10 when tenths is set and 2 otherwise, and minor is major divided by it: major
// 1 with tenths gives minor 0.1.
KoAxisSteps Steps(double major, bool tenths, const char* majorFormat, const char* minorFormat)
{
    KoAxisSteps steps;
    steps.major = major;
    steps.ticksPerMajor = tenths ? 10 : 2;
    steps.minor = major / steps.ticksPerMajor;
    steps.majorFormat = majorFormat;
    steps.minorFormat = minorFormat;
    return steps;
}

// The ticks at every multiple of the minor step in [low, high), with
// position(value) giving each tick's pixel. Tick n sits at n minor steps from
// 0, and is major when n is a multiple of the ticks per major step.
std::vector<KoAxisTick> Ticks(const KoAxisSteps& steps, double low, double high, int maxTicks,
                              const std::function<double(double)>& position)
{
    std::vector<KoAxisTick> ticks;
    if (!(steps.minor > 0) || !std::isfinite(low) || !std::isfinite(high))
        return ticks;
    // A tick within rounding noise of `low` still counts as visible.
    const double firstIndex = std::ceil(low / steps.minor - 1e-9);
    // An index of 1e15 or more in size, or NaN, gives no ticks, so the conversion to int64_t below
    // stays in range.
    if (!(std::fabs(firstIndex) < 1e15))
        return ticks;
    const int64_t first = int64_t(firstIndex);
    char label[64];
    // maxTicks bounds the walk; the callers pass the client extent plus 2, so even one tick per
    // pixel ends the loop.
    for (int i = 0; i < maxTicks; ++i) {
        const int64_t n = first + i;
        // The value is computed from the integer index, not by repeated addition, so no rounding
        // drift builds up along the axis.
        double value = double(n) * steps.minor;
        if (!(value < high))
            break;
        if (value == 0)
            value = 0;  // no "-0" label
        KoAxisTick tick;
        // The major test uses the index, not the value: with minor 0.1 and 10 per major, n = 20
        // (2.0) and n = -10 (-1.0) are both major.
        tick.major = n % steps.ticksPerMajor == 0;
        tick.value = float(value);
        const double pixel = position(value);
        // A pixel of 1e9 or more in size is put at 0 so that the int conversion cannot overflow.
        tick.position = std::fabs(pixel) < 1e9 ? int(pixel) : 0;
        std::snprintf(label, sizeof label, tick.major ? steps.majorFormat : steps.minorFormat, value);
        tick.label = label;
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

}

// At 30 px/s the major is 10 s, and 300 px > 250 gives minors every second. At 200 px/s the major
// is 1 s with half-second minors as "%.1f". At 600 px/s the major is 0.1 s, and 60 px ≤ 450 gives
// 0.05 s minors as "%.2f".
KoAxisSteps KoTimeAxisSteps(float s)
{
    if (s < 80)
        return Steps(10, 10 * s > 250, "%.0f", "%.0f");
    if (s <= 500)
        return Steps(1, s > 250, "%.0f", "%.1f");
    return Steps(0.1, 0.1f * s > 450, "%.1f", "%.2f");
}

// p is the pixel height of 100 Hz. At r = 0.5, p = 50 gives majors every 1000 Hz, and 1000 Hz
// spanning 500 px > 250 gives minors every 100 Hz.
KoAxisSteps KoFreqAxisSteps(float r)
{
    const float p = 100 * r;
    if (p < 80)
        return Steps(1000, 1000 * r > 250, "%.0f", "%.0f");
    if (p <= 500)
        return Steps(100, 100 * r > 250, "%.0f", "%.0f");
    return Steps(10, 10 * r > 450, "%.0f", "%.0f");
}

std::vector<KoAxisTick> KoTimeAxisTicks(float s, float minTime, int scrollX, int clientWidth, int margin)
{
    if (!(s > 0))
        return {};
    // scrollX counts pixels from minTime, so left and right are the seconds at the two client
    // edges.
    const double left = minTime + double(scrollX) / s;
    const double right = minTime + double(scrollX + clientWidth) / s;
    return Ticks(KoTimeAxisSteps(s), left, right, clientWidth + 2, [&](double t) {
        return margin + (double(s) * (t - minTime) + 0.5) - scrollX;
    });
}

std::vector<KoAxisTick> KoFreqAxisTicks(float r, float minFreq, int scrollY, int clientHeight, int virtualHeight)
{
    if (!(r > 0))
        return {};
    // Virtual y grows downwards while frequency grows upwards, so the client's bottom edge is the
    // lowest visible frequency. With virtualHeight 1000, scrollY 200, clientHeight 300, r 1 and
    // minFreq 0, the range is 500 to 800 Hz.
    const double bottom = minFreq + double(virtualHeight - (scrollY + clientHeight)) / r;
    const double top = minFreq + double(virtualHeight - scrollY) / r;
    return Ticks(KoFreqAxisSteps(r), bottom, top, clientHeight + 2, [&](double f) {
        // 800 Hz in that example maps to 1000 - trunc(800.5) - 200 = row 0, the top of the client
        // area.
        return virtualHeight - std::trunc(double(r) * (f - minFreq) + 0.5) - scrollY;
    });
}
