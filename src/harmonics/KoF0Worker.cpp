/*
 * Runs one fundamental-frequency estimate at a time on a background thread, from a set copy that
 * the thread owns. Start claims the running flag under the mutex and launches the thread. The
 * thread stores the generation and track under the same mutex, clears the flag, then calls
 * `ready`. Take hands that result over once.
 */
#include "harmonics/KoF0Worker.h"

#include "model/Ko_ParSet.h"

std::function<void()> KoF0Worker::sBeforeEstimate;

KoF0Worker::KoF0Worker(std::function<void()> ready) : mReady(std::move(ready)) {}

KoF0Worker::~KoF0Worker()
{
    // Destroying a still-joinable std::thread would call std::terminate.
    Join();
}

bool KoF0Worker::Start(std::unique_ptr<Ko_ParSet> copy, float hop, uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRunning)
            return false;
        // Claimed before the lock is released, so a second Start refuses instead of racing.
        mRunning = true;
    }
    // The previous thread has handed its track over; only its end is left.
    if (mThread.joinable())
        mThread.join();
    std::function<void()> before = sBeforeEstimate;
    mThread = std::thread([this, set = std::move(copy), hop, generation, before = std::move(before)]() mutable {
        if (before)
            before();
        KoF0Track track = KoEstimateF0Track(*set, hop);
        set.reset();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Replaces any earlier track not yet taken.
            mFinished.emplace(generation, std::move(track));
            mRunning = false;
        }
        // Called outside the lock, after the track is visible to Take.
        if (mReady)
            mReady();
    });
    return true;
}

bool KoF0Worker::Busy() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning;
}

std::optional<std::pair<uint64_t, KoF0Track>> KoF0Worker::Take()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Leaves nullopt behind, so the next Take finds nothing until another estimate finishes.
    return std::exchange(mFinished, std::nullopt);
}

void KoF0Worker::Join()
{
    if (mThread.joinable())
        mThread.join();
}
