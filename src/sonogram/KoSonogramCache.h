#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// A row of spectrogram columns at one time scale: column i stands for the
// `secondsPerColumn` around time origin + i * secondsPerColumn (seconds of the
// sound file). A view's pixel column x is column x of the grid whose origin is
// the view's left edge and whose spacing is one pixel's time.
struct KoColumnGrid {
    double origin = 0;            // seconds
    double secondsPerColumn = 0;  // > 0

    bool operator==(const KoColumnGrid& g) const
    {
        return origin == g.origin && secondsPerColumn == g.secondsPerColumn;
    }
    bool operator!=(const KoColumnGrid& g) const { return !(*this == g); }
};

// kColumns consecutive columns of one grid, each BinCount() level codes
// (KoLevelCode), bin k at k * sampleRate / windowLength Hz. Never changes
// once published.
struct KoSonogramTile {
    static constexpr int kColumns = 64;

    int64_t index = 0;  // first column: index * kColumns
    int binCount = 0;
    std::vector<uint8_t> codes;

    const uint8_t* Column(int64_t column) const
    {
        return codes.data() + size_t(column - index * kColumns) * size_t(binCount);
    }
    size_t Bytes() const { return sizeof(*this) + codes.capacity(); }
};

using KoTileRef = std::shared_ptr<const KoSonogramTile>;

// The spectrogram of one stretch of a sound file, computed on demand in tiles
// by a worker thread of its own and kept, up to a bound on memory, for the
// time scales asked for.
//
// The owner (one thread, the GUI's main thread in the application) asks for
// the columns it shows with Request; the worker computes the missing tiles of
// that request, those in sight first, then a margin on either side, and
// publishes each as it is done (Generation() grows), so the picture fills in
// while the owner's thread never waits. A new request replaces the old one:
// tiles of a time scale no longer shown are not computed, but those computed
// stay until memory is needed (least recently shown go first), so returning
// to an earlier zoom is immediate. The tiles' memory never exceeds
// ByteBound(); the bound is per cache, that is per document.
//
// Every member function is for the owner's thread; the destructor stops and
// joins the worker.
class KoSonogramCache {
public:
    // 64 MiB: about a thousand tiles at the default window, forty screens of
    // a wide window.
    static constexpr size_t kDefaultByteBound = size_t(64) << 20;

    // [startTime, endTime): the stretch of the file shown, seconds; the rest
    // is left blank. No thread starts until the first request.
    KoSonogramCache(const std::string& path, double startTime, double endTime, int windowLength,
                       size_t byteBound = kDefaultByteBound);
    ~KoSonogramCache();

    KoSonogramCache(const KoSonogramCache&) = delete;
    KoSonogramCache& operator=(const KoSonogramCache&) = delete;

    const std::string& Path() const { return mPath; }
    // 0 when the file cannot be read.
    int SampleRate() const { return mSampleRate; }
    int WindowLength() const;
    int BinCount() const { return WindowLength() / 2 + 1; }
    double StartTime() const { return mStartTime; }
    double EndTime() const { return mEndTime; }

    // A new window length: every tile is dropped and computed again.
    void SetWindowLength(int windowLength);

    // The owner shows columns [first, end) of `grid`: computes what is
    // missing there first, then `margin` columns on either side. Asking for
    // what was asked last does nothing.
    void Request(const KoColumnGrid& grid, int64_t first, int64_t end, int64_t margin);

    // The tiles covering columns [first, end) of `grid`, in order, null where
    // none is computed yet; out[i] holds the tile of index
    // floor(first / kColumns) + i.
    void Tiles(const KoColumnGrid& grid, int64_t first, int64_t end, std::vector<KoTileRef>& out) const;

    // Grows by one for every tile published.
    uint64_t Generation() const { return mGeneration.load(std::memory_order_acquire); }
    // Work of the last request is still to be done.
    bool Busy() const;
    // Waits until the last request is done, at most `timeout`; true when it is.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

    size_t Bytes() const;
    size_t ByteBound() const { return mByteBound; }
    size_t TileCount() const;

private:
    using Key = std::tuple<double, double, int64_t>;  // grid origin, spacing, tile index
    struct Entry {
        KoTileRef tile;
        uint64_t lastShown = 0;  // request count when last in a request
    };

    void Work();
    // Drops least recently shown tiles until the memory fits the bound; the
    // tiles in sight go last. Under mMutex.
    void Evict();

    const std::string mPath;
    const double mStartTime;
    const double mEndTime;
    const size_t mByteBound;
    int mSampleRate = 0;

    mutable std::mutex mMutex;
    mutable std::condition_variable mWake;  // the worker: a request or stop
    mutable std::condition_variable mIdle;  // waiters: the request is done
    int mWindowLength;                      // under mMutex
    uint64_t mEpoch = 0;                    // grows with every window length; under mMutex
    std::map<Key, Entry> mTiles;            // under mMutex
    size_t mBytes = 0;                      // under mMutex
    KoColumnGrid mGrid;                     // the last request, under mMutex
    int64_t mFirstTile = 0, mEndTile = 0;   // its tiles in sight
    int64_t mRequestFirst = 0, mRequestEnd = 0, mRequestMargin = -1;
    uint64_t mRequestCount = 0;
    std::vector<int64_t> mPending;          // tile indices still to compute, next at the back
    bool mComputing = false;
    bool mStop = false;
    std::atomic<uint64_t> mGeneration{0};
    std::thread mWorker;
};
