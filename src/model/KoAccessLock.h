#pragma once

#include <mutex>

// The access lock of a partial set, shared by the main thread (which edits and
// may acquire it re-entrantly, blocking) and the audio thread (which only ever
// tries it and never waits).
class KoAccessLock {
public:
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    // Never blocks: false at once when another thread holds the lock.
    bool try_lock() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a set's access lock for its scope; an exception releases it.
class smLocker {
public:
    explicit smLocker(KoAccessLock& lock) : mLock(lock) { mLock.lock(); }
    ~smLocker() { mLock.unlock(); }
    smLocker(const smLocker&) = delete;
    smLocker& operator=(const smLocker&) = delete;

private:
    KoAccessLock& mLock;
};
