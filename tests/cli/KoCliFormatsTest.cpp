/*
 * Runs korvo-cli's info, convert and export subcommands and checks their exit status, their exact
 * output and the files they leave. Failures exit with 1 and print a message that names the file by
 * its base name. Usage errors exit with 2 and print the usage line, and -q silences only the log
 * on stderr. Converted and exported files are read back with Read1TRCFile and ReadTextFrameFormat,
 * and a failed convert must leave an existing target unchanged. Most tests start from the
 * fixture's three-partial Document saved at 48000 Hz.
 */
#include "KoCliRunner.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using CliFormats = KoCliTest;

TEST_F(CliFormats, InfoPrintsTheStatisticsAndTheTable)
{
    const CliRun run = Run("info " + Q(Document("doc.sdif")));
    EXPECT_EQ(run.status, 0) << run.err;
    // 3 partials of 80 points make 240 points. Each partial spans 79 steps of 10 ms, or 0.79 s, so
    // all three fall between 0.5 and 1 second. The last line prints the document's name-value
    // table.
    EXPECT_EQ(run.out, "Total partials: 3    Total points 240\n"
                       "Elements per point 5\n"
                       "Storage is 0.004848 MB\n"
                       "Minimum length partial: 80 pts.\n"
                       "Maximum length partial: 80 pts.\n"
                       "0 partials less than 0.500000 seconds\n"
                       "3 partials between 0.500000 and 1.000000 seconds\n"
                       "0 partials greater then 1.000000 seconds\n"
                       "Maximum noise value is 0.000000\n"
                       "analysis-srate  48000\n");
    // The log goes to stderr; -q silences it.
    EXPECT_NE(run.err.find("Frame type is RBEP streamId is 0"), std::string::npos) << run.err;
    // Reuses the doc.sdif that Document wrote for the first run, so this run must stay after it.
    const CliRun quiet = Run("info -q " + Q(dir.File("doc.sdif")));
    EXPECT_EQ(quiet.status, 0);
    // The statistics go to stdout either way; -q changes only stderr.
    EXPECT_EQ(quiet.out, run.out);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(CliFormats, FailuresSayWhatTheErrorBoxWould)
{
    const std::string bad = dir.File("x.bin");
    std::ofstream(bad) << "no partials in here";
    // The error names the file by its base name and lists the formats info can read.
    const CliRun invalid = Run("info -q " + Q(bad));
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, "korvo-cli: The format of \"x.bin\" appears to be invalid.\n"
                           "It must be in SDIF, SNDAN MQ, or ATS format.\n");
    const CliRun missing = Run("convert -q " + Q(dir.File("gone.ats")) + " -o " + Q(dir.File("out.sdif")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "korvo-cli: Error opening analysis file \"gone.ats\".\n");
}

// Covers a missing file, an extra file, an unknown option, convert without -o, and export with -o
// but no value.
TEST_F(CliFormats, UsageErrorsExitWithTwo)
{
    const std::string doc = Document("doc.sdif");
    const struct {
        std::string arguments;
        const char* usage;
    } cases[] = {
        {"info", "usage: korvo-cli info FILE"},
        {"info " + Q(doc) + " " + Q(doc), "usage: korvo-cli info FILE"},
        {"info --bogus 1 " + Q(doc), "usage: korvo-cli info FILE"},
        {"convert " + Q(doc), "usage: korvo-cli convert FILE -o OUT.sdif"},
        {"export " + Q(doc) + " -o", "usage: korvo-cli export FILE -o OUT.{txt,sdif,ats,om}"},
    };
    for (const auto& c : cases) {
        const CliRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // Only a prefix of each usage line is matched, so the text after it may vary.
        EXPECT_NE(run.err.find(c.usage), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

TEST_F(CliFormats, ConvertSavesANativeDocument)
{
    const std::string om = dir.File("in.om");
    // Two frames, at 0.5 and 0.6 s, each listing two partials; the second frame's 881 becomes the
    // second point of partial 1.
    std::ofstream(om) << "omTr\n0.5 440 0.1 0 3 880 0.05 0 7\n0.6 441 0.2 0 3 881 0.06 0 7\n";
    const std::string out = dir.File("out.sdif");
    const CliRun run = Run("convert -q " + Q(om) + " -o " + Q(out));
    ASSERT_EQ(run.status, 0) << run.err;
    Ko_ParSet set(0, true);
    KoNameValueTable table;
    ASSERT_TRUE(Read1TRCFile(out.c_str(), set, table));
    ASSERT_EQ(set.PartialCount(), 2);
    EXPECT_EQ(set.Partial(1)->Row(1)[kParFrequency], 881.0f);
    // The om text carries no rate, yet the saved table holds 44100, which convert supplies when
    // the source has none.
    EXPECT_EQ(KoNameValueText(table.at("analysis-srate")), "44100");

    // The table's rate travels along.
    const std::string again = dir.File("again.sdif");
    // A source that has a rate keeps it, here Document's 48000.
    ASSERT_EQ(Run("convert -q " + Q(Document("doc.sdif")) + " -o " + Q(again)).status, 0);
    KoNameValueTable copied;
    Ko_ParSet copy(0, true);
    ASSERT_TRUE(Read1TRCFile(again.c_str(), copy, copied));
    EXPECT_EQ(KoNameValueText(copied.at("analysis-srate")), "48000");
}

TEST_F(CliFormats, AFailedConvertLeavesTheTargetAlone)
{
    const std::string empty = dir.File("empty.txt");
    // The file holds only the header, so the input parses to no partials.
    std::ofstream(empty) << "omTr\n";
    const std::string out = dir.File("out.sdif");
    std::ofstream(out) << "previous";
    const CliRun run = Run("convert -q " + Q(empty) + " -o " + Q(out));
    EXPECT_EQ(run.status, 1);
    // The message names both the target and the empty source, each by base name.
    EXPECT_EQ(run.err, "korvo-cli: Error saving \"out.sdif\".\n\"empty.txt\" holds no partials.\n");
    EXPECT_EQ(KoReadFileText(out), "previous");

    const CliRun nowhere = Run("convert -q " + Q(Document("doc.sdif")) + " -o " + Q(dir.File("no/dir/out.sdif")));
    EXPECT_EQ(nowhere.status, 1);
    // A missing directory yields only the first line, with no reason after it.
    EXPECT_EQ(nowhere.err, "korvo-cli: Error saving \"out.sdif\".\n");
}

TEST_F(CliFormats, ExportWritesTheTextFrameFormat)
{
    const std::string out = dir.File("out.txt");
    const CliRun run = Run("export " + Q(Document("doc.sdif")) + " -o " + Q(out));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = KoReadFileText(out);
    // rfind from position 0 is a starts-with test. The first frame, at time 0, holds one point:
    // partial 0 at 220 Hz with amplitude 0.1, because the other partials start at 0.2 and 0.4 s.
    EXPECT_EQ(text.rfind("par-text-frame-format\npoint-type index frequency amplitude\npartials-count 3\n"
                         "frame-count 118\nframe-data\n0.000000 1 0 220.000000 0.100000\n", 0), 0u) << text.substr(0, 200);
    Ko_ParSet set(0, true);
    ASSERT_TRUE(ReadTextFrameFormat(out.c_str(), set));
    EXPECT_EQ(set.PartialCount(), 3);

    // A write into a missing directory reports the output by its base name only.
    EXPECT_EQ(Run("export -q " + Q(Document("doc.sdif")) + " -o " + Q(dir.File("no/dir/out.txt"))).err,
              "korvo-cli: Error exporting \"out.txt\".\n");
}

}
