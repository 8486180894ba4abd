#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// A fixed set of threads that run numbered units of work together with the
// calling thread: Run(units, work) calls work(unit, thread) once for every
// unit in [0, units) and returns when all are done. Units are taken in
// increasing order by whichever thread is free, so a unit must give the same
// result on any thread; `thread` (0 for the caller, 1 ... Threads() - 1 for
// the workers) selects per-thread scratch space. A unit may wait for an
// earlier unit of the same job (KoWaitForFlag): that one has been taken
// already and runs on another thread. An exception thrown by a unit is
// rethrown by Run after every unit has finished (the first one, if several
// threw).
//
// One caller at a time: Run, like construction and destruction, belongs to
// the thread that owns the pool. With one thread Run simply calls the units
// in order.
class KoWorkerPool {
public:
    // threads counts the caller: threads - 1 workers are started (none for 0
    // or 1).
    explicit KoWorkerPool(unsigned threads);
    ~KoWorkerPool();
    KoWorkerPool(const KoWorkerPool&) = delete;
    KoWorkerPool& operator=(const KoWorkerPool&) = delete;

    unsigned Threads() const { return unsigned(mWorkers.size()) + 1; }

    template <typename Work>
    void Run(size_t units, Work&& work)
    {
        Run(units, std::forward<Work>(work), [] {});
    }

    // The same, with callerFirst() run on the calling thread while the
    // workers start on the units, before it takes units itself: work that
    // must stay on the calling thread overlaps with theirs.
    template <typename Work, typename First>
    void Run(size_t units, Work&& work, First&& callerFirst)
    {
        RunUnits(
            units,
            [](void* context, size_t unit, unsigned thread) {
                (*static_cast<std::remove_reference_t<Work>*>(context))(unit, thread);
            },
            &work, [](void* context) { (*static_cast<std::remove_reference_t<First>*>(context))(); }, &callerFirst);
    }

private:
    using Call = void (*)(void* context, size_t unit, unsigned thread);
    using FirstCall = void (*)(void* context);

    void RunUnits(size_t units, Call call, void* context, FirstCall first, void* firstContext);
    void TakeUnits(unsigned thread);
    bool WaitForJob(uint64_t* seen);
    void WorkerLoop(unsigned thread);

    std::vector<std::thread> mWorkers;
    std::mutex mMutex;
    std::condition_variable mWake;  // a job was posted, or the pool stops
    std::condition_variable mIdle;  // the last busy worker left the job
    // Changed under mMutex; atomic so that waiting threads may poll them.
    std::atomic<uint64_t> mGeneration{0};  // counts the jobs posted
    std::atomic<unsigned> mBusy{0};        // workers inside the current job
    bool mStop = false;
    std::exception_ptr mError;
    // The current job, set under mMutex before mGeneration changes.
    Call mCall = nullptr;
    void* mContext = nullptr;
    size_t mUnits = 0;
    std::atomic<size_t> mNext{0};  // the next unit to take
};

// Waits until another thread sets `flag` (a unit waiting for an earlier
// one): polls, then yields.
void KoWaitForFlag(const std::atomic<bool>& flag);

// The number of threads an analysis uses by default: the machine's cores.
unsigned KoDefaultAnalysisThreads();

// The most threads an analysis starts, whatever it is asked for.
constexpr unsigned kMaxAnalysisThreads = 64;
