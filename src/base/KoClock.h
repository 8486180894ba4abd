#pragma once

#include <cstdint>
#include <functional>

// Milliseconds of a monotonic clock; the origin is arbitrary. Any thread.
uint64_t GetMilliseconds();

// Tests replace the clock to step time by hand; an empty function restores the
// real one. Not thread-safe: set it before the code under test runs.
void KoSetClockForTesting(std::function<uint64_t()> clock);
