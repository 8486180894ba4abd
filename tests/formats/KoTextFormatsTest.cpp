/*
 * Tests the text frame format writer and reader, and the OM text and coll text readers. A fixture
 * writes input files into a temporary directory and captures the log. The checks cover exact
 * output lines, a write-then-read round trip, cancelled and failed writes, columns named in any
 * order, and a table of malformed inputs, each with the log message expected for it.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoOMText.h"
#include "formats/KoTextFrameFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Each test gets its own temporary directory and log capture, and both live for the whole test.
class TextFormats : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, with no newline translation. Writing again under the same
    // name replaces the file, and the case loop below relies on this when it reuses case.txt.
    std::string WriteText(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Returns the lines without their newlines. A file that cannot be opened gives an empty
    // vector.
    std::vector<std::string> Lines(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    KoTempDir dir;
    KoLogCapture log;
};

// Partial 0 runs from 0.5 to 1.5 s and partial 1 from 0.5 to 1.0 s. Frames at 0.01 s steps from
// 0.5 give 100 frames, and the last one is at 0.5 + 99 × 0.01 = 1.49 s.
TEST_F(TextFormats, ExportSamplesEveryTenMillisecondsInFrequencyOrder)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakePartial(3, {{0.5f, 440, 0.2f}, {1.5f, 440, 0.2f}}));
    partials.push_back(KoMakePartial(3, {{0.5f, 220, 0.1f}, {1.0f, 220, 0.3f}}));
    auto set = KoMakeSet(std::move(partials));
    const std::string path = dir.File("out.txt");
    ASSERT_TRUE(WriteTextFrameFormat(path.c_str(), *set));
    const auto lines = Lines(path);
    // Five header lines plus 100 frame lines.
    ASSERT_EQ(lines.size(), 105u);
    EXPECT_EQ(lines[0], "par-text-frame-format");
    EXPECT_EQ(lines[1], "point-type index frequency amplitude");
    EXPECT_EQ(lines[2], "partials-count 2");
    EXPECT_EQ(lines[3], "frame-count 100");
    EXPECT_EQ(lines[4], "frame-data");
    // Each frame is its time, a point count, then index, frequency and amplitude for each point.
    // The 220 Hz partial (index 1) comes before the 440 Hz one.
    EXPECT_EQ(lines[5], "0.500000 2 1 220.000000 0.100000 0 440.000000 0.200000");
    // Frame 25, at 0.75 s, is halfway along partial 1, whose amplitude goes from 0.1 to 0.3, so
    // the expected value is 0.2.
    EXPECT_EQ(lines[30], "0.750000 2 1 220.000000 0.200000 0 440.000000 0.200000");
    // At 1.49 s partial 1 has already ended at 1.0 s, so only partial 0 is left.
    EXPECT_EQ(lines[104].substr(0, 13), "1.490000 1 0 ");
}

TEST_F(TextFormats, ExportThenImportGivesOneThreeValuePartialPerPartial)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakeRamp(5, 50, 0.0f, 0.0173f, 500));
    partials.push_back(KoMakeRamp(4, 20, 0.3f, 0.021f, 100));
    auto set = KoMakeSet(std::move(partials));
    const std::string path = dir.File("out.txt");
    ASSERT_TRUE(WriteTextFrameFormat(path.c_str(), *set));
    // Each partial read back must have three values per point, spaced 0.01 s apart. Its values
    // must match the original interpolated at the same times.
    Ko_ParSet read(0, true);
    ASSERT_TRUE(ReadTextFrameFormat(path.c_str(), read));
    ASSERT_EQ(read.PartialCount(), 2);
    for (int32_t p = 0; p < 2; ++p) {
        const Ko_Par& original = *set->Partial(p);
        const Ko_Par& copy = *read.Partial(p);
        EXPECT_EQ(copy.dataTypeCount, 3);
        ASSERT_GT(copy.PointCount(), 10);
        for (int32_t k = 0; k < copy.PointCount(); ++k) {
            const float* point = copy.Row(k);
            if (k > 0) {
                EXPECT_NEAR(point[kParTime] - copy.Row(k - 1)[kParTime], 0.01, 1e-5);
            }
            // InterpAllValues fills this buffer, and only the frequency and amplitude in it are
            // compared.
            float expected[5];
            ASSERT_TRUE(original.InterpAllValues(point[kParTime], expected));
            EXPECT_NEAR(point[kParFrequency], expected[kParFrequency], 1e-3);
            EXPECT_NEAR(point[kParAmplitude], expected[kParAmplitude], 1e-6);
        }
    }
}

// With the progress reporting cancelled, the write fails. The old contents stay and no other file
// is left in the directory. A path inside a missing folder also fails and is logged.
TEST_F(TextFormats, ACancelledExportLeavesThePreviousFile)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(KoMakeRamp(3, 500, 0.0f, 0.01f, 500));
    auto set = KoMakeSet(std::move(partials));
    const std::string path = WriteText("out.txt", "previous");
    KoProgressCapture progress;
    progress.cancelled = true;
    EXPECT_FALSE(WriteTextFrameFormat(path.c_str(), *set));
    EXPECT_EQ(Lines(path), std::vector<std::string>{"previous"});
    // Only out.txt is in the directory, so the cancelled write left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_FALSE(WriteTextFrameFormat(dir.File("no/such/folder/out.txt").c_str(), *set));
    EXPECT_TRUE(log.Contains("WriteTextFrameFormat: failed to open file"));
}

// The first line the text frame reader requires.
const char* const kHeader = "par-text-frame-format\n";

// Here the point-type line lists amplitude before frequency and adds label and phase columns.
// Indices 4 and 9 become partials 0 and 1, and only time, frequency and amplitude are kept for
// each point.
TEST_F(TextFormats, PointTypesNameTheColumnsInAnyOrder)
{
    const std::string path = WriteText("in.txt", std::string(kHeader)
        + "point-type index amplitude label frequency phase\npartials-count 2\nframe-count 2\nframe-data\n"
          "0.0 2 4 0.5 x 440 1.0 9 0.25 y 880 2.0\n0.01 1 4 0.6 zz 441 1.1\n");
    Ko_ParSet set(0, true);
    ASSERT_TRUE(ReadTextFrameFormat(path.c_str(), set));
    ASSERT_EQ(set.PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*set.Partial(0)),
              (std::vector<std::vector<float>>{{0.0f, 440, 0.5f}, {0.01f, 441, 0.6f}}));
    EXPECT_EQ(KoPointsOf(*set.Partial(1)), (std::vector<std::vector<float>>{{0.0f, 880, 0.25f}}));
    EXPECT_TRUE(log.Contains("REQUEST TO IMPORT " + path));
    // Five column names follow point-type.
    EXPECT_TRUE(log.Contains("typesVec size 5"));
    EXPECT_TRUE(log.Contains("type: label"));
    EXPECT_TRUE(log.Contains("type: -2"));
}

// One input for the reader: its text, whether the read should succeed, the log text expected for
// it, and the number of partials left afterwards.
struct TextCase {
    const char* name;
    std::string text;
    bool accepted;
    const char* logLine;  // expected in the log, or null
    // The count holds even for a failed read. For example, "frame without a count" fails but keeps
    // the partial from its first frame.
    int partials;
};

TEST_F(TextFormats, TextFrameFilesAreCheckedLineByLine)
{
    const std::string spec = "point-type index frequency amplitude\nframe-data\n";
    // Frames out of time order are still accepted but logged. An index of 2147483648 is one past
    // the largest int32 and is refused. A point count of 4294967295 fails only later, when the
    // points run out.
    const TextCase cases[] = {
        {"other format", "omTr 0.1 440 0.1 0 1\n", false, "does not appear to be korvo-text-frame-format", 0},
        {"no amplitude", std::string(kHeader) + "point-type index frequency\nframe-data\n", false,
         "Point spec must have index, freq and amplitude", 0},
        {"no point type", std::string(kHeader) + "frame-data\n0 1 0 1 1\n", false,
         "Point spec must have index, freq and amplitude", 0},
        {"empty", "", false, "does not appear to be korvo-text-frame-format", 0},
        {"no frame data", std::string(kHeader) + "point-type index frequency amplitude\n", false, "fgets error", 0},
        {"frame count without a number", std::string(kHeader) + "frame-count\n" + spec, false,
         "frame count parse error", 0},
        {"out of order frames", std::string(kHeader) + spec + "0.0 1 0 100 0.1\n0.1 1 0 101 0.1\n0.05 1 0 102 0.1\n",
         true, "frame time is less than previous time, out of order frames!", 1},
        {"frame without a count", std::string(kHeader) + spec + "0.0 1 0 100 0.1\n0.1 x\n", false,
         "frame time/count fscanf error", 1},
        {"point cut short", std::string(kHeader) + spec + "0.0 2 0 100 0.1 1 200\n", false,
         "point index/freq/amp fscanf error", 1},
        {"negative time", std::string(kHeader) + spec + "-1.0 1 0 100 0.1\n", false, "breakpoint time", 0},
        {"nan time", std::string(kHeader) + spec + "nan 1 0 100 0.1\n", false, "breakpoint time", 0},
        {"time beyond a day", std::string(kHeader) + spec + "86400.5 1 0 100 0.1\n", false, "breakpoint time", 0},
        {"negative index", std::string(kHeader) + spec + "0 1 -3 100 0.1\n", false, "invalid partial index", 0},
        {"index of 2^31", std::string(kHeader) + spec + "0 1 2147483648 100 0.1\n", false,
         "invalid partial index", 0},
        {"huge point count", std::string(kHeader) + spec + "0 4294967295 0 100 0.1\n", false,
         "point index/freq/amp fscanf error", 1},
        {"empty data", std::string(kHeader) + spec, true, nullptr, 0},
    };
    // The log is cleared for each case, so a message left by an earlier case cannot satisfy the
    // check.
    for (const auto& c : cases) {
        log.Clear();
        Ko_ParSet set(0, true);
        const std::string path = WriteText("case.txt", c.text);
        EXPECT_EQ(ReadTextFrameFormat(path.c_str(), set), c.accepted) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name << "\n" << log.Joined();
        }
        EXPECT_EQ(set.PartialCount(), c.partials) << c.name;
    }
}

TEST_F(TextFormats, OMTextGroupsFourTokensPerBreakpoint)
{
    // Each line is a time followed by groups of four tokens; the last token of each group is the
    // partial index. Blank lines are skipped. On the second line the overlong number is expected
    // to be passed over, so that 881 0.06 0 7 still forms the next group.
    const std::string path = WriteText("om.txt", "omTr\n0.5 440 0.1 0 3 880 0.05 0 7\n\n"
                                                 "0.6 441 0.2 0 3 1234567890123456789012345678901234567890 "
                                                 "881 0.06 0 7\n0.7 999 0.3 0 3");
    Ko_ParSet set(0, true);
    ASSERT_TRUE(ReadOMTextFormat(path.c_str(), set));
    ASSERT_EQ(set.PartialCount(), 2);
    // The last line's index is not followed by white space: not taken.
    EXPECT_EQ(KoPointsOf(*set.Partial(0)),
              (std::vector<std::vector<float>>{{0.5f, 440, 0.1f}, {0.6f, 441, 0.2f}}));
    EXPECT_EQ(KoPointsOf(*set.Partial(1)),
              (std::vector<std::vector<float>>{{0.5f, 880, 0.05f}, {0.6f, 881, 0.06f}}));
    EXPECT_TRUE(log.Contains("ReadOMTextFormat: " + path));

    // Failure cases: a header cut short ("omT"), a missing file, and a negative partial index.
    Ko_ParSet other(0, true);
    EXPECT_FALSE(ReadOMTextFormat(WriteText("no.txt", "omT").c_str(), other));
    EXPECT_TRUE(log.Contains("Does not appear to be OM Text format"));
    EXPECT_FALSE(ReadOMTextFormat(dir.File("missing").c_str(), other));
    EXPECT_TRUE(log.Contains("ReadOMTextFormat: failed to open file"));
    EXPECT_FALSE(ReadOMTextFormat(WriteText("neg.txt", "omTr\n0.5 440 0.1 0 -2\n").c_str(), other));
    EXPECT_TRUE(log.Contains("invalid partial index -2"));
}

// With cancellation set, the read returns false even though the file is well formed.
TEST_F(TextFormats, OMTextStopsWhenCancelled)
{
    const std::string path = WriteText("om.txt", "omTr\n0.5 440 0.1 0 3\n0.6 441 0.1 0 3\n");
    KoProgressCapture progress;
    progress.cancelled = true;
    Ko_ParSet set(0, true);
    EXPECT_FALSE(ReadOMTextFormat(path.c_str(), set));
}

TEST_F(TextFormats, CollTextFeedsPartialKFromThePairKOfEachEntry)
{
    // Each entry is its number, a comma, then frequency-amplitude pairs, and pair k goes to
    // partial k. In the second entry, "abc" is expected to be skipped so that 441 pairs with 0.1,
    // which places that entry at 0.02 s.
    const std::string path = WriteText("coll.txt", "0, 440 0.1 880 0.05;\n1, 441 abc 0.1;\n");
    Ko_ParSet set(0, true);
    ASSERT_TRUE(ReadCollTextFormat(path.c_str(), set));
    ASSERT_EQ(set.PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*set.Partial(0)),
              (std::vector<std::vector<float>>{{0.0f, 440, 0.1f}, {0.02f, 441, 0.1f}}));
    EXPECT_EQ(KoPointsOf(*set.Partial(1)), (std::vector<std::vector<float>>{{0.0f, 880, 0.05f}}));
    EXPECT_TRUE(log.Contains("Frame time 0.020000"));

    const struct {
        const char* text;
        bool accepted;
    } starts[] = {{"1, 440 0.1;", false}, {" whatever", true}, {"0", true}, {"", false}, {"-5, 440 0.1;", false}};
    for (const auto& start : starts) {
        Ko_ParSet other(0, true);
        EXPECT_EQ(ReadCollTextFormat(WriteText("start.txt", start.text).c_str(), other), start.accepted)
            << start.text;
    }
    EXPECT_TRUE(log.Contains("Does not appear to be coll format"));
}

}
