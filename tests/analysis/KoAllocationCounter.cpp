/*
 * Replaces the global operator new and delete for the whole test binary so that each allocation
 * increments one atomic counter, which KoAllocationCount reads. Plain forms allocate with malloc
 * and aligned forms with posix_memalign. Every delete form hands the block to free, which releases
 * blocks from both.
 */
#include "KoAllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> gAllocations{0};

void* Allocate(std::size_t size)
{
    // Relaxed ordering is enough because the counter is only a tally and orders no other memory.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks for one byte, so each new still returns a distinct non-null block.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // posix_memalign requires an alignment that is a multiple of sizeof(void*), hence the max with
    // the requested alignment.
    const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(alignment));
    void* block = nullptr;
    if (posix_memalign(&block, align, size ? size : 1) != 0)
        throw std::bad_alloc();
    return block;
}
}

int64_t KoAllocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
