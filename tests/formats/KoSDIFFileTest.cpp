/*
 * Tests the native SDIF writer Write1TRCFile and the reader Read1TRCFile. The writer's output is
 * checked both by reading it back and by inspecting its frames with KoDumpSDIF: RBEP frames of six
 * columns, with one float time offset per row, follow a leading 1NVT table frame. The reader is
 * fed hand-built files to check stream choice, column rules, offsets and drop flags, rejected
 * matrices, 64-bit data, spectra, the name-value table, damaged frames, progress and cancelling.
 * The SDIFFile fixture's Save writes doc.sdif, Read reads a path into a new set, and ReadBytes
 * writes bytes to in.sdif and reads them into the fixture's table.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "base/KoClock.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>

namespace {

class SDIFFile : public ::testing::Test {
protected:
    // Always writes doc.sdif, replacing an earlier save; the default table carries an analysis
    // rate of 48000.
    std::string Save(const Ko_ParSet& set, const KoNameValueTable& table = {{"analysis-srate", 48000.0}})
    {
        const std::string path = dir.File("doc.sdif");
        EXPECT_TRUE(Write1TRCFile(path.c_str(), set, table));
        return path;
    }

    // When ok is given the caller judges the result; otherwise a failed read fails the test here.
    // Without a table, the table read goes into a local that is discarded.
    std::unique_ptr<Ko_ParSet> Read(const std::string& path, KoNameValueTable* table = nullptr, bool* ok = nullptr)
    {
        auto set = std::make_unique<Ko_ParSet>(0, true);
        KoNameValueTable local;
        const bool result = Read1TRCFile(path.c_str(), *set, table ? *table : local);
        if (ok)
            *ok = result;
        else
            EXPECT_TRUE(result);
        return set;
    }

    // The read table lands in the fixture's table member, so tests can inspect it afterwards.
    std::unique_ptr<Ko_ParSet> ReadBytes(const KoBytes& bytes, bool expected = true)
    {
        const std::string path = dir.File("in.sdif");
        KoWriteFileBytes(path, bytes.Data());
        bool ok = false;
        auto set = Read(path, &table, &ok);
        EXPECT_EQ(ok, expected);
        return set;
    }

    KoTempDir dir;
    KoNameValueTable table;
};

TEST_F(SDIFFile, SaveThenReadGivesTheSamePartialsInOrder)
{
    // The same four partials are saved at each width, including a one-point partial and a
    // 300-point one.
    for (const int width : {3, 4, 5}) {
        std::vector<std::unique_ptr<Ko_Par>> partials;
        partials.push_back(KoMakeRamp(width, 40, 0.0f, 0.0113f, 440));
        partials.push_back(KoMakeRamp(width, 7, 0.31f, 0.05f, 220));
        partials.push_back(KoMakeRamp(width, 1, 0.2f, 0.01f, 1000));
        partials.push_back(KoMakeRamp(width, 300, 0.1f, 0.0029f, 3000));
        const auto set = KoMakeSet(std::move(partials));
        const std::string path = Save(*set);
        KoNameValueTable readTable;
        const auto read = Read(path, &readTable);
        ASSERT_EQ(read->PartialCount(), set->PartialCount()) << width;
        for (int32_t i = 0; i < set->PartialCount(); ++i) {
            // The file always has 6 columns: phase and noise come back as 0
            // only when the width keeps them out.
            const int32_t readWidth = read->Partial(i)->dataTypeCount;
            // Every partial read back has 5 values per point, whatever width it was saved with.
            EXPECT_EQ(readWidth, 5);
            const auto expected = KoPointsOf(*set->Partial(i));
            const auto got = KoPointsOf(*read->Partial(i));
            ASSERT_EQ(got.size(), expected.size()) << width << " partial " << i;
            for (size_t k = 0; k < got.size(); ++k) {
                for (int v = 0; v < width; ++v)
                    EXPECT_EQ(got[k][size_t(v)], expected[k][size_t(v)]) << width << " " << i << " " << k << " " << v;
                // Values beyond the saved width come back as exactly 0.
                for (int v = width; v < 5; ++v)
                    EXPECT_EQ(got[k][size_t(v)], 0.0f);
            }
        }
        // 48000.0 is stored as the text "48000".
        EXPECT_EQ(KoNameValueText(readTable.at("analysis-srate")), "48000");
    }
}

TEST_F(SDIFFile, FramesStartAtTheirEarliestBreakpointAndCarryOffsets)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakePartial(3, {{2.0f, 100, 0.1f}, {2.01f, 101, 0.1f}}));
    partials.push_back(KoMakePartial(3, {{2.005f, 200, 0.1f}, {2.015f, 201, 0.1f}}));
    const auto set = KoMakeSet(std::move(partials));
    // Saving two partials whose points interleave at 2.0, 2.005, 2.01 and 2.015.
    const auto frames = KoDumpSDIF(Save(*set));
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, "1NVT");
    // The table frame is stamped at negative infinity, ahead of every breakpoint.
    EXPECT_TRUE(std::isinf(frames[0].time) && frames[0].time < 0);
    EXPECT_EQ(frames[1].type, "RBEP");
    EXPECT_EQ(frames[1].time, double(2.0f));
    EXPECT_EQ(frames[1].columns, 6);
    ASSERT_EQ(frames[1].rows, 2);
    // Row r's column c is values[r * 6 + c]: column 0 holds the partial index and column 5 the
    // offset from the frame time.
    EXPECT_EQ(frames[1].values[0], 0.0f);  // partial 0
    EXPECT_EQ(frames[1].values[5], 0.0f);  // at the frame time
    EXPECT_EQ(frames[1].values[6], 1.0f);  // partial 1
    // The offset is computed in float, so it equals 2.005f - 2.0f exactly.
    EXPECT_EQ(frames[1].values[11], 2.005f - 2.0f);
}

// A frame's rows hold their times as float offsets from the frame's time.
// Far from it, the nearest float offset can miss the time by one step, and for
// some pairs of times no float offset reaches it: those rows start a frame.
TEST_F(SDIFFile, TimesFarFromTheirFrameTimeReadBackExactly)
{
    {
        // No float offset from 0.979934692 s reaches 351.394012 s.
        std::vector<std::unique_ptr<Ko_Par>> partials;
        partials.push_back(KoMakePartial(5, {{0.979934692f, 100, 0.1f, 0, 0}, {400.0f, 100, 0.1f, 0, 0}}));
        partials.push_back(KoMakePartial(5, {{351.394012f, 200, 0.1f, 0, 0}, {351.404012f, 200, 0.1f, 0, 0}}));
        const auto set = KoMakeSet(std::move(partials));
        // Both points of both partials must read back bit for bit.
        EXPECT_EQ(KoPointsOf(*Read(Save(*set))), KoPointsOf(*set));
    }
    {
        // Partials a stretch has spread over minutes, each with an early
        // point: most rows sit far from their frame's time.
        std::mt19937 random(7);
        // Early points fall in 0 to 3 s and late ones in 10 to 600 s, so rows end up minutes away
        // from their frame's time.
        std::uniform_real_distribution<float> early(0, 3), late(10, 600);
        std::vector<std::unique_ptr<Ko_Par>> partials;
        for (int p = 0; p < 400; ++p)
            partials.push_back(KoMakePartial(5, {{early(random), 100, 0.1f, 0, 0}, {late(random), 200, 0.1f, 0, 0}}));
        const auto set = KoMakeSet(std::move(partials));
        const auto read = Read(Save(*set));
        ASSERT_EQ(read->PartialCount(), set->PartialCount());
        for (int32_t p = 0; p < set->PartialCount(); ++p)
            ASSERT_EQ(KoPointsOf(*read->Partial(p)), KoPointsOf(*set->Partial(p))) << "partial " << p;
    }
}

// The frames of a saved set as (time, rows) pairs, without the 1NVT frame.
std::vector<std::pair<double, int32_t>> FrameShape(const std::string& path)
{
    std::vector<std::pair<double, int32_t>> shape;
    for (const auto& frame : KoDumpSDIF(path)) {
        // The 1NVT table frame and any other type are skipped.
        if (frame.type == "RBEP")
            shape.emplace_back(frame.time, frame.rows);
    }
    return shape;
}

TEST_F(SDIFFile, FramesAreCutWhereATimeRepeatsAPartial)
{
    {
        // Two partials at the same times share every frame.
        std::vector<std::unique_ptr<Ko_Par>> partials;
        partials.push_back(KoMakeRamp(4, 30, 0.0f, 0.01f, 100));
        partials.push_back(KoMakeRamp(4, 30, 0.0f, 0.01f, 200));
        const auto shape = FrameShape(Save(*KoMakeSet(std::move(partials))));
        // Identical times for both partials give one frame per breakpoint time, 30 frames of 2
        // rows each.
        ASSERT_EQ(shape.size(), 30u);
        for (const auto& [time, rows] : shape)
            EXPECT_EQ(rows, 2) << time;
    }
    {
        // One partial twice as dense forces a frame at each of its breakpoints.
        std::vector<std::unique_ptr<Ko_Par>> partials;
        partials.push_back(KoMakeRamp(4, 10, 0.0f, 0.02f, 100));
        // Both ramps end at 0.18 s; the 10 times at 0.02 spacing are all among the 19 at 0.01
        // spacing, so 19 frames hold every point.
        partials.push_back(KoMakeRamp(4, 19, 0.0f, 0.01f, 200));
        const auto shape = FrameShape(Save(*KoMakeSet(std::move(partials))));
        EXPECT_EQ(shape.size(), 19u);
        // The cut frames still give each partial all its points.
        const auto read = Read(dir.File("doc.sdif"));
        EXPECT_EQ(read->Partial(0)->PointCount(), 10);
        EXPECT_EQ(read->Partial(1)->PointCount(), 19);
    }
}

TEST_F(SDIFFile, TwoBreakpointsOfOnePartialAtOneTimeNeitherLoopNorGetLost)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    // Partial 0 has three points at 0.5 s.
    partials.push_back(KoMakePartial(3, {{0.5f, 100, 0.1f}, {0.5f, 110, 0.2f}, {0.5f, 120, 0.3f}, {0.6f, 130, 0.1f}}));
    partials.push_back(KoMakePartial(3, {{0.5f, 300, 0.1f}, {0.6f, 310, 0.1f}}));
    const auto set = KoMakeSet(std::move(partials));
    const std::string path = Save(*set);
    const auto shape = FrameShape(path);
    // No frame is written empty.
    for (const auto& [time, rows] : shape)
        EXPECT_GT(rows, 0);
    const auto read = Read(path);
    ASSERT_EQ(read->PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*read->Partial(0)).size(), 4u);
    // Points sharing one time keep their order.
    EXPECT_EQ(read->Partial(0)->Row(1)[kParFrequency], 110.0f);
    EXPECT_EQ(read->Partial(0)->Row(2)[kParFrequency], 120.0f);
    EXPECT_EQ(read->Partial(1)->PointCount(), 2);
}

TEST_F(SDIFFile, RowsAtOneTimeKeepPartialOrder)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    for (int p = 0; p < 12; ++p)
        partials.push_back(KoMakeRamp(3, 3, 0.25f, 0.01f, 100.0f * float(p + 1)));
    const auto frames = KoDumpSDIF(Save(*KoMakeSet(std::move(partials))));
    ASSERT_GE(frames.size(), 2u);
    ASSERT_EQ(frames[1].rows, 12);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(frames[1].values[size_t(r) * 6], float(r));
}

TEST_F(SDIFFile, AnEmptySetSavesAsADocumentThatReadsBackEmpty)
{
    const std::string path = dir.File("doc.sdif");
    // An older file at the same path must be replaced.
    KoWriteFileBytes(path, {'o', 'l', 'd'});
    Ko_ParSet empty(0, true);
    ASSERT_TRUE(Write1TRCFile(path.c_str(), empty, {{"analysis-srate", 22050.0}}));
    // Only the document remains in the directory after the save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
    Ko_ParSet reread(0, true);
    KoNameValueTable table;
    ASSERT_TRUE(Read1TRCFile(path.c_str(), reread, table));
    EXPECT_EQ(reread.PartialCount(), 0);
    ASSERT_EQ(table.count("analysis-srate"), 1u);

    // A file holding the table alone reads as an empty set.
    KoBytes bytes = KoSDIFHeader();
    // A file made of the table frame alone, with no breakpoint frames.
    KoAppendSDIFFrame(bytes, "1NVT", -INFINITY, 0, {{"1NVT", SDIF_UTF8, 20, 1, {}, "analysis-srate\t22050\n"}});
    bytes.Data().resize(bytes.Size());
    const auto set = ReadBytes(bytes);
    EXPECT_EQ(set->PartialCount(), 0);
}

TEST_F(SDIFFile, AFailedWriteLeavesThePreviousFileAndNoTemporary)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    // 50 partials of 400 points give 20,000 rows of six values, far beyond the 64 KiB limit set
    // below.
    for (int p = 0; p < 50; ++p)
        partials.push_back(KoMakeRamp(5, 400, 0.0f, 0.01f, 100.0f + float(p)));
    const auto set = KoMakeSet(std::move(partials));
    const std::string path = dir.File("doc.sdif");
    const std::vector<char> previous(5000, 'x');
    KoWriteFileBytes(path, previous);

    // Files may grow to 64 KiB only: the save runs out of room half-way.
    struct rlimit old;
    // The current limit is kept so it can be restored once the write has run.
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process when the limit is passed; ignoring it makes the write
    // fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    KoLogCapture log;
    const bool saved = Write1TRCFile(path.c_str(), *set, {});
    // Restored right after the write, before the checks below.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.Contains("Error ")) << log.Joined();
    // The old 5000 bytes are untouched and no temporary file is left beside them.
    EXPECT_EQ(KoReadFileBytes(path), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // Without the limit the same save replaces the file.
    EXPECT_TRUE(Write1TRCFile(path.c_str(), *set, {}));
    EXPECT_EQ(Read(path)->PartialCount(), 50);
}

TEST_F(SDIFFile, OnlyTheFirstStreamIsRead)
{
    KoBytes bytes = KoSDIFHeader();
    // Stream 2 appears first, so the stream 1 frames are the ones dropped.
    KoAppendRows(bytes, "1TRC", 0.0, 2, 4, {1, 440, 0.1, 0, 2, 880, 0.05, 0});
    KoAppendRows(bytes, "1TRC", 0.0, 1, 4, {1, 330, 0.1, 0});
    KoAppendRows(bytes, "1TRC", 0.1, 2, 4, {1, 441, 0.1, 0});
    KoAppendRows(bytes, "1TRC", 0.1, 1, 4, {1, 331, 0.1, 0});
    const auto set = ReadBytes(bytes);
    ASSERT_EQ(set->PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*set->Partial(0)),
              (std::vector<std::vector<float>>{{0.0f, 440, 0.1f, 0}, {0.1f, 441, 0.1f, 0}}));
    // Index 2 at 880 Hz has only the one point from the first frame.
    EXPECT_EQ(set->Partial(1)->PointCount(), 1);
}

TEST_F(SDIFFile, TheFirstMatrixFixesTheValuesPerPoint)
{
    KoBytes bytes = KoSDIFHeader();
    // The first matrix has 4 columns, so each point keeps 4 values.
    KoAppendRows(bytes, "1TRC", 0.0, 1, 4, {1, 440, 0.1, 0.3});
    // Of the 6 columns here, 0.9 and 7 fall outside the 4 and are dropped.
    KoAppendRows(bytes, "1TRC", 0.1, 1, 6, {1, 441, 0.2, 0.4, 0.9, 7});
    // A 2-column row gives only index and frequency, so a new partial for index 2 starts.
    KoAppendRows(bytes, "1TRC", 0.2, 1, 2, {2, 500});
    const auto set = ReadBytes(bytes);
    ASSERT_EQ(set->PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*set->Partial(0)),
              (std::vector<std::vector<float>>{{0.0f, 440, 0.1f, 0.3f}, {0.1f, 441, 0.2f, 0.4f}}));
    // A missing amplitude is 1, a missing phase 0.
    EXPECT_EQ(KoPointsOf(*set->Partial(1)), (std::vector<std::vector<float>>{{0.2f, 500, 1.0f, 0.0f}}));
}

TEST_F(SDIFFile, OffsetAndDropColumnsDependOnTheFrameType)
{
    KoLogCapture log;
    KoBytes bytes = KoSDIFHeader();
    // 1TRC: offset in column 6, drop flag in column 7.
    KoAppendRows(bytes, "1TRC", 1.0, 1, 8,
                 {0, 100, 0.1, 0, 0, 0, 0.25, 0,  //
                  1, 200, 0.1, 0, 0, 0, -0.5, 0,  //
                  2, 300, 0.1, 0, 0, 0, 0, 1});
    // RBEP: offset in column 5, drop flag in column 6.
    KoAppendRows(bytes, "RBEP", 2.0, 1, 7, {0, 110, 0.1, 0, 0, 0.125, 0, 2, 310, 0.1, 0, 0, 0, 3});
    const auto set = ReadBytes(bytes);
    ASSERT_EQ(set->PartialCount(), 2);
    EXPECT_EQ(set->Partial(0)->Time(0), 1.25f);
    EXPECT_EQ(set->Partial(0)->Time(1), 2.125f);
    EXPECT_EQ(set->Partial(1)->Time(0), 0.5f);
    EXPECT_TRUE(log.Contains("Negative time offset frame time 1.000000, offset -0.500000, freq 200.000000"));
    EXPECT_TRUE(log.Contains("Frame type is 1TRC streamId is 1"));
}

TEST_F(SDIFFile, MatricesThatCannotHoldPartialsAreIgnoredWithAReason)
{
    KoLogCapture log;
    KoBytes bytes = KoSDIFHeader();
    // Rejected for its data type.
    KoAppendSDIFFrame(bytes, "1TRC", 0.0, 1, {{"1TRC", 0x0002, 1, 4, {}, "abcdefgh"}});
    // A 2-row, 1-column matrix holds only the index column.
    KoAppendSDIFFrame(bytes, "1TRC", 0.1, 1, {{"1TRC", SDIF_FLOAT32, 2, 1, {1, 2}, ""}});
    // A frame whose only matrix is not a 1TRC matrix.
    KoAppendSDIFFrame(bytes, "1TRC", 0.2, 1, {{"XXXX", SDIF_FLOAT32, 1, 4, {1, 2, 3, 4}, ""}});
    // Only this final frame yields a partial.
    KoAppendRows(bytes, "1TRC", 0.3, 1, 3, {5, 880, 0.5});
    const auto set = ReadBytes(bytes);
    ASSERT_EQ(set->PartialCount(), 1);
    EXPECT_TRUE(log.Contains("matrix data type 0x2 not allowed in a 1TRC matrix"));
    EXPECT_TRUE(log.Contains("Required column(s) missing"));
    EXPECT_TRUE(log.Contains("1TRC frame (time 0.200000, streamID 1) has no 1TRC matrix!"));
}

TEST_F(SDIFFile, SixtyFourBitMatricesAreNarrowed)
{
    KoBytes bytes = KoSDIFHeader();
    // Stream 3 with one 64-bit row; the values are chosen so that narrowing them to float is
    // exact.
    KoAppendSDIFFrame(bytes, "1HRM", 0.5, 3, {{"1HRM", SDIF_FLOAT64, 1, 4, {1, 440.125, 0.25, 1.5}, ""}});
    const auto set = ReadBytes(bytes);
    ASSERT_EQ(set->PartialCount(), 1);
    EXPECT_EQ(KoPointsOf(*set->Partial(0)), (std::vector<std::vector<float>>{{0.5f, 440.125f, 0.25f, 1.5f}}));
}

TEST_F(SDIFFile, SpectraBecomeOnePartialPerBin)
{
    const double pi = std::acos(-1.0);
    // 5 bins: spacing 44100 / 8 Hz; bin 0 is dropped.
    std::vector<double> first, second;
    // First frame bin i is (i, 0); second frame bin i is (0, i): the same magnitude at a phase a
    // quarter turn later.
    for (int i = 0; i < 5; ++i) {
        first.insert(first.end(), {double(i), 0.0});
        second.insert(second.end(), {0.0, double(i)});  // phase advanced by pi/2
    }
    KoBytes bytes = KoSDIFHeader();
    KoAppendRows(bytes, "1STF", 0.0, 1, 2, first);
    KoAppendRows(bytes, "1STF", 0.01, 1, 2, second);
    // The repeated time adds a third point to each bin partial.
    KoAppendRows(bytes, "1STF", 0.01, 1, 2, second);  // the same time again: no correction
    const auto set = ReadBytes(bytes);
    // Five bins without bin 0 give four partials, so Partial(1) is bin 2.
    ASSERT_EQ(set->PartialCount(), 4);
    const Ko_Par& bin2 = *set->Partial(1);
    ASSERT_EQ(bin2.dataTypeCount, 4);
    ASSERT_EQ(bin2.PointCount(), 3);
    // The magnitude of (2, 0) is 2.
    EXPECT_FLOAT_EQ(bin2.Row(0)[kParAmplitude], 2.0f);
    EXPECT_FLOAT_EQ(bin2.Row(1)[kParPhase], float(pi / 2));
    // The phase advance of pi/2 in 10 ms adds 25 Hz to the earlier point.
    EXPECT_NEAR(bin2.Row(0)[kParFrequency], 2 * 44100.0 / 8 + 25.0, 1e-2);
    // The second point is followed by a point at the same time, so it keeps the bin's centre
    // frequency.
    EXPECT_FLOAT_EQ(bin2.Row(1)[kParFrequency], float(2 * 44100.0 / 8));
    for (int32_t p = 0; p < set->PartialCount(); ++p) {
        for (const auto& point : KoPointsOf(*set->Partial(p)))
            EXPECT_TRUE(std::isfinite(point[kParFrequency]));
    }
}

TEST_F(SDIFFile, TheNameValueTableKeepsEmptyValuesAndFirstKeys)
{
    KoBytes bytes = KoSDIFHeader();
    // The records are: a key, an empty value, an empty key, a repeated key, a record with three
    // fields, and a record after it.
    const std::string text = "analysis-srate\t22050\nempty\t\n\tnokey\nanalysis-srate\t1\nbroken\tx\tz\nafter\t2\n";
    KoAppendSDIFFrame(bytes, "1NVT", -INFINITY, 0, {{"1NVT", SDIF_UTF8, int32_t(text.size()), 1, {}, text}});
    KoAppendSDIFFrame(bytes, "1NVT", -INFINITY, 0, {{"1NVT", SDIF_UTF8, 8, 1, {}, "second\tx"}});
    KoAppendRows(bytes, "RBEP", 0, 0, 6, {0, 100, 0.1, 0, 0, 0});
    ReadBytes(bytes);
    // Only analysis-srate and empty are kept: the empty key is skipped and the repeated key keeps
    // its first value.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(std::get<std::string>(table.at("analysis-srate")), "22050");
    EXPECT_EQ(std::get<std::string>(table.at("empty")), "");
    EXPECT_EQ(table.count("after"), 0u);  // the scan ends at the broken record
    EXPECT_EQ(table.count("second"), 0u);  // only the first 1NVT frame counts
}

TEST_F(SDIFFile, DamageInsideAFrameFailsButACutHeaderKeepsWhatWasRead)
{
    KoBytes good = KoSDIFHeader();
    KoAppendRows(good, "1TRC", 0.0, 1, 4, {1, 440, 0.1, 0});
    KoBytes cutHeader = good;
    // A frame signature and size with nothing after them: the read still succeeds with what came
    // before.
    cutHeader.Raw("1TRC").Big(int32_t(48));
    const auto kept = ReadBytes(cutHeader, true);
    EXPECT_EQ(kept->PartialCount(), 1);

    KoBytes cutData = good;
    KoAppendRows(cutData, "1TRC", 0.1, 1, 4, {1, 441, 0.1, 0});
    // Dropping the last 8 bytes cuts into the second frame's data, so the read fails.
    cutData.Data().resize(cutData.Size() - 8);
    KoLogCapture log;
    ReadBytes(cutData, false);
    EXPECT_TRUE(log.Contains("Error 12 reading frame contents: I/O error: couldn't read"));
}

TEST_F(SDIFFile, ReadingReportsProgressAndStopsWhenCancelled)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakeRamp(4, 2000, 0.0f, 0.01f, 100));
    const std::string path = Save(*KoMakeSet(std::move(partials)));
    {
        KoProgressCapture progress;
        // Every clock call moves time forward by 200, so progress reports are due far more often
        // than with a real clock.
        KoSetClockForTesting([] { static uint64_t t = 0; return t += 200; });
        Read(path);
        // An empty function restores the real clock.
        KoSetClockForTesting({});
        EXPECT_GT(progress.gaugeUpdates, 100);
        // A finished read ends with the gauge at 1000.
        EXPECT_EQ(progress.lastGauge, 1000);
    }
    {
        KoProgressCapture progress;
        progress.cancelled = true;
        bool ok = true;
        // A read cancelled from its start returns false.
        const auto set = Read(path, nullptr, &ok);
        EXPECT_FALSE(ok);
        // The writer ignores a cancel.
        std::vector<std::unique_ptr<Ko_Par>> more;
        more.push_back(KoMakeRamp(4, 20, 0.0f, 0.01f, 100));
        // The writer still succeeds while the progress capture is cancelled.
        EXPECT_TRUE(Write1TRCFile(dir.File("other.sdif").c_str(), *KoMakeSet(std::move(more)), {}));
    }
}

TEST_F(SDIFFile, NumbersInTheTableReadBackExactly)
{
    // A whole number is written without a decimal point.
    EXPECT_EQ(KoNameValueText(44100.0), "44100");
    EXPECT_EQ(KoNameValueText(0.1), "0.1");
    // The text of 1/3 parses back to the identical double.
    EXPECT_EQ(std::strtod(KoNameValueText(1.0 / 3.0).c_str(), nullptr), 1.0 / 3.0);
    // Strings pass through unchanged.
    EXPECT_EQ(KoNameValueText(std::string("text")), "text");
}

}
