#pragma once

#include "harmonics/KoF0Track.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class Ko_ParSet;

// Estimates fundamental frequency tracks on a thread of its own, one at a
// time, each from a copy of the set that the worker owns, so the main thread
// keeps editing and painting meanwhile. A track is labelled with the
// generation of the partials it was made from; the owner compares it with
// its own to know whether the track is current.
//
// Threads: Start, Busy, Take, Join and the destructor belong to the owner's
// thread (the main thread). The estimate runs on the worker's thread, reads
// only its copy and hands the track over under the mutex; then it calls
// `ready` on the worker's thread, which must only post a message to the
// owner's thread (it may run after Take has already found the track).
class KoF0Worker {
public:
    explicit KoF0Worker(std::function<void()> ready);
    ~KoF0Worker();  // waits for the estimate in progress
    KoF0Worker(const KoF0Worker&) = delete;
    KoF0Worker& operator=(const KoF0Worker&) = delete;

    // Starts estimating the track of `copy` every `hop` seconds for
    // `generation`; false, and nothing started, while an estimate runs.
    bool Start(std::unique_ptr<Ko_ParSet> copy, float hop, uint64_t generation);
    bool Busy() const;
    // The finished track with its generation, handed over once; nullopt
    // when none has finished since the last call.
    std::optional<std::pair<uint64_t, KoF0Track>> Take();
    // Waits for the estimate in progress, if any.
    void Join();

    // Tests only: runs on the worker's thread before each estimate (to hold
    // it back). Set it while no estimate runs.
    static std::function<void()> sBeforeEstimate;

private:
    std::function<void()> mReady;
    std::thread mThread;
    mutable std::mutex mMutex;
    bool mRunning = false;                                  // guarded by mMutex
    std::optional<std::pair<uint64_t, KoF0Track>> mFinished;  // guarded by mMutex
};
