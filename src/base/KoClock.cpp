/*
 * Returns milliseconds from steady_clock, or from a function that tests install; that function is
 * kept in a function-local static.
 */
#include "base/KoClock.h"

#include <chrono>
#include <utility>

namespace {
std::function<uint64_t()>& TestClock()
{
    static std::function<uint64_t()> clock;
    return clock;
}
}

uint64_t GetMilliseconds()
{
    if (const auto& clock = TestClock())
        return clock();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Whole milliseconds: the microsecond count is truncated, not rounded.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count() / 1000);
}

void KoSetClockForTesting(std::function<uint64_t()> clock)
{
    TestClock() = std::move(clock);
}
