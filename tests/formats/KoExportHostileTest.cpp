/*
 * Tests that KoExportPartialFile, for each of the three frame writers, refuses bad input and
 * failed writes without touching an existing target file, and logs the reason under the writer's
 * name. The fixture gives each test a temporary folder and a log capture. Previous seeds a target
 * holding "previous" so that a test can read it back after a failed export, and FilesInDir counts
 * the folder's entries. The last test writes forty thousand short partials, reads each format back
 * with its own reader, and checks the track count in the ATS writer's log line.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoATSFile.h"
#include "formats/KoExport.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The three frame writers, each with the name it logs under.
struct Writer {
    KoExportFormat format;
    const char* name;
};
// name is the prefix of each log line the writer emits, as in "WriteATSFile: refused: ...".
const Writer kWriters[] = {
    {KoExportFormat::kSDIF1TRC, "WriteSDIF1TRCFile"},
    {KoExportFormat::kATS, "WriteATSFile"},
    {KoExportFormat::kOMText, "WriteOMTextFormat"},
};

class ExportHostile : public ::testing::Test {
protected:
    // A file holding "previous" that a failed export must leave alone.
    std::string Previous(const std::string& name)
    {
        const std::string path = dir.File(name);
        std::ofstream(path) << "previous";
        return path;
    }
    // A failed export must leave exactly one entry, the seeded file, so any extra file left behind
    // in the folder fails the count.
    size_t FilesInDir() const { return size_t(std::distance(std::filesystem::directory_iterator(dir.Path()), {})); }

    KoTempDir dir;
    KoLogCapture log;
};

TEST_F(ExportHostile, NaNValuesAreRefusedWithTheReasonAndTheOldFileStays)
{
    const struct {
        int value;
        const char* reason;
    } cases[] = {
        {kParFrequency, "partial 1, point 2: frequency nan is not a finite number"},
        {kParAmplitude, "partial 1, point 2: amplitude nan is not a finite number"},
        {kParPhase, "partial 1, point 2: phase nan is not a finite number"},
        {kParTime, "partial 1, point 2: time nan is not a finite number"},
        {kParNoise, "partial 1, point 2: noise inf is not a finite number"},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Ko_Par>> partials;
        partials.push_back(KoMakeRamp(5, 5, 0.0f, 0.01f, 100));
        partials.push_back(KoMakeRamp(5, 5, 0.0f, 0.01f, 200));
        // partials.back() is partial 1 and Row(2) is its point 2, which is what the expected
        // reasons name.
        partials.back()->Row(2)[c.value] = c.value == kParNoise ? INFINITY : NAN;
        auto set = KoMakeSet(std::move(partials));
        for (const Writer& w : kWriters) {
            const std::string path = Previous("out");
            log.Clear();
            // Each writer is tried against a fresh target, and the log is cleared so that only
            // this attempt's lines are searched.
            EXPECT_FALSE(KoExportPartialFile(path, *set, w.format, {}));
            EXPECT_TRUE(log.Contains(std::string(w.name) + ": refused: " + c.reason)) << log.Joined();
            EXPECT_EQ(KoReadFileText(path), "previous");
            EXPECT_EQ(FilesInDir(), 1u);
        }
    }
}

TEST_F(ExportHostile, AnEmptySetACancelAndABadFrameRateKeepTheOldFile)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakeRamp(4, 300, 0.0f, 0.01f, 100));
    const auto set = KoMakeSet(std::move(partials));
    Ko_ParSet empty(0, true);
    // The set holds one element, but with no points it leaves nothing to write.
    empty.AppendElem(new Ko_Par(4, 0));  // a partial without points is no partial to write
    for (const Writer& w : kWriters) {
        const std::string path = Previous("out");
        log.Clear();
        EXPECT_FALSE(KoExportPartialFile(path, empty, w.format, {}));
        EXPECT_TRUE(log.Contains(std::string(w.name) + ": no partials to write")) << log.Joined();

        {
            // The capture lives only in this block, so the exports after it run uncancelled, and
            // the last one must succeed.
            KoProgressCapture progress;
            progress.cancelled = true;
            EXPECT_FALSE(KoExportPartialFile(path, *set, w.format, {}));
        }
        // Zero, negative, NaN and over-limit rates must all fail. Only the message for 20000 is
        // checked, against the 0 to 10000 range it names.
        for (const double rate : {0.0, -5.0, double(NAN), 20000.0}) {
            KoExportOptions options;
            options.frameRate = rate;
            EXPECT_FALSE(KoExportPartialFile(path, *set, w.format, options));
        }
        EXPECT_TRUE(log.Contains(std::string(w.name) + ": frame rate 20000 is outside 0 to 10000 frames per second"));
        EXPECT_EQ(KoReadFileText(path), "previous");
        EXPECT_EQ(FilesInDir(), 1u);
        // Without a cancel the same export goes through.
        EXPECT_TRUE(KoExportPartialFile(path, *set, w.format, {})) << log.Joined();
    }
}

TEST_F(ExportHostile, AFolderThatCannotBeWrittenFailsWithTheReason)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakeRamp(4, 30, 0.0f, 0.01f, 100));
    const auto set = KoMakeSet(std::move(partials));
    // A target whose folder is a regular file fails for root too.
    const std::string notAFolder = Previous("plain");
    for (const Writer& w : kWriters) {
        log.Clear();
        EXPECT_FALSE(KoExportPartialFile(notAFolder + "/out", *set, w.format, {}));
        EXPECT_TRUE(log.Contains("Not a directory")) << log.Joined();
    }
    EXPECT_EQ(KoReadFileText(notAFolder), "previous");
    // Permission bits cannot stop root from writing, so the locked-folder half would not fail
    // under root.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root; korvo-cli's tests cover a failed write for root";
    const std::filesystem::path folder = dir.Path() / "locked";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "out").string();
    std::ofstream(path) << "previous";
    // 0555 removes write permission on the folder, after the seeded file was written, so the
    // writer cannot create or replace anything in it.
    chmod(folder.c_str(), 0555);
    for (const Writer& w : kWriters) {
        log.Clear();
        EXPECT_FALSE(KoExportPartialFile(path, *set, w.format, {}));
        EXPECT_TRUE(log.Contains("Permission denied")) << log.Joined();
        EXPECT_EQ(KoReadFileText(path), "previous");
    }
    // Restores write permission so that the temporary folder can be removed.
    chmod(folder.c_str(), 0755);
}

// Tens of thousands of short partials, a few sounding at any time, with
// frequencies that tell them apart.
TEST_F(ExportHostile, FortyThousandPartialsRoundTripInAFewTracks)
{
    constexpr int kCount = 40000;
    Ko_ParSet set(kCount, true);
    for (int i = 0; i < kCount; ++i) {
        auto partial = std::make_unique<Ko_Par>(4, 3);
        // Starts are 4 ms apart, and each partial spans 40 ms over three points, so about ten
        // overlap at any time. The last partial ends at 0.004·39999 + 0.04 = 160.036 s.
        const float start = 0.004f * float(i);
        for (int k = 0; k < 3; ++k) {
            // Frequencies repeat every 1000 partials, so partials that overlap always differ in
            // frequency.
            const float point[4] = {start + 0.02f * float(k), 100.0f + float(i % 1000), 0.1f, 0};
            partial->AppendElem(point, 4);
        }
        partial->UpdateStats();
        set.AppendElem(partial.release());
    }
    // Called once, after every partial has been appended.
    set.UpdateTimeSet();
    for (const Writer& w : kWriters) {
        const std::string path = dir.File("many");
        ASSERT_TRUE(KoExportPartialFile(path, set, w.format, {})) << w.name;
        Ko_ParSet read(0, true);
        KoNameValueTable table;
        if (w.format == KoExportFormat::kSDIF1TRC)
            ASSERT_TRUE(Read1TRCFile(path.c_str(), read, table));
        else if (w.format == KoExportFormat::kATS)
            ASSERT_EQ(ReadATSFile(path.c_str(), read), 1);
        else
            ASSERT_TRUE(ReadOMTextFormat(path.c_str(), read));
        // Each format must bring back every one of the 40000 partials.
        EXPECT_EQ(read.PartialCount(), kCount) << w.name;
    }
    // Every 2 frames 5 partials start; each holds its track for 6 frames (4
    // sounding, 2 silent), or 7 when it starts on a frame: 15.5 at once on
    // average, 16 at most.
    EXPECT_TRUE(log.Contains("WriteATSFile: 40000 partials in 16 tracks, 16005 frames at 100 frames per second"))
        << log.Joined();
}

}
