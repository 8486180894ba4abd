// Counts what the audio thread must never do while the engine plays through
// a table of state changes: heap allocations (operator new everywhere; the C
// allocator too outside AddressSanitizer and ThreadSanitizer builds, which
// own malloc) and blocking lock calls (pthread_mutex_lock; the engine may
// only try). Counting is on only inside SynthesizeBuffer on the audio thread.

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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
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

struct StateChange {
    const char* name;
    std::function<void(SynthModel&, Ko_ParSet&)> apply;
    // An original installed beside the set before playback starts (as the
    // sound commands do), 31 s of it: past the set's end.
    bool withSound = false;
};

// Runs the engine on an audio thread of its own, as PortAudio would, and
// applies the change on this (the main) thread while it plays. The engine
// runs at its default limit of 4096 partials, with a set of 200 partials
// and with a dense set whose partials outnumber the limit.
template <int kPartials>
class RealtimeFixture : public ::testing::TestWithParam<StateChange> {
protected:
    static void SetUpTestSuite()
    {
        set = new Ko_ParSet(0, true);
        // Beyond the limit the amplitudes differ, so the engine has the
        // quietest to find.
        const bool dense = kPartials > SynthModel::kDefaultMaxPartials;
        for (int i = 0; i < kPartials; ++i)
            AddSteadyPartial(*set, 0.01f * float(i % 50), 30.0f, 100.0f + 37.0f * float(i % 500) + 0.3f * float(i / 500),
                             dense ? 0.002f + 0.00001f * float(i % 97) : 0.002f, 5, i % 3 == 0 ? 0.4f : 0.0f, 0.25f);
        set->UpdateTimeSet();
        engine = new SynthModel;
    }
    static void TearDownTestSuite()
    {
        delete engine;
        delete set;
    }

    static void PlayThroughTheChange()
    {
        engine->mTimeStretch = 1.0f;
        engine->mPitchFactor = 1.0f;
        engine->mVolume = 1.0f;
        engine->mScrubTime = -1.0f;
        engine->mSelectionOnly = false;
        engine->mStartTime = 25.0f;  // about 1100 blocks before the set ends
        engine->SetMaxPartials(SynthModel::kDefaultMaxPartials);
        engine->InstallSound(GetParam().withSound ? std::vector<float>(31 * 44100, 0.1f) : std::vector<float>(), 0.0);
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
        if (kPartials > SynthModel::kDefaultMaxPartials) {
            EXPECT_GT(engine->MaxSkipped(), 0) << "the dense set outnumbers the limit";
        }
    }

    static Ko_ParSet* set;
    static SynthModel* engine;
};
template <int kPartials>
Ko_ParSet* RealtimeFixture<kPartials>::set = nullptr;
template <int kPartials>
SynthModel* RealtimeFixture<kPartials>::engine = nullptr;

using RealtimeTest = RealtimeFixture<200>;
using DenseRealtimeTest = RealtimeFixture<4300>;

TEST_P(RealtimeTest, AudioThreadNeitherAllocatesNorWaits)
{
    PlayThroughTheChange();
}

TEST_P(DenseRealtimeTest, AudioThreadNeitherAllocatesNorWaits)
{
    PlayThroughTheChange();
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

const StateChange kChanges[] = {
    {"start", [](SynthModel&, Ko_ParSet&) {}},
    {"speed", [](SynthModel& e, Ko_ParSet&) { e.mTimeStretch = 0.25f; e.mResync = true; }},
    {"pitch", [](SynthModel& e, Ko_ParSet&) { e.mPitchFactor = 1.7f; }},
    {"volume", [](SynthModel& e, Ko_ParSet&) { e.mVolume = 0.1f; }},
    {"scrub", [](SynthModel& e, Ko_ParSet&) { e.mScrubTime = 12.3f; }},
    {"scrubEnd", [](SynthModel& e, Ko_ParSet&) { e.mScrubTime = 29.9f; e.mScrubTime = -1.0f; }},
    {"selectionOnly",
     [](SynthModel& e, Ko_ParSet& s) {
         {
             smLocker lock(s.accessLock);
             s.Partial(3)->selection.AddRange(0, 10);
             s.hasSelection = true;
         }
         e.mSelectionOnly = true;
     }},
    {"editsUnderLock", EditUnderLock},
    // The new limit waits for the next Init on the main thread.
    {"limit", [](SynthModel& e, Ko_ParSet&) { e.SetMaxPartials(100); }},
    {"stopByItself", [](SynthModel& e, Ko_ParSet&) { e.mTimeStretch = 0.01f; e.mResync = true; }},
    // Compare, to the sound and back, at speed 1 and slower.
    {"compare", [](SynthModel& e, Ko_ParSet&) { e.mPlaySound = true; }, true},
    {"compareBack", [](SynthModel& e, Ko_ParSet&) { e.mPlaySound = true; e.mPlaySound = false; }, true},
    {"compareSlower", [](SynthModel& e, Ko_ParSet&) { e.mPlaySound = true; e.mTimeStretch = 3.0f; e.mResync = true; }, true},
    {"soundPastTheSet", [](SynthModel& e, Ko_ParSet&) { e.mPlaySound = true; e.mScrubTime = 29.9f; e.mScrubTime = -1.0f; }, true},
};

std::string ChangeName(const ::testing::TestParamInfo<StateChange>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, RealtimeTest, ::testing::ValuesIn(kChanges), ChangeName);
INSTANTIATE_TEST_SUITE_P(Changes, DenseRealtimeTest, ::testing::ValuesIn(kChanges), ChangeName);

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
