/*
 * Drives korvo-cli's export subcommand through KoCliTest::Run and checks each result by reading
 * the written file back with that format's own reader. ReadBack picks the reader from a format
 * name and returns the partial count, or -1 when the read fails. For 1TRC it can also hand back
 * the file's name-value table, which is how the frame-rate, analysis-srate and analysis-hop
 * entries are checked. Most cases export the fixture's three-partial Document, so a correct round
 * trip reads back 3. Every file lives in the fixture's temporary directory, beside the stdout and
 * stderr files that Run writes there.
 */
#include "KoCliRunner.h"
#include "formats/KoATSFile.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Adds to KoCliTest only a reader that turns an exported file back into a partial count.
class CliExport : public KoCliTest {
protected:
    // The partials a file holds, read by the reader of its format.
    int ReadBack(const std::string& path, const std::string& format, KoNameValueTable* table = nullptr)
    {
        Ko_ParSet set(0, true);
        // Stands in when the caller passes no table, so Read1TRCFile always gets a reference; the
        // other readers take no table at all.
        KoNameValueTable ignored;
        bool ok = false;
        // Any name other than 1trc, ats or om falls through to the text frame reader, which is
        // what the cases call text.
        if (format == "1trc")
            ok = Read1TRCFile(path.c_str(), set, table ? *table : ignored);
        else if (format == "ats")
            ok = ReadATSFile(path.c_str(), set) == 1;
        else if (format == "om")
            ok = ReadOMTextFormat(path.c_str(), set);
        else
            ok = ReadTextFrameFormat(path.c_str(), set);
        // -1 keeps a failed read apart from a file that was read but holds no partials.
        return ok ? set.PartialCount() : -1;
    }
};

// Lower- and upper-case extensions pick the format, and --format overrides the extension, as
// out.bin read as 1trc or out.sdif read as text shows.
TEST_F(CliExport, TheFormatFollowsTheExtensionOrFormat)
{
    const std::string doc = Document("doc.sdif");
    const struct {
        const char* output;
        const char* option;
        const char* format;  // read back as
    } cases[] = {
        {"out.txt", "", "text"},       {"out.sdif", "", "1trc"},         {"out.ats", "", "ats"},
        {"out.om", "", "om"},          {"OUT.ATS", "", "ats"},           {"out.bin", "--format 1trc", "1trc"},
        {"out.txt", "--format om", "om"}, {"out.sdif", "--format text", "text"},
    };
    // Each output is removed after its check, so a later case with the same name (out.txt,
    // out.sdif) cannot pass on the earlier case's file.
    for (const auto& c : cases) {
        const std::string out = dir.File(c.output);
        // An empty option leaves a trailing space on the command line, which the shell drops.
        const CliRun run = Run("export -q " + Q(doc) + " -o " + Q(out) + " " + c.option);
        ASSERT_EQ(run.status, 0) << c.output << " " << c.option << "\n" << run.err;
        EXPECT_EQ(ReadBack(out, c.format), 3) << c.output << " " << c.option;
        std::filesystem::remove(out);
    }
}

// The frame rate comes from one of three sources in turn: --frame-rate, then the rate the analysis
// hop implies, then 100.
TEST_F(CliExport, TheFrameRateIsTheChosenOneElseTheAnalysisHopElse100)
{
    const std::string out = dir.File("out.sdif");
    ASSERT_EQ(Run("export -q " + Q(Document("doc.sdif")) + " -o " + Q(out)).status, 0);
    KoNameValueTable table;
    ASSERT_EQ(ReadBack(out, "1trc", &table), 3);
    // Document writes only analysis-srate and no hop, so the default of 100 applies.
    EXPECT_EQ(KoNameValueText(table.at("frame-rate")), "100");
    EXPECT_EQ(KoNameValueText(table.at("analysis-srate")), "48000");

    // Run without -q, so the log line announcing the chosen rate reaches stderr.
    const CliRun chosen = Run("export " + Q(Document("doc.sdif")) + " -o " + Q(out) + " --frame-rate 62.5");
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.err.find("Exporting SDIF 1TRC at 62.5 frames per second"), std::string::npos) << chosen.err;
    // Cleared so that the entries checked next come only from this read.
    table.clear();
    ASSERT_EQ(ReadBack(out, "1trc", &table), 3);
    EXPECT_EQ(KoNameValueText(table.at("frame-rate")), "62.5");

    // An analysis keeps its hop, and the export follows it.
    const std::string sound = dir.File("tone.wav");
    ASSERT_TRUE(KoMakeSound(sound, "0.5 sine 440", 32000));
    const std::string analysed = dir.File("tone.sdif");
    ASSERT_EQ(Run("analyze -q " + Q(sound) + " -o " + Q(analysed)).status, 0);
    ASSERT_EQ(Run("export -q " + Q(analysed) + " -o " + Q(out)).status, 0);
    table.clear();
    ASSERT_GT(ReadBack(out, "1trc", &table), 0);
    const double hop = std::stod(KoNameValueText(table.at("analysis-hop")));
    EXPECT_GT(hop, 0);
    // The expected rate is the sound's 32000 Hz divided by the hop, so a hop of 320 would give 100
    // frames per second; both sides go through KoNameValueText, so they must format alike.
    EXPECT_EQ(KoNameValueText(table.at("frame-rate")), KoNameValueText(32000 / hop));
}

// Every usage error exits with 2 and prints both its own reason and the full usage line. Both 0
// and 20000 are rejected, so accepted frame rates lie strictly between them.
TEST_F(CliExport, UsageErrorsExitWithTwo)
{
    const std::string doc = Document("doc.sdif");
    const struct {
        std::string arguments;
        const char* problem;
    } cases[] = {
        {"-o " + Q(dir.File("out.wav")), "no format for"},
        {"-o " + Q(dir.File("out.txt")) + " --format mp3", "unknown format \"mp3\" (text, 1trc, ats or om)"},
        {"-o " + Q(dir.File("out.ats")) + " --frame-rate 0", "--frame-rate needs frames per second"},
        {"-o " + Q(dir.File("out.ats")) + " --frame-rate 20000", "--frame-rate needs frames per second"},
        {"-o " + Q(dir.File("out.ats")) + " --frame-rate fast", "--frame-rate needs frames per second"},
        {"-o " + Q(dir.File("out.txt")) + " --frame-rate 50", "--frame-rate does not apply to the text frame format"},
        {"-o " + Q(dir.File("out.txt")) + " --hop 50", "unknown option --hop"},
    };
    for (const auto& c : cases) {
        const CliRun run = Run("export " + Q(doc) + " " + c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: korvo-cli export FILE -o OUT.{txt,sdif,ats,om} [--format text|1trc|ats|om] "
                               "[--frame-rate HZ]"),
                  std::string::npos)
            << run.err;
    }
}

// A write that fails half way (here: the file size limit, which stops root
// too) leaves the previous file as it was and nothing beside it.
TEST_F(CliExport, AFailedWriteKeepsThePreviousFile)
{
    const std::string doc = Document("doc.sdif");
    for (const char* name : {"out.sdif", "out.ats", "out.om", "out.txt"}) {
        const std::string out = dir.File(name);
        std::ofstream(out) << "previous";
        // The prefix caps the size of files the command's shell may write, and ignoring SIGXFSZ
        // makes an oversized write fail with an error instead of killing korvo-cli, which is what
        // lets it report the failure and exit with 1.
        const CliRun run = Run("export -q " + Q(doc) + " -o " + Q(out), "ulimit -f 4; trap '' XFSZ; ");
        EXPECT_EQ(run.status, 1) << name;
        // With -q the error line is the whole of stderr, and it names the output by its base name
        // only.
        EXPECT_EQ(run.err, "korvo-cli: Error exporting \"" + std::string(name) + "\".\n");
        EXPECT_EQ(KoReadFileText(out), "previous") << name;
    }
    // Any temporary file that a failed write left behind would raise this count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 7);  // doc, 4 outputs, stdout, stderr
}

// Our 1TRC export of an analysed harmonic tone and hetro's 1TRC analysis of
// the same tone give the same harmonic frequencies.
TEST_F(CliExport, OurAnalysisExportedAs1TRCMatchesHetro)
{
    const std::string sound = dir.File("tone.wav");
    // The harmonic test tone: sines at 220, 440 and 660 Hz for one second, mixed and scaled by
    // 0.5.
    ASSERT_TRUE(KoMakeSound(sound, "1 sine 220 synth 1 sine mix 440 synth 1 sine mix 660 vol 0.5"));
    const std::string analysed = dir.File("ours.sdif"), exported = dir.File("ours1trc.sdif"),
                      hetro = dir.File("hetro.sdif");
    // --min-pitch 100 sits below the tone's 220 Hz fundamental.
    ASSERT_EQ(Run("analyze -q " + Q(sound) + " -o " + Q(analysed) + " --min-pitch 100").status, 0);
    ASSERT_EQ(Run("export -q " + Q(analysed) + " -o " + Q(exported)).status, 0);
    // hetro is given the fundamental and the harmonic count the tone was built from; its log goes
    // to a file beside its output.
    ASSERT_EQ(KoRunCommand("hetro -f 220 -h 3 " + Q(sound) + " " + Q(hetro), hetro + ".log", 120), 0);

    // The amplitude-weighted mean frequency of the longest partial near each
    // harmonic.
    const auto harmonics = [](const std::string& path) {
        Ko_ParSet set(0, true);
        KoNameValueTable table;
        EXPECT_TRUE(Read1TRCFile(path.c_str(), set, table)) << path;
        std::vector<double> found;
        for (int h = 1; h <= 3; ++h) {
            double best = 0;
            int32_t longest = 0;
            for (int32_t p = 0; p < set.PartialCount(); ++p) {
                const Ko_Par& partial = *set.Partial(p);
                double weighted = 0, total = 0;
                for (int32_t k = 0; k < partial.PointCount(); ++k) {
                    weighted += double(partial.Row(k)[kParFrequency]) * partial.Row(k)[kParAmplitude];
                    total += partial.Row(k)[kParAmplitude];
                }
                // A partial with no amplitude gets a mean of 0, which lies outside every window.
                const double mean = total > 0 ? weighted / total : 0;
                // The window is 3% of 220·h either side, so for h = 2 the partials whose mean lies
                // between 426.8 and 453.2 Hz compete. The one with the most points wins, and on a
                // tie the earlier partial is kept.
                if (std::fabs(mean - 220.0 * h) < 0.03 * 220 * h && partial.PointCount() > longest) {
                    longest = partial.PointCount();
                    best = mean;
                }
            }
            // When no partial falls in the window, 0 is pushed and the EXPECT_NEAR checks below
            // fail for that harmonic.
            found.push_back(best);
        }
        return found;
    };
    const std::vector<double> ours = harmonics(exported), theirs = harmonics(hetro);
    for (size_t h = 0; h < 3; ++h) {
        // The tolerance is 0.5% of the harmonic: 1.1 Hz for the first and 3.3 Hz for the third.
        EXPECT_NEAR(ours[h], 220.0 * double(h + 1), 0.005 * 220 * double(h + 1)) << "harmonic " << h + 1;
        EXPECT_NEAR(ours[h], theirs[h], 0.005 * 220 * double(h + 1)) << "harmonic " << h + 1;
    }
}

}
