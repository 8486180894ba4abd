/*
 * Checks the importer against files from csound's atsa and hetro made from a real tone. The suite
 * builds the tone once with KoMakeSound into a temporary directory shared by every test, and SetUp
 * fails each test when that did not work. Analyse runs a tool on the tone and returns its output
 * path; the tests import that file, then use MeanFrequency and ExpectPartialsAt to confirm that
 * the tone's partials are present. The ATS tests also check endianness handling, and the hetro
 * test saves the set in the native format and compares it after reading it back.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoATSFile.h"
#include "formats/KoImport.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Files other programs write, made from one harmonic test sound: 220, 440 and
// 660 Hz for one second, analysed by csound's atsa (ATS, little-endian) and
// hetro (SDIF 1TRC frames on stream 1).
class PeerFiles : public ::testing::Test {
protected:
    // Runs once for the suite, so the tone is synthesised a single time for all tests.
    static void SetUpTestSuite()
    {
        // Static members outlive each test; the directory is freed in TearDownTestSuite.
        sDir = new KoTempDir;
        sSound = sDir->File("tone.wav");
        // sMade records the result rather than asserting here, so each test reports the missing
        // tone itself.
        sMade = KoMakeSound(sSound, "1 sine 220 synth 1 sine mix 440 synth 1 sine mix 660 vol 0.5");
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }

    // Runs a csound utility on the sound; its output goes to a file, never a
    // pipe, and it is killed if it hangs.
    static std::string Analyse(const std::string& tool, const std::string& options, const std::string& out)
    {
        const std::string path = sDir->File(out);
        // Both paths are shell-quoted because they go into one command line. The tool's own output
        // goes to path + ".log".
        const int status = KoRunCommand(tool + " " + options + " " + KoShellQuote(sSound) + " " + KoShellQuote(path),
                                        path + ".log", 120);
        // EXPECT rather than ASSERT, so the path is still returned and the import that follows
        // reports its own failure.
        EXPECT_EQ(status, 0) << tool << " " << options;
        return path;
    }

    // Stops every test in the suite when the tone could not be made.
    void SetUp() override { ASSERT_TRUE(sMade) << "sox could not make the test sound"; }

    static KoTempDir* sDir;
    static std::string sSound;
    static bool sMade;
};

KoTempDir* PeerFiles::sDir = nullptr;
std::string PeerFiles::sSound;
bool PeerFiles::sMade = false;

// The amplitude-weighted mean frequency of the partial's sounding points.
double MeanFrequency(const Ko_Par& partial)
{
    // Sums are kept in double across all points.
    double weighted = 0, total = 0;
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        const float* point = partial.Row(k);
        weighted += double(point[kParFrequency]) * point[kParAmplitude];
        total += point[kParAmplitude];
    }
    // A partial with zero total amplitude gives 0, which avoids dividing by zero and matches no
    // positive frequency.
    return total > 0 ? weighted / total : 0;
}

// Expects a partial near each frequency (within 1 %) that lasts most of the sound.
void ExpectPartialsAt(const Ko_ParSet& set, std::initializer_list<double> frequencies, const std::string& what)
{
    for (const double f : frequencies) {
        bool found = false;
        for (int32_t p = 0; p < set.PartialCount() && !found; ++p) {
            const Ko_Par& partial = *set.Partial(p);
            // For 440 Hz the mean must be within 4.4 Hz, and the partial must run for more than
            // 0.5 s of the one-second tone.
            found = std::fabs(MeanFrequency(partial) - f) < 0.01 * f
                && partial.Time(partial.PointCount() - 1) - partial.Time(0) > 0.5f;
        }
        EXPECT_TRUE(found) << what << ": no partial at " << f << " Hz";
    }
}

TEST_F(PeerFiles, AtsaFilesOfEveryTypeHoldTheSoundsPartials)
{
    const struct {
        const char* options;
        // width is the number of values per point the import must report for that atsa option.
        int width;
        const char* line;
    } cases[] = {
        {"", 5, "ATS point format: amp,freq,phase + noise"},
        {"-F 1", 3, "ATS point format: amp,freq"},
        {"-F 2", 4, "ATS point format: amp,freq,phase"},
    };
    // Numbers the outputs tone0.ats, tone1.ats and tone2.ats so the cases do not overwrite one
    // another.
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = Analyse("atsa", c.options, "tone" + std::to_string(n++) + ".ats");
        KoLogCapture log;
        KoImportResult result;
        ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported) << c.options << "\n" << log.Joined();
        EXPECT_EQ(result.format, KoImportFormat::kATS);
        EXPECT_TRUE(log.Contains(c.line)) << c.options;
        // At least the three harmonics; atsa may also find weaker partials.
        ASSERT_GE(result.set->PartialCount(), 3);
        EXPECT_EQ(result.set->Partial(0)->dataTypeCount, c.width);
        ExpectPartialsAt(*result.set, {220, 440, 660}, std::string("atsa ") + c.options);
    }
}

TEST_F(PeerFiles, ABigEndianCopyOfAnATSFileReadsTheSame)
{
    const std::string little = Analyse("atsa", "", "le.ats");
    std::vector<char> bytes = KoReadFileBytes(little);
    ASSERT_GT(bytes.size(), 80u);
    // atsa's output is read here as doubles only, so the size must be a multiple of 8.
    ASSERT_EQ(bytes.size() % 8, 0u);  // nothing but doubles
    // Reversing each 8-byte group flips the byte order of every double in the file.
    for (size_t i = 0; i < bytes.size(); i += 8)
        std::reverse(bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i + 8));
    const std::string big = sDir->File("be.ats");
    ASSERT_TRUE(KoWriteFileBytes(big, bytes));

    Ko_ParSet fromLittle(0, true), fromBig(0, true);
    ASSERT_EQ(ReadATSFile(little.c_str(), fromLittle), 1);
    ASSERT_EQ(ReadATSFile(big.c_str(), fromBig), 1);
    EXPECT_GE(fromLittle.PartialCount(), 3);
    // Both byte orders must give identical points.
    EXPECT_EQ(KoPointsOf(fromLittle), KoPointsOf(fromBig));
}

TEST_F(PeerFiles, HetroSDIFHoldsTheHarmonics)
{
    // Asks hetro for 6 harmonics of 220 Hz, so exactly 6 partials are expected.
    const std::string path = Analyse("hetro", "-f 220 -h 6", "tone.sdif");
    KoLogCapture log;
    KoImportResult result;
    ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported) << log.Joined();
    EXPECT_EQ(result.format, KoImportFormat::kSDIF);
    EXPECT_TRUE(log.Contains("Frame type is 1TRC streamId is 1"));
    const Ko_ParSet& set = *result.set;
    ASSERT_EQ(set.PartialCount(), 6);
    EXPECT_EQ(set.Partial(0)->dataTypeCount, 4);
    for (int h = 0; h < 3; ++h)
        EXPECT_NEAR(MeanFrequency(*set.Partial(h)), 220.0 * (h + 1), 2.2 * (h + 1)) << "harmonic " << h + 1;

    // Saved in the native format and read again, the partials stay as they were.
    const std::string saved = sDir->File("saved.sdif");
    // The native writer is given the analysis rate in its table.
    ASSERT_TRUE(Write1TRCFile(saved.c_str(), set, {{"analysis-srate", 44100.0}}));
    KoImportResult again;
    ASSERT_EQ(KoImportPartialFile(saved, again), KoImportStatus::kImported);
    ASSERT_EQ(again.set->PartialCount(), 6);
    for (int32_t p = 0; p < 6; ++p) {
        const auto before = KoPointsOf(*set.Partial(p));
        const auto after = KoPointsOf(*again.set->Partial(p));
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            // Frequencies and times must match exactly, not just nearly, after the save and
            // reread.
            EXPECT_EQ(after[k][kParFrequency], before[k][kParFrequency]);
            EXPECT_EQ(after[k][kParTime], before[k][kParTime]);
        }
    }
}

}
