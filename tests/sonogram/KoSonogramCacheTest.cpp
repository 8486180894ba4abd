// The spectrogram cache: its worker fills what is asked for, keeps what was
// computed across zooms, holds its memory bound and stops cleanly.

#include "KoTestFiles.h"

#include "sonogram/KoSonogramCache.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr int64_t kTile = KoSonogramTile::kColumns;

// Every tile of columns [first, end) is there.
bool AllThere(const KoSonogramCache& cache, const KoColumnGrid& grid, int64_t first, int64_t end)
{
    std::vector<KoTileRef> tiles;
    cache.Tiles(grid, first, end, tiles);
    for (const KoTileRef& tile : tiles)
        if (!tile)
            return false;
    return !tiles.empty();
}

class KoSonogramCacheTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sTemp = new KoTempDir;
        // Ten minutes at 8 kHz: long enough to scroll through, quick to make.
        sLongSound = sTemp->File("long.wav");
        ASSERT_TRUE(KoMakeSound(sLongSound, "600 sine 300-3000", 8000));
    }
    static void TearDownTestSuite() { delete sTemp; }

    static KoTempDir* sTemp;
    static std::string sLongSound;
};

KoTempDir* KoSonogramCacheTest::sTemp = nullptr;
std::string KoSonogramCacheTest::sLongSound;

TEST_F(KoSonogramCacheTest, TheBoundHoldsWhileScrollingThroughTenMinutes)
{
    // A 1000-pixel window at 200 px/s, a 512-sample window: 16.5 kB a tile,
    // the bound holds 63 tiles; one screen and its margins take 48.
    const size_t bound = size_t(1) << 20;
    KoSonogramCache cache(sLongSound, 0, 600, 512, bound);
    ASSERT_EQ(cache.SampleRate(), 8000);
    const KoColumnGrid grid{0, 1.0 / 200};
    const int64_t width = 1000;
    size_t most = 0;
    for (int64_t scroll = 0; scroll < 600 * 200; scroll += 4000) {
        cache.Request(grid, scroll, scroll + width, width);
        // Watched while it computes, not only once it is done.
        while (!cache.WaitUntilIdle(1ms))
            most = std::max(most, cache.Bytes());
        most = std::max(most, cache.Bytes());
        ASSERT_TRUE(AllThere(cache, grid, scroll, scroll + width)) << scroll;
    }
    EXPECT_LE(most, bound);
    EXPECT_GT(most, bound / 2);  // it did fill up
    EXPECT_LE(cache.TileCount() * (sizeof(KoSonogramTile) + kTile * 257), bound);
}

TEST_F(KoSonogramCacheTest, ReturningToAZoomComputesNothingNew)
{
    KoSonogramCache cache(sLongSound, 0, 600, 1024);
    const KoColumnGrid near{0, 1.0 / 400}, far{0, 1.0 / 20};
    cache.Request(near, 1000, 2000, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    cache.Request(far, 0, 1000, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    const uint64_t generation = cache.Generation();
    cache.Request(near, 1000, 2000, 0);
    EXPECT_FALSE(cache.Busy());
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    EXPECT_EQ(cache.Generation(), generation);
    EXPECT_TRUE(AllThere(cache, near, 1000, 2000));
    EXPECT_TRUE(AllThere(cache, far, 0, 1000));
}

TEST_F(KoSonogramCacheTest, ANewWindowLengthComputesAgain)
{
    KoSonogramCache cache(sLongSound, 0, 600, 1024);
    const KoColumnGrid grid{0, 0.01};
    cache.Request(grid, 0, 300, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    cache.SetWindowLength(256);
    EXPECT_EQ(cache.TileCount(), 0u);
    cache.Request(grid, 0, 300, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    std::vector<KoTileRef> tiles;
    cache.Tiles(grid, 0, 300, tiles);
    ASSERT_FALSE(tiles.empty());
    for (const KoTileRef& tile : tiles) {
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->binCount, 129);
    }
}

TEST_F(KoSonogramCacheTest, OnlyTheStretchIsComputedAndNothingForAnUnreadableFile)
{
    // The stretch [10, 11) s: a request for the first minute computes only
    // the tiles around it.
    KoSonogramCache cache(sLongSound, 10, 11, 512);
    const KoColumnGrid grid{0, 0.01};
    cache.Request(grid, 0, 6000, 0);
    ASSERT_TRUE(cache.WaitUntilIdle(60s));
    EXPECT_LE(cache.TileCount(), 4u);
    EXPECT_TRUE(AllThere(cache, grid, 1000, 1100));

    KoSonogramCache missing(sTemp->File("gone.wav"), 0, 1, 512);
    EXPECT_EQ(missing.SampleRate(), 0);
    missing.Request(grid, 0, 100, 0);
    EXPECT_FALSE(missing.Busy());
    EXPECT_EQ(missing.TileCount(), 0u);
}

TEST_F(KoSonogramCacheTest, GoingAwayWhileComputingStopsTheWorker)
{
    for (int round = 0; round < 3; ++round) {
        KoSonogramCache cache(sLongSound, 0, 600, 4096);
        cache.Request({0, 1.0 / 8}, 0, 4800, 4800);
        EXPECT_TRUE(cache.Busy());
    }
}

}
