/*
 * Checks the spectral envelope text format: a written envelope reads back unchanged, malformed
 * texts are refused with a logged reason and leave the target as it was, CR LF line ends parse and
 * the parsed values interpolate, and every fuzz input parses. Sample gives the envelope the first
 * two tests share.
 */
#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "KoTimbreSounds.h"

#include "timbre/KoEnvelopeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

KoTimbreEnvelope Sample()
{
    // Twelve harmonics of 123.4 Hz over 0.25 to 0.75 s, 51 breakpoints each; the first starts at
    // -3.3 - 1.234 + 1.75 = -2.784 dB.
    const auto set = KoHarmonicSound(123.4f, 12, [](float hz, float t) { return -3.3f - 0.01f * hz + 7 * t; }, 0.25f,
                                     0.5f);
    return KoExtractSpectralEnvelope(*set);
}

TEST(KoEnvelopeFile, WritesAndReadsBackEveryValue)
{
    KoTempDir dir;
    const KoTimbreEnvelope envelope = Sample();
    ASSERT_TRUE(KoWriteSpectralEnvelope(dir.File("e.txt"), envelope));
    KoTimbreEnvelope read;
    ASSERT_TRUE(KoReadSpectralEnvelope(dir.File("e.txt"), read));
    // Everything but the dB levels must come back bit for bit; those may drift by at most 1e-4.
    EXPECT_EQ(read.frameTimes, envelope.frameTimes);
    EXPECT_EQ(read.frameStarts, envelope.frameStarts);
    EXPECT_EQ(read.knotHz, envelope.knotHz);
    ASSERT_EQ(read.knotDb.size(), envelope.knotDb.size());
    for (size_t i = 0; i < read.knotDb.size(); ++i)
        EXPECT_NEAR(read.knotDb[i], envelope.knotDb[i], 1e-4);
}

// Bad files give a logged reason and false, and leave the envelope as it was.
TEST(KoEnvelopeFile, RefusesWhatIsNotAnEnvelope)
{
    const std::string header = "korvo-spectral-envelope 1\n";
    // Each frame line holds a time, a knot count and that many frequency and dB pairs: "0 2 100 -6
    // 200 -12" is one frame at 0 s with knots at 100 and 200 Hz.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another header", "korvo-spectral-envelope 2\nframes 1\n0 1 100 -6\n"},
        {"no frame count", header + "0 1 100 -6\n"},
        {"no frames", header + "frames 0\n"},
        {"more frames than bytes", header + "frames 99999999999\n0 1 100 -6\n"},
        {"a negative count", header + "frames -1\n0 1 100 -6\n"},
        {"more knots than bytes", header + "frames 1\n0 4000000000 100 -6\n"},
        {"truncated", header + "frames 2\n0 2 100 -6 200 -12\n0.01 2 100\n"},
        {"times out of order", header + "frames 2\n0.5 1 100 -6\n0.1 1 100 -6\n"},
        {"frequencies out of order", header + "frames 1\n0 2 200 -6 100 -6\n"},
        {"a zero frequency", header + "frames 1\n0 1 0 -6\n"},
        {"an infinite level", header + "frames 1\n0 1 100 inf\n"},
        {"a huge level", header + "frames 1\n0 1 100 1e30\n"},
        {"not a number", header + "frames 1\n0 1 100 -6dB\n"},
        {"nan time", header + "frames 1\nnan 1 100 -6\n"},
    };
    // Parsing into a copy of this lets unchanged knots show that a refused text left the target
    // alone.
    const KoTimbreEnvelope sample = Sample();
    for (const auto& c : cases) {
        KoLogCapture log;
        KoTimbreEnvelope envelope = sample;
        EXPECT_FALSE(KoParseSpectralEnvelope(c.text.data(), c.text.size(), "test", envelope)) << c.what;
        EXPECT_EQ(envelope.knotHz, sample.knotHz) << c.what;
        EXPECT_TRUE(log.Contains("Cannot read the spectral envelope test: ")) << c.what;
    }
    KoTimbreEnvelope envelope;
    EXPECT_FALSE(KoReadSpectralEnvelope("/nonexistent/e.txt", envelope));
}

TEST(KoEnvelopeFile, ReadsWindowsLineEndsAndLooksUpItsValues)
{
    const std::string text = "korvo-spectral-envelope 1\r\nframes 2\r\n0 2 100 -6 400 -18\r\n1 1 100 0\r\n";
    KoTimbreEnvelope envelope;
    ASSERT_TRUE(KoParseSpectralEnvelope(text.data(), text.size(), "test", envelope));
    // 200 Hz is one of the two octaves from 100 to 400 Hz: -6 + (-18 + 6) / 2 = -12.
    EXPECT_FLOAT_EQ(envelope.DbAt(0, 200), -12);   // halfway in octaves
    EXPECT_FLOAT_EQ(envelope.DbAt(0, 50), -6);     // flat beyond the ends
    EXPECT_FLOAT_EQ(envelope.DbAt(0.5f, 100), -3);  // halfway in time
    // 7 s is past the last frame and 1000 Hz past its only knot, so that knot's 0 dB holds.
    EXPECT_FLOAT_EQ(envelope.DbAt(7, 1000), 0);
}

// The fuzz target's seeds and the inputs that once broke the reader read
// safely.
TEST(KoEnvelopeFile, FuzzCorpusReadsSafely)
{
    int files = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(KORVO_FUZZ_DIR) / folder / "envelope";
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::vector<char> bytes = KoReadFileBytes(entry.path().string());
            KoTimbreEnvelope envelope;
            // The result is ignored; only that each parse returns is checked.
            KoParseSpectralEnvelope(bytes.data(), bytes.size(), entry.path().string(), envelope);
            ++files;
        }
    }
    // At least two files, so an empty or misplaced corpus cannot pass unseen.
    EXPECT_GE(files, 2);
}

}
