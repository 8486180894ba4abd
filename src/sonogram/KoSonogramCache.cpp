/*
 * Computes spectrogram tiles on a worker thread and keeps them in a map keyed by grid origin,
 * spacing and tile index. Request turns the owner's visible columns into an ordered list of
 * missing tiles in mPending. Work pops that list from the back, computes each tile outside the
 * lock and publishes it, bumping mGeneration, and Tiles reads the map under mMutex. Every shared
 * field is guarded by mMutex. mEpoch lets a tile computed with an old window length be thrown away
 * when it finishes.
 */
#include "sonogram/KoSonogramCache.h"

#include "sonogram/KoSonogramColumns.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kTile = KoSonogramTile::kColumns;

// Rounds toward minus infinity for positive b: FloorDiv(-1, 64) is -1, FloorDiv(-64, 64) is -1,
// FloorDiv(-65, 64) is -2.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Opens the file only to read its header; 0 means unreadable or no channels, which makes Request
// ignore every call.
int ReadSampleRate(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound)
        return 0;
    sf_close(sound);
    return info.samplerate > 0 && info.channels > 0 ? info.samplerate : 0;
}

}

KoSonogramCache::KoSonogramCache(const std::string& path, double startTime, double endTime,
                                       int windowLength, size_t byteBound)
    : mPath(path), mStartTime(startTime), mEndTime(endTime), mByteBound(byteBound),
      mSampleRate(ReadSampleRate(path)), mWindowLength(windowLength)
{
}

KoSonogramCache::~KoSonogramCache()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // mStop is set under the lock so the worker's wait predicate cannot miss it; the worker
        // then returns even with tiles still pending.
        mStop = true;
    }
    mWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
}

int KoSonogramCache::WindowLength() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWindowLength;
}

void KoSonogramCache::SetWindowLength(int windowLength)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (windowLength == mWindowLength)
        return;
    mWindowLength = windowLength;
    // A tile the worker is computing now still carries the old epoch and is discarded when it
    // finishes.
    ++mEpoch;
    mTiles.clear();
    mBytes = 0;
    mPending.clear();
    // For any non-negative margin, this makes the repeat check at the top of Request fail.
    mRequestMargin = -1;  // the next request is new
    mGeneration.fetch_add(1, std::memory_order_release);
}

void KoSonogramCache::Request(const KoColumnGrid& grid, int64_t first, int64_t end, int64_t margin)
{
    if (mSampleRate <= 0 || !(grid.secondsPerColumn > 0) || end <= first)
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    if (grid == mGrid && first == mRequestFirst && end == mRequestEnd && margin == mRequestMargin)
        return;
    mGrid = grid;
    mRequestFirst = first;
    mRequestEnd = end;
    mRequestMargin = margin;
    ++mRequestCount;

    // Only the columns that can hear the stretch are worth computing.
    const double reach = 0.5 * mWindowLength / mSampleRate + grid.secondsPerColumn;
    const double lowest = std::floor((mStartTime - reach - grid.origin) / grid.secondsPerColumn);
    const double highest = std::ceil((mEndTime + reach - grid.origin) / grid.secondsPerColumn);
    // The ±1e15 bounds keep the double-to-int64 conversion in range for extreme grids.
    const auto clampColumn = [&](int64_t c) {
        return int64_t(std::clamp(double(c), std::max(lowest, -1e15), std::min(highest, 1e15)));
    };
    const auto tileRange = [&](int64_t from, int64_t to, int64_t& firstTile, int64_t& endTile) {
        from = clampColumn(from);
        to = clampColumn(to);
        firstTile = FloorDiv(from, kTile);
        // Columns [0, 100) give tiles 0 and 1, since FloorDiv(99, 64) + 1 is 2. When clamping
        // leaves nothing, endTile equals firstTile.
        endTile = to > from ? FloorDiv(to - 1, kTile) + 1 : firstTile;
    };
    tileRange(first, end, mFirstTile, mEndTile);
    int64_t marginFirst = 0, marginEnd = 0;
    tileRange(first - margin, end + margin, marginFirst, marginEnd);

    // The order of work, first done last in the vector: in sight from left
    // to right, then the margin nearest first.
    std::vector<int64_t> order;
    for (int64_t t = mFirstTile; t < mEndTile; ++t)
        order.push_back(t);
    for (int64_t d = 1; mFirstTile - d >= marginFirst || mEndTile - 1 + d < marginEnd; ++d) {
        if (mEndTile - 1 + d < marginEnd)
            order.push_back(mEndTile - 1 + d);
        if (mFirstTile - d >= marginFirst)
            order.push_back(mFirstTile - d);
    }
    mPending.clear();
    // Walking the order backwards puts the leftmost tile in sight at the back of mPending, where
    // the worker takes it first. Tiles already present are only marked as shown in this request.
    for (auto t = order.rbegin(); t != order.rend(); ++t) {
        const auto found = mTiles.find(Key{grid.origin, grid.secondsPerColumn, *t});
        if (found != mTiles.end())
            found->second.lastShown = mRequestCount;
        else
            mPending.push_back(*t);
    }
    if (!mPending.empty() && !mWorker.joinable())
        mWorker = std::thread([this] { Work(); });
    lock.unlock();
    mWake.notify_all();
    // mIdle is woken as well because the new request may need no work at all.
    mIdle.notify_all();
}

void KoSonogramCache::Tiles(const KoColumnGrid& grid, int64_t first, int64_t end,
                               std::vector<KoTileRef>& out) const
{
    out.clear();
    if (end <= first)
        return;
    const int64_t firstTile = FloorDiv(first, kTile);
    const int64_t endTile = FloorDiv(end - 1, kTile) + 1;
    std::lock_guard<std::mutex> lock(mMutex);
    for (int64_t t = firstTile; t < endTile; ++t) {
        // Keys compare the doubles exactly, so a grid differing in any bit of origin or spacing
        // finds no tile.
        const auto found = mTiles.find(Key{grid.origin, grid.secondsPerColumn, t});
        out.push_back(found != mTiles.end() ? found->second.tile : nullptr);
    }
}

bool KoSonogramCache::Busy() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // mComputing covers the tile that has left mPending but is not yet published.
    return !mPending.empty() || mComputing;
}

bool KoSonogramCache::WaitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mIdle.wait_for(lock, timeout, [this] { return mPending.empty() && !mComputing; });
}

size_t KoSonogramCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBytes;
}

size_t KoSonogramCache::TileCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTiles.size();
}

void KoSonogramCache::Evict()
{
    while (mBytes > mByteBound && !mTiles.empty()) {
        // Out of sight and least recently shown first; a tile in sight only
        // when nothing else is left.
        auto victim = mTiles.end();
        bool victimInSight = true;
        for (auto e = mTiles.begin(); e != mTiles.end(); ++e) {
            const int64_t index = std::get<2>(e->first);
            const bool inSight = std::get<0>(e->first) == mGrid.origin &&
                                 std::get<1>(e->first) == mGrid.secondsPerColumn && index >= mFirstTile &&
                                 index < mEndTile;
            // Each pass scans every tile. A tile out of sight beats one in sight; between two
            // alike, the smaller lastShown loses.
            if (victim == mTiles.end() || (victimInSight && !inSight) ||
                (victimInSight == inSight && e->second.lastShown < victim->second.lastShown)) {
                victim = e;
                victimInSight = inSight;
            }
        }
        mBytes -= victim->second.tile->Bytes();
        mTiles.erase(victim);
    }
}

void KoSonogramCache::Work()
{
    // The column computer lives only on this thread and is rebuilt only when the window length
    // changes.
    std::unique_ptr<KoSonogramColumns> columns;
    std::unique_lock<std::mutex> lock(mMutex);
    while (true) {
        mWake.wait(lock, [this] { return mStop || !mPending.empty(); });
        if (mStop)
            return;
        const int64_t index = mPending.back();
        mPending.pop_back();
        // Grid, window length and epoch are copied under the lock because Request and
        // SetWindowLength may change them once it is released.
        const KoColumnGrid grid = mGrid;
        const Key key{grid.origin, grid.secondsPerColumn, index};
        if (mTiles.count(key))
            continue;
        const int windowLength = mWindowLength;
        const uint64_t epoch = mEpoch;
        mComputing = true;
        lock.unlock();

        if (!columns || columns->WindowLength() != windowLength)
            columns = std::make_unique<KoSonogramColumns>(mPath, mStartTime, mEndTime, windowLength);
        auto tile = std::make_shared<KoSonogramTile>();
        tile->index = index;
        tile->binCount = columns->BinCount();
        tile->codes.assign(size_t(kTile) * size_t(tile->binCount), 0);
        for (int64_t i = 0; i < kTile; ++i) {
            // Tile -1 covers columns -64 to -1.
            const int64_t column = index * kTile + i;
            columns->Compute(grid.origin + double(column) * grid.secondsPerColumn, grid.secondsPerColumn,
                             tile->codes.data() + size_t(i) * size_t(tile->binCount));
        }

        lock.lock();
        mComputing = false;
        // The tile is dropped if the window length changed meanwhile or the same key was published
        // already; otherwise it may be evicted at once if it is the least wanted.
        if (epoch == mEpoch && !mTiles.count(key)) {
            mBytes += tile->Bytes();
            mTiles[key] = Entry{std::move(tile), mRequestCount};
            Evict();
            mGeneration.fetch_add(1, std::memory_order_release);
        }
        if (mPending.empty())
            mIdle.notify_all();
    }
}
