/*
 * Replaces every global operator new and delete form, so each allocation passes through Count.
 * Count bumps a call counter and records the largest and total requested bytes in relaxed atomics
 * shared by all threads. The plain, array and nothrow forms use malloc and the aligned forms use
 * posix_memalign. Every delete form frees with free, which matches both.
 */
#include "KoAllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> gCount{0};
std::atomic<size_t> gLargest{0};
std::atomic<size_t> gTotal{0};

void Count(size_t bytes)
{
    gCount.fetch_add(1, std::memory_order_relaxed);
    size_t largest = gLargest.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads largest when it fails, so the loop retries only while bytes
    // still exceeds what another thread stored.
    while (bytes > largest && !gLargest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed)) {
    }
    gTotal.fetch_add(bytes, std::memory_order_relaxed);
}

void* Counted(size_t bytes) noexcept
{
    Count(bytes);
    // A zero-byte request asks malloc for one byte, since malloc(0) may return null, which
    // CountedOrThrow would turn into bad_alloc.
    return std::malloc(bytes ? bytes : 1);
}

void* CountedOrThrow(size_t bytes)
{
    if (void* block = Counted(bytes))
        return block;
    throw std::bad_alloc();
}

void* CountedAligned(size_t bytes, std::align_val_t alignment)
{
    Count(bytes);
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller requested
    // alignments are raised to it.
    const size_t align = std::max(sizeof(void*), static_cast<size_t>(alignment));
    void* block = nullptr;
    if (posix_memalign(&block, align, bytes ? bytes : 1) != 0)
        throw std::bad_alloc();
    return block;
}

}

int64_t KoAllocationCount()
{
    return gCount.load(std::memory_order_relaxed);
}

// Only the sizes restart; the call count keeps running from program start.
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
void* operator new(size_t bytes, std::align_val_t alignment) { return CountedAligned(bytes, alignment); }
void* operator new[](size_t bytes, std::align_val_t alignment) { return CountedAligned(bytes, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
