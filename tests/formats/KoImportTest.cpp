/*
 * Tests KoImportPartialFile, the front end that tries each reader on a file and fills a
 * KoImportResult with the format that claimed it, the partial set, the name-value table and the
 * analysis rate. The tests cover reader order, the status codes and the error-box texts
 * KoImportErrorText makes from them, cancelling, the statistics and table lines logged after an
 * import, the analysis-rate fallback, and the refusal of sets whose time index cannot fit. The
 * Import fixture gives each test a temporary directory, a log capture that is open for the whole
 * test, and one result reused by every import in it.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoImport.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class Import : public ::testing::Test {
protected:
    // Writes in binary mode, so the text reaches the reader byte for byte with no newline
    // translation.
    std::string WriteText(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Writes raw bytes under the given name in the test's directory and returns the path.
    std::string WriteBytes(const std::string& name, const KoBytes& bytes)
    {
        const std::string path = dir.File(name);
        KoWriteFileBytes(path, bytes.Data());
        return path;
    }

    KoTempDir dir;
    // Capturing starts when the fixture is built, so every import's messages in a test are kept
    // unless a test clears them.
    KoLogCapture log;
    KoImportResult result;
};

// Each file is built so that the reader expected in the table is the one that accepts it when the
// readers are tried in turn.
TEST_F(Import, ReadersAreTriedInTheirOrder)
{
    KoSNDANHeader blank;
    KoSNDANHeader mq;
    KoBytes mqBytes = KoSNDANFile(mq);
    KoBytes blankStart;
    blankStart.CString(" Anon").Append(KoSNDANFile(blank));  // a blank first: coll text comes first
    KoBytes sdif = KoSDIFHeader();
    KoAppendRows(sdif, "1TRC", 0.0, 1, 4, {1, 440, 0.1, 0});
    KoSNDANHeader an;
    an.type = "simple";
    an.nhar = 1;
    an.npts = 1;
    KoBytes anBytes = KoSNDANFile(an);
    anBytes.Big(0.0f).Big(1.0f).Big(0.0f);
    // Each row pairs a written file with the format the import must report for it.
    const struct {
        std::string path;
        KoImportFormat format;
    } cases[] = {
        {WriteBytes("a.ats", KoATSFile(1, 1, {{0, {{0.5, 440}}}}, false)), KoImportFormat::kATS},
        {WriteText("t.txt", "par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n0 1 0 440 0.1\n"),
         KoImportFormat::kTextFrame},
        {WriteText("o.txt", "omTr\n0.5 440 0.1 0 3\n"), KoImportFormat::kOMText},
        {WriteText("c.txt", "0, 440 0.1;\n"), KoImportFormat::kCollText},
        {WriteBytes("s.mq", blankStart), KoImportFormat::kCollText},
        {WriteBytes("h.sdif", sdif), KoImportFormat::kSDIF},
        {WriteBytes("m.mq", mqBytes), KoImportFormat::kSNDAN_MQ},
        {WriteBytes("x.an", anBytes), KoImportFormat::kSNDAN_AN},
    };
    // ASSERT stops at the first refused file and prints the whole log, which shows what each
    // reader said about it.
    for (const auto& c : cases) {
        ASSERT_EQ(KoImportPartialFile(c.path, result), KoImportStatus::kImported) << c.path << "\n" << log.Joined();
        EXPECT_EQ(result.format, c.format) << c.path;
        ASSERT_NE(result.set, nullptr);
    }
}

TEST_F(Import, FailuresGiveTheErrorBoxTexts)
{
    // A path that does not exist fails at opening, before any reader is tried.
    EXPECT_EQ(KoImportPartialFile(dir.File("missing.sdif"), result), KoImportStatus::kCannotOpen);
    // Only the file name goes into the text, e.g. "/a/b/missing.sdif" gives "missing.sdif", and
    // the second line is a single space.
    EXPECT_EQ(KoImportErrorText(KoImportStatus::kCannotOpen, "/a/b/missing.sdif"),
              std::make_pair(std::string("Error opening analysis file \"missing.sdif\"."), std::string(" ")));
    const std::string bad = WriteText("x.bin", "garbage that no reader takes");
    // No reader takes this text, so the status is kInvalidFormat and no set is kept.
    EXPECT_EQ(KoImportPartialFile(bad, result), KoImportStatus::kInvalidFormat);
    EXPECT_EQ(result.set, nullptr);
    EXPECT_EQ(KoImportErrorText(KoImportStatus::kInvalidFormat, bad),
              std::make_pair(std::string("The format of \"x.bin\" appears to be invalid."),
                             std::string("It must be in SDIF, SNDAN MQ, or ATS format.")));
    // Imported and cancelled imports show no error box: both lines come back empty.
    EXPECT_EQ(KoImportErrorText(KoImportStatus::kImported, bad), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(KoImportErrorText(KoImportStatus::kCancelled, bad), std::make_pair(std::string(), std::string()));
}

TEST_F(Import, ACancelledImportKeepsNothing)
{
    const std::string path = WriteText("o.txt", "omTr\n0.5 440 0.1 0 3\n");
    // The progress capture is cancelled before the import starts, so the reader stops at its first
    // progress check.
    KoProgressCapture progress;
    progress.cancelled = true;
    // A cancelled import keeps neither partials nor the table.
    EXPECT_EQ(KoImportPartialFile(path, result), KoImportStatus::kCancelled);
    EXPECT_EQ(result.set, nullptr);
    EXPECT_TRUE(result.table.empty());
}

TEST_F(Import, StatisticsAndTableAreLogged)
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    // Ramps of 11, 7 and 3 points give 21 points in total; their lengths of 0.4, 0.6 and 1.0 s put
    // one partial in each of the three length lines.
    partials.push_back(KoMakeRamp(5, 11, 0.0f, 0.04f, 100));   // 0.4 s
    partials.push_back(KoMakeRamp(5, 7, 0.0f, 0.1f, 200));     // 0.6 s
    partials.push_back(KoMakeRamp(5, 3, 1.0f, 0.5f, 300));     // 1.0 s
    auto set = KoMakeSet(std::move(partials));
    // Noise 0.75 on one point becomes the maximum noise value reported.
    set->Partial(1)->Row(3)[kParNoise] = 0.75f;
    const std::string path = dir.File("doc.sdif");
    ASSERT_TRUE(Write1TRCFile(path.c_str(), *set, {{"analysis-srate", 48000.0}, {"b-key", std::string("text")}}));
    // Cleared so the log holds only what the import writes.
    log.Clear();
    ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported);
    EXPECT_EQ(result.analysisRate, 48000.0);
    const std::vector<std::string> expected = {
        "Total partials: 3    Total points 21",
        "Elements per point 5",
        "Storage is 0.000671 MB",  // (21 x 5 x 4 + 3 x 72 + 68) / 2^20
        "Minimum length partial: 3 pts.",
        "Maximum length partial: 11 pts.",
        "1 partials less than 0.500000 seconds",
        "1 partials between 0.500000 and 1.000000 seconds",
        "1 partials greater then 1.000000 seconds",
        "Maximum noise value is 0.750000",
    };
    EXPECT_EQ(KoImportStatistics(*result.set), expected);
    const std::vector<std::string> table = {"analysis-srate  48000", "b-key  text"};
    EXPECT_EQ(KoImportTableLines(result.table), table);
    const auto& lines = log.Lines();
    // Finds the table's two lines as a consecutive run in the log.
    const auto at = std::search(lines.begin(), lines.end(), table.begin(), table.end());
    ASSERT_NE(at, lines.end()) << log.Joined();
    // at + 2 skips the two table lines, so the statistics must follow the table directly.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), at + 2)) << log.Joined();

    // The set's statistics, spacing and time index are current.
    const Ko_ParSet& read = *result.set;
    // 0.04 s is the smallest step among the three ramps.
    EXPECT_FLOAT_EQ(read.minTimeSpan, 0.04f);
    EXPECT_EQ(read.Partial(2)->startTime, 1.0f);
    // The last ramp starts at 1.0 and takes two 0.5 s steps, so maxTime is 2.0.
    EXPECT_EQ(read.maxTime, 2.0f);
    EXPECT_EQ(read.timeSet.size(), 17u);
}

TEST_F(Import, TheAnalysisRateComesFromTheTable)
{
    // Only a positive number is taken as the rate; zero, text, a negative value and nan fall back
    // to 44100 with a warning.
    const struct {
        const char* value;
        double rate;
        bool warning;
    } cases[] = {{"22050", 22050, false}, {"0", 44100, true}, {"rate", 44100, true}, {"-8000", 44100, true},
                 {"nan", 44100, true}};
    for (const auto& c : cases) {
        KoBytes bytes = KoSDIFHeader();
        const std::string text = std::string("analysis-srate\t") + c.value + "\n";
        // The table text travels in a 1NVT matrix of data type 0x0301, one character per row.
        KoAppendSDIFFrame(bytes, "1NVT", 0, 0, {{"1NVT", 0x0301, int32_t(text.size()), 1, {}, text}});
        // One breakpoint so the file imports and the rate can be checked.
        KoAppendRows(bytes, "RBEP", 0, 0, 6, {0, 100, 0.1, 0, 0, 0});
        // Cleared per case, so the warning check sees only this case's messages.
        log.Clear();
        ASSERT_EQ(KoImportPartialFile(WriteBytes("r.sdif", bytes), result), KoImportStatus::kImported);
        EXPECT_EQ(result.analysisRate, c.rate) << c.value;
        EXPECT_EQ(log.Contains("Warning -- could not read analysis sampling rate!"), c.warning) << c.value;
    }
}

TEST_F(Import, TheFirstPartialStartsTheSmallestSpacing)
{
    // A single-point first partial gives 0, which any positive spacing beats.
    const std::string path = WriteText("o.txt", "omTr\n0.5 440 0.1 0 1 880 0.1 0 2\n0.52 881 0.1 0 2\n0.6 882 0.1 0 2\n");
    ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported);
    // The first partial has a single point at 0.5; the second steps 0.5 to 0.52 to 0.6, so the
    // smallest positive spacing is 0.02.
    EXPECT_NEAR(result.set->minTimeSpan, 0.02f, 1e-6);
}

// Partials spanning the whole day get coarser index slots, so any set the
// edits can make reads back; only a set whose index would not fit even at
// the coarsest slots (thousands of two-point partials a day long) is refused.
TEST_F(Import, PartialsSpanningTooMuchTimeAreRefused)
{
    // Two rows, at 0 and 86400 s, each carrying one point for every partial index from 0 to
    // partials - 1, so every partial spans a full day with two points.
    const auto dayLong = [](int partials) {
        std::string text = "omTr\n0.0";
        for (int p = 0; p < partials; ++p)
            text += " 440 0.1 0 " + std::to_string(p);
        text += "\n86400.0";
        for (int p = 0; p < partials; ++p)
            text += " 440 0.1 0 " + std::to_string(p);
        return text + "\n";
    };
    // 40 day-long partials still import, at fewer index slots per second than the default.
    ASSERT_EQ(KoImportPartialFile(WriteText("long.txt", dayLong(40)), result), KoImportStatus::kImported);
    EXPECT_EQ(result.set->PartialCount(), 40);
    EXPECT_LT(result.set->timeSlotsPerSecond, Ko_ParSet::kTimeSlotsPerSecond);
    // 4000 such partials are refused with kInvalidFormat and a logged reason.
    EXPECT_EQ(KoImportPartialFile(WriteText("longer.txt", dayLong(4000)), result), KoImportStatus::kInvalidFormat);
    EXPECT_TRUE(log.Contains("The partials span too much time")) << log.Joined();
    // One such partial is fine.
    EXPECT_EQ(KoImportPartialFile(WriteText("one.txt", "omTr\n0.0 440 0.1 0 1\n86400 440 0.1 0 1\n"), result),
              KoImportStatus::kImported);
}

}
