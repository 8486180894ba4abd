// Counts what the audio thread must never do while the engine plays through
// a table of state changes: heap allocations (operator new everywhere; the C
// allocator too outside AddressSanitizer builds, which own malloc) and
// blocking lock calls (pthread_mutex_lock; the engine may only try).
// Counting is on only inside SynthesizeBuffer on the audio thread.

#include "KoSynthTestUtil.h"

#include "synth/SynthModel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <new>
#include <thread>

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
std::atomic<int> gLockWaits{0};
std::atomic<int> gTryLocks{0};

void* CountedAllocation(size_t size)
{
    if (tCounting)
        ++gAllocations;
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}
}

void* operator new(size_t size) { return CountedAllocation(size); }
void* operator new[](size_t size) { return CountedAllocation(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return CountedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {
using MutexCall = int (*)(pthread_mutex_t*);
// The C library's own functions, found once before main (ld.so's lookup
// locks through its internal mutex, not through these).
MutexCall NextMutexCall(const char* name)
{
    return reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, name));
}
const MutexCall gRealLock = NextMutexCall("pthread_mutex_lock");
const MutexCall gRealTryLock = NextMutexCall("pthread_mutex_trylock");
}

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (tCounting)
        ++gLockWaits;
    return gRealLock(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    if (tCounting)
        ++gTryLocks;
    return gRealTryLock(mutex);
}

#if !defined(__SANITIZE_ADDRESS__)
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size)
{
    if (tCounting)
        ++gAllocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    if (tCounting)
        ++gAllocations;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    if (tCounting)
        ++gAllocations;
    return __libc_realloc(block, size);
}
int posix_memalign(void** block, size_t alignment, size_t size)
{
    if (tCounting)
        ++gAllocations;
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : 12;
}
#endif
}

namespace {

constexpr int kHop = SynthModel::kHopSize;

struct StateChange {
    const char* name;
    std::function<void(SynthModel&, Ko_ParSet&)> apply;
};

// Runs the engine on an audio thread of its own, as PortAudio would, and
// applies the change on this (the main) thread while it plays.
class RealtimeTest : public ::testing::TestWithParam<StateChange> {
protected:
    static void SetUpTestSuite()
    {
        set = new Ko_ParSet(0, true);
        for (int i = 0; i < 200; ++i)
            AddSteadyPartial(*set, 0.01f * float(i % 50), 30.0f, 100.0f + 37.0f * float(i), 0.002f, 5,
                             i % 3 == 0 ? 0.4f : 0.0f, 0.25f);
        set->UpdateTimeSet();
        engine = new SynthModel;
    }
    static void TearDownTestSuite()
    {
        delete engine;
        delete set;
    }

    static Ko_ParSet* set;
    static SynthModel* engine;
};
Ko_ParSet* RealtimeTest::set = nullptr;
SynthModel* RealtimeTest::engine = nullptr;

TEST_P(RealtimeTest, AudioThreadNeitherAllocatesNorWaits)
{
    engine->mTimeStretch = 1.0f;
    engine->mPitchFactor = 1.0f;
    engine->mVolume = 1.0f;
    engine->mScrubTime = -1.0f;
    engine->mSelectionOnly = false;
    engine->mStartTime = 25.0f;  // about 1100 blocks before the set ends
    ASSERT_TRUE(engine->Init(set));
    engine->mPlaying = true;
    gAllocations = 0;
    gLockWaits = 0;
    gTryLocks = 0;

    std::atomic<int> blocks{0};
    std::atomic<bool> quit{false};
    std::thread audio([&] {
        float output[2 * kHop];
        while (!quit) {
            tCounting = true;
            const int result = engine->SynthesizeBuffer(nullptr, output, kHop, 0.0);
            tCounting = false;
            ++blocks;
            if (result != 0)
                break;
        }
    });
    auto waitBlocks = [&](int count) {
        const int until = blocks + count;
        while (blocks < until && engine->mPlaying)
            std::this_thread::yield();
    };
    waitBlocks(20);
    GetParam().apply(*engine, *set);
    waitBlocks(200);
    quit = true;
    audio.join();

    EXPECT_GT(gTryLocks.load(), 0) << "the lock counter sees the engine's tries";
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(gLockWaits.load(), 0);
}

void EditUnderLock(SynthModel&, Ko_ParSet& set)
{
    for (int round = 0; round < 50; ++round) {
        smLocker lock(set.accessLock);
        set.Partial(round)->DataScale(1.01f, kParAmplitude);
        std::this_thread::yield();
    }
    set.UpdateTimeSet();  // takes the lock itself
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RealtimeTest,
    ::testing::Values(
        StateChange{"start", [](SynthModel&, Ko_ParSet&) {}},
        StateChange{"speed", [](SynthModel& e, Ko_ParSet&) { e.mTimeStretch = 0.25f; e.mResync = true; }},
        StateChange{"pitch", [](SynthModel& e, Ko_ParSet&) { e.mPitchFactor = 1.7f; }},
        StateChange{"volume", [](SynthModel& e, Ko_ParSet&) { e.mVolume = 0.1f; }},
        StateChange{"scrub", [](SynthModel& e, Ko_ParSet&) { e.mScrubTime = 12.3f; }},
        StateChange{"scrubEnd", [](SynthModel& e, Ko_ParSet&) { e.mScrubTime = 29.9f; e.mScrubTime = -1.0f; }},
        StateChange{"selectionOnly",
                    [](SynthModel& e, Ko_ParSet& s) {
                        {
                            smLocker lock(s.accessLock);
                            s.Partial(3)->selection.AddRange(0, 10);
                            s.hasSelection = true;
                        }
                        e.mSelectionOnly = true;
                    }},
        StateChange{"editsUnderLock", EditUnderLock},
        StateChange{"stopByItself", [](SynthModel& e, Ko_ParSet&) { e.mTimeStretch = 0.01f; e.mResync = true; }}),
    [](const ::testing::TestParamInfo<StateChange>& info) { return std::string(info.param.name); });

// The counters themselves work: a control on this thread.
TEST(RealtimeCountersTest, CountOnlyWhileOn)
{
    gAllocations = 0;
    gLockWaits = 0;
    std::mutex mutex;
    tCounting = true;
    int* value = new int(3);
    mutex.lock();
    mutex.unlock();
    tCounting = false;
    delete value;
    mutex.lock();
    mutex.unlock();
    EXPECT_GE(gAllocations.load(), 1);  // operator new, and malloc under it where counted
    EXPECT_EQ(gLockWaits.load(), 1);
}

}
