/*
 * Replaces the global operator new and delete in the test binary, so that every allocation passes
 * through Counted. Counted records the largest single request and the running total in two relaxed
 * atomics, then hands the request to malloc, and each delete goes straight to free.
 * KoResetAllocationStats zeroes both counters before a measured section, and KoAllocationStatsNow
 * reads them afterwards.
 */
#include "KoAllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> gLargest{0};
std::atomic<size_t> gTotal{0};

void* Counted(size_t bytes)
{
    size_t largest = gLargest.load(std::memory_order_relaxed);
    // Raises gLargest only when bytes is larger. A failed exchange reloads largest, so concurrent
    // callers still leave the maximum in place.
    while (bytes > largest && !gLargest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed)) {
    }
    gTotal.fetch_add(bytes, std::memory_order_relaxed);
    // A zero-byte request asks for 1 byte, because malloc(0) may return null, and CountedOrThrow
    // would turn that into bad_alloc.
    return std::malloc(bytes ? bytes : 1);
}

void* CountedOrThrow(size_t bytes)
{
    void* p = Counted(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}

void KoResetAllocationStats()
{
    gLargest = 0;
    gTotal = 0;
}

KoAllocationStats KoAllocationStatsNow()
{
    return {gLargest.load(), gTotal.load()};
}

void* operator new(size_t bytes) { return CountedOrThrow(bytes); }
void* operator new[](size_t bytes) { return CountedOrThrow(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return Counted(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return Counted(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
