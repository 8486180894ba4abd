#include "analysis/KoWorkerPool.h"

#include <algorithm>

namespace {

// Polls before sleeping: a job usually follows the previous one within tens
// of microseconds (the analysis posts one per frame), sooner than a sleeping
// thread wakes.
constexpr int kSpinPolls = 4000;

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}

KoWorkerPool::KoWorkerPool(unsigned threads)
{
    const unsigned workers = std::min(threads, kMaxAnalysisThreads);
    for (unsigned thread = 1; thread < workers; ++thread)
        mWorkers.emplace_back([this, thread] { WorkerLoop(thread); });
}

KoWorkerPool::~KoWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

void KoWorkerPool::RunUnits(size_t units, Call call, void* context, FirstCall first, void* firstContext)
{
    if (mWorkers.empty() || units <= 1) {
        first(firstContext);
        for (size_t unit = 0; unit < units; ++unit)
            call(context, unit, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCall = call;
        mContext = context;
        mUnits = units;
        mNext = 0;
        mGeneration = mGeneration + 1;
    }
    mWake.notify_all();

    std::exception_ptr error;
    try {
        first(firstContext);
        TakeUnits(0);
    } catch (...) {
        error = std::current_exception();
        mNext = units;  // the others take nothing more
    }

    for (int poll = 0; poll < kSpinPolls && mBusy.load() != 0; ++poll)
        Relax();
    std::unique_lock<std::mutex> lock(mMutex);
    mIdle.wait(lock, [this] { return mBusy.load() == 0; });
    // A worker that wakes from now on finds no job and waits for the next.
    mCall = nullptr;
    if (!error)
        error = mError;
    mError = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void KoWorkerPool::TakeUnits(unsigned thread)
{
    for (size_t unit = mNext.fetch_add(1); unit < mUnits; unit = mNext.fetch_add(1))
        mCall(mContext, unit, thread);
}

// Waits until a job newer than *seen is posted (true, with the worker
// counted as busy) or the pool stops (false).
bool KoWorkerPool::WaitForJob(uint64_t* seen)
{
    for (int poll = 0; poll < kSpinPolls && mGeneration.load() == *seen; ++poll)
        Relax();
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [&] { return mStop || mGeneration.load() != *seen; });
        if (mStop)
            return false;
        *seen = mGeneration.load();
        if (mCall) {
            mBusy = mBusy + 1;
            return true;
        }
    }
}

void KoWorkerPool::WorkerLoop(unsigned thread)
{
    uint64_t seen = 0;
    while (WaitForJob(&seen)) {
        try {
            TakeUnits(thread);
        } catch (...) {
            mNext = mUnits;
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mError)
                mError = std::current_exception();
        }
        bool last;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mBusy = mBusy - 1;
            last = mBusy.load() == 0;
        }
        if (last)
            mIdle.notify_one();
    }
}

void KoWaitForFlag(const std::atomic<bool>& flag)
{
    for (int poll = 0; !flag.load(std::memory_order_acquire); ++poll) {
        if (poll < kSpinPolls)
            Relax();
        else
            std::this_thread::yield();
    }
}

unsigned KoDefaultAnalysisThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, kMaxAnalysisThreads);
}
