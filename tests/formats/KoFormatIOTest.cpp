/*
 * Tests three format I/O helpers. The partial index map must find partials kept under negative,
 * large and ordinary indices. The safe file writer must update a file through a symlink while
 * keeping the link and the file mode, and must leave nothing behind when it is not committed. The
 * breakpoint checks must accept or reject times and partial indices at their limits and log the
 * rejected ones.
 */
#include "formats/KoFormatIO.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PartialIndexMap, FindsEveryNumberWhereverItWasKept)
{
    KoPartialIndexMap map;
    std::vector<std::unique_ptr<Ko_Par>> partials;
    const auto add = [&](int32_t index) {
        partials.push_back(std::make_unique<Ko_Par>(3, 0));
        map.Insert(index, partials.back().get());
        return partials.back().get();
    };
    Ko_Par* far = add(5000);  // too large for the vector when first met
    Ko_Par* negative = add(-7);
    std::vector<Ko_Par*> near;
    // Index 5000 is skipped because it is already in the map, so each index is inserted once;
    // near[i] holds index i below 5000, and near.back() holds 5999.
    for (int32_t i = 0; i < 6000; ++i) {
        if (i != 5000)
            near.push_back(add(i));
    }
    EXPECT_EQ(map.Find(5000), far);
    EXPECT_EQ(map.Find(-7), negative);
    EXPECT_EQ(map.Find(0), near[0]);
    EXPECT_EQ(map.Find(5999), near.back());
    // Neither 6000 nor INT32_MAX was ever inserted, so Find must return nullptr for a key just
    // past the stored range and for one far beyond it.
    EXPECT_EQ(map.Find(6000), nullptr);
    EXPECT_EQ(map.Find(2147483647), nullptr);
}

TEST(SafeFileWriter, KeepsTheTargetsPermissionsAndLinks)
{
    KoTempDir dir;
    const std::string target = dir.File("doc.sdif");
    KoWriteFileBytes(target, {'o', 'l', 'd'});
    chmod(target.c_str(), 0640);
    const std::string link = dir.File("link.sdif");
    // The writer is given the link, not the target, so the commit has to reach doc.sdif through
    // it.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    {
        KoSafeFileWriter writer(link);
        ASSERT_NE(writer.File(), nullptr);
        std::fputs("new", writer.File());
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(KoReadFileBytes(target), (std::vector<char>{'n', 'e', 'w'}));
    struct stat info;
    // lstat does not follow the link, so this checks that the commit left link.sdif a symlink
    // rather than replacing it with a regular file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // stat follows the link; the target must still have the 0640 mode set before the write.
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    {
        // Dropped without Commit: nothing changes, nothing is left behind.
        KoSafeFileWriter writer(target);
        std::fputs("lost", writer.File());
    }
    EXPECT_EQ(KoReadFileBytes(target), (std::vector<char>{'n', 'e', 'w'}));
    // Only doc.sdif and link.sdif may remain, so the uncommitted writer must not leave a temporary
    // file in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(BreakpointChecks, TimesAndIndicesOutsideTheirRangeAreLogged)
{
    KoLogCapture log;
    for (const double t : {0.0, 1.5, 86400.0})
        EXPECT_TRUE(KoValidBreakpointTime(t, "reader")) << t;
    for (const double t : {-0.001, 86400.01, double(NAN), double(INFINITY), -double(INFINITY)})
        EXPECT_FALSE(KoValidBreakpointTime(t, "reader")) << t;
    for (const double i : {0.0, 7.9, 2147483647.0})
        EXPECT_TRUE(KoValidPartialIndex(i, "reader")) << i;
    // 2147483648.0 is one past INT32_MAX, and -0.5 is rejected even though it would truncate to 0;
    // 7.9 above shows that fractions within range pass.
    for (const double i : {-1.0, -0.5, 2147483648.0, 4294967295.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(KoValidPartialIndex(i, "reader")) << i;
    EXPECT_TRUE(log.Contains("reader: breakpoint time -0.001 is outside 0 to 86400 seconds"));
    // 4294967295.0 is logged with six significant digits, as 4.29497e+09.
    EXPECT_TRUE(log.Contains("reader: invalid partial index 4.29497e+09"));
}

}
