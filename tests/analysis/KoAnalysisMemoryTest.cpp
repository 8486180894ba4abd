#include "analysis/KoAnalysisDriver.h"
#include "formats/KoImport.h"
#include "formats/KoSDIFFile.h"

#include "KoTestFiles.h"
#include "KoTestSounds.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

// Peak resident memory of this process while it analyses two minutes of the
// dense sound and while it opens the result again, against the storage of
// the set it makes: at most 1.25 times the storage plus 200 MB. The peak is
// the kernel's high-water mark (VmHWM), reset before each measurement, so
// each test measures only itself even when the tests share a process.

namespace {

constexpr double kMB = 1048576.0;
constexpr double kStorageFactor = 1.25;
constexpr double kAllowance = 200 * kMB;

// Reads a "Key:   N kB" line of /proc/self/status, bytes; -1 when missing.
double StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key + ":") {
            double kilobytes = -1;
            status >> kilobytes;
            return kilobytes * 1024.0;
        }
    }
    return -1;
}

// Returns freed memory to the system and restarts the high-water mark from
// the present resident size. False when the kernel refuses.
bool ResetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// The storage a set's summary reports: four bytes a value plus a fixed
// share a partial and a set, as the analysis and the import log it.
double StorageBytes(const Ko_ParSet& set)
{
    double bytes = 68;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        bytes += 4.0 * partial.PointCount() * partial.GetDataTypeCount() + 72;
    }
    return bytes;
}

// Heap bytes in use in every malloc arena: chunks handed out, their headers
// and rounding included, and blocks mapped on their own.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

int64_t PointCount(const Ko_ParSet& set)
{
    int64_t points = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        points += set.Partial(i)->PointCount();
    return points;
}

// What a set really costs on the heap: its partials, their points and
// selections, the pointer array and the time index, every allocator header
// and rounding included. Measured as the heap that deleting the set gives
// back, so nothing is estimated.
double HeapBytesOfSet(std::unique_ptr<Ko_ParSet>& set)
{
    const double with = HeapInUse();
    set.reset();
    return with - HeapInUse();
}

bool UnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

::testing::AssertionResult WithinGoal(const char* what, double peak, double storage)
{
    const double goal = kStorageFactor * storage + kAllowance;
    const std::string figures = std::string(what) + ": peak " + std::to_string(peak / kMB) + " MB, storage "
        + std::to_string(storage / kMB) + " MB, goal " + std::to_string(goal / kMB) + " MB (1.25 x storage + 200 MB)";
    ::testing::Test::RecordProperty(what, figures);
    if (peak <= goal)
        return ::testing::AssertionSuccess() << figures;
    return ::testing::AssertionFailure() << figures;
}

class AnalysisMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (UnderSanitizer())
            GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are no measure of the program's";
        sound = dir.File("dense120.wav");
        ASSERT_TRUE(KoMakeDenseSound(sound, 120));
    }
    KoTempDir dir;
    std::string sound;
};

TEST_F(AnalysisMemoryTest, AnalysingTwoMinutesStaysWithinTheStorageGoal)
{
    ASSERT_TRUE(ResetPeak());
    KoAnalysisResult result;
    ASSERT_TRUE(KoAnalyzeSoundFile(sound, 32.0f, result, 2));
    const double peak = StatusBytes("VmHWM");
    ASSERT_GT(peak, 0);
    const double storage = StorageBytes(*result.partials);
    EXPECT_GT(result.partials->PartialCount(), 100000);
    EXPECT_TRUE(WithinGoal("analysis", peak, storage));
}

TEST_F(AnalysisMemoryTest, OpeningTheAnalysisStaysWithinTheStorageGoal)
{
    const std::string file = dir.File("dense120.sdif");
    {
        KoAnalysisResult result;
        ASSERT_TRUE(KoAnalyzeSoundFile(sound, 32.0f, result, 2));
        ASSERT_TRUE(Write1TRCFile(file.c_str(), *result.partials, KoNameValueTable()));
    }
    ASSERT_TRUE(ResetPeak());
    KoImportResult opened;
    ASSERT_EQ(KoImportPartialFile(file, opened), KoImportStatus::kImported);
    const double peak = StatusBytes("VmHWM");
    ASSERT_GT(peak, 0);
    EXPECT_TRUE(WithinGoal("opening", peak, StorageBytes(*opened.set)));
    // The document reads back five values a point (the files carry noise).
    const int64_t points = PointCount(*opened.set);
    ASSERT_GT(points, 0);
    const double bytes = HeapBytesOfSet(opened.set);
    RecordProperty("opened storage", std::to_string(bytes / double(points)) + " heap bytes a breakpoint ("
                                         + std::to_string(bytes / kMB) + " MB)");
}


// The set an analysis makes, everything it holds included, against the heap
// bytes a four-value breakpoint costs today. At about six points a partial
// of this sound: 16 bytes of values, and a partial's 64-byte allocation, the
// 16 bytes of its points' allocation, its pointer and two time index entries
// (about 96 bytes) spread over its points: about 32.8 in all. A regression
// of a few bytes a partial shows here.
constexpr double kBytesPerBreakpointGoal = 34.0;

TEST_F(AnalysisMemoryTest, TheAnalysedSetCostsFewBytesABreakpoint)
{
    KoAnalysisResult result;
    ASSERT_TRUE(KoAnalyzeSoundFile(sound, 32.0f, result, 2));
    ASSERT_EQ(result.partials->Partial(0)->GetDataTypeCount(), 4);
    const int64_t points = PointCount(*result.partials);
    const int32_t partials = result.partials->PartialCount();
    ASSERT_GT(points, 0);
    const double bytes = HeapBytesOfSet(result.partials);
    const double perPoint = bytes / double(points);
    const std::string figures = std::to_string(perPoint) + " heap bytes a breakpoint (" + std::to_string(bytes / kMB)
        + " MB for " + std::to_string(points) + " breakpoints in " + std::to_string(partials) + " partials), goal "
        + std::to_string(kBytesPerBreakpointGoal);
    RecordProperty("storage", figures);
    EXPECT_LE(perPoint, kBytesPerBreakpointGoal) << figures;
}

}
