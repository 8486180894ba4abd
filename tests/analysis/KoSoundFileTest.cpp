/*
 * Tests the sound-file layer over libsndfile. SoundFormatName names a format code by its
 * major-format bits alone. CheckSoundFile reports the rate and format of real files; on refusal it
 * leaves its outputs untouched and logs an opening error followed by a libsndfile line.
 * ReadSamples reads interleaved frames from any position: a short read fails quietly, while a
 * failed seek shows an error box and logs. StSoundFile logs once for each file it actually closes.
 */
#include "analysis/KoSoundFile.h"

#include "KoAnalysisTestSounds.h"
#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KoSoundFile, FormatNamesFollowTheMajorFormatBits)
{
    // Subtype bits such as PCM_16 or FLOAT do not change the name. W64, unnamed codes, FLAC and a
    // value with only endian and subtype bits give the listed names, the last three unknown.
    const std::pair<int, const char*> cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV"},
        {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF"},
        {SF_FORMAT_AU, "Snd/au"},
        {SF_FORMAT_RAW, "PCM (raw)"},
        {SF_FORMAT_PAF, "Ensoniq PARIS"},
        {SF_FORMAT_SVX, "Amiga IFF / SVX8 / SV16 format"},
        {SF_FORMAT_NIST, "Sphere NIST"},
        {SF_FORMAT_VOC, "VOC"},
        {SF_FORMAT_IRCAM, "IRCAM"},
        {SF_FORMAT_W64, "RIFF/WAV"},  // 0x0B0000
        {SF_FORMAT_MAT4, "Matlab V4.2"},
        {SF_FORMAT_MAT5, "Matlab V5.0"},
        {0x090000, "unknown"},  // no name between VOC and IRCAM
        {SF_FORMAT_FLAC, "unknown"},
        {SF_FORMAT_ENDMASK | SF_FORMAT_PCM_24, "unknown"},  // no major format at all
    };
    for (const auto& [format, name] : cases)
        EXPECT_STREQ(SoundFormatName(format), name) << std::hex << format;
}

TEST(KoSoundFile, CheckReportsRateAndFormatOfRealFiles)
{
    KoTempDir dir;
    struct Case {
        const char* name;
        int rate;
        const char* format;
    };
    const Case cases[] = {{"a.wav", 44100, "WAV"}, {"b.aiff", 22050, "AIFF"}, {"c.au", 8000, "Snd/au"}};
    for (const Case& c : cases) {
        // Each file is made at the case's rate, so the reported rate must equal it.
        const std::string path = KoMakeTestSound(dir, c.name, "0.1 sine 440", 1, c.rate, 16);
        int rate = 0;
        std::string format;
        EXPECT_TRUE(CheckSoundFile(path, &rate, format)) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
        // Both outputs are optional: the path-only form and a null rate pointer still succeed, and
        // the format is still filled.
        EXPECT_TRUE(CheckSoundFile(path)) << c.name;
        format.clear();
        EXPECT_TRUE(CheckSoundFile(path, nullptr, format)) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
    }
}

TEST(KoSoundFile, CheckRefusesWhatIsNotASoundAndLogsWhy)
{
    KoTempDir dir;
    const std::string text = dir.File("notes.txt");
    ASSERT_TRUE(KoWriteFileBytes(text, std::vector<char>(300, 'x')));
    // Plain text, a path that does not exist and the directory itself must all be refused.
    const std::string paths[] = {text, dir.File("missing.wav"), dir.Path().string()};
    for (const std::string& path : paths) {
        KoLogCapture log;
        int rate = -7;
        std::string format = "before";
        EXPECT_FALSE(CheckSoundFile(path, &rate, format)) << path;
        EXPECT_FALSE(CheckSoundFile(path)) << path;
        // A refusal leaves the sentinels -7 and "before" untouched.
        EXPECT_EQ(rate, -7);
        EXPECT_EQ(format, "before");
        ASSERT_EQ(log.Lines().size(), 2u) << log.Joined();
        // rfind from position 0 tests for a prefix: the first line is the opening error with a
        // non-empty reason, the second a libsndfile log line.
        EXPECT_EQ(log.Lines()[0].rfind("Error opening sound: ", 0), 0u) << log.Joined();
        EXPECT_GT(log.Lines()[0].size(), std::string("Error opening sound: ").size());
        EXPECT_EQ(log.Lines()[1].rfind("sflog: ", 0), 0u) << log.Joined();
    }
}

using ReadSamplesTest = KoStereoRampTest;

TEST_F(ReadSamplesTest, ReadsInterleavedFramesFromAnyPositionInAnyOrder)
{
    std::vector<float> buffer(20);
    // Starts include a repeat of 37 and backward jumps, so each read must seek rather than rely on
    // the previous position.
    const unsigned starts[] = {90, 0, 37, 37, 80};
    for (unsigned first : starts) {
        ASSERT_TRUE(ReadSamples(sound, first, buffer.data(), 10)) << first;
        for (size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], samples[2 * first + i]) << first << " " << i;
    }
}

TEST_F(ReadSamplesTest, AShortReadFailsWithoutAnErrorBox)
{
    KoErrorBoxCapture boxes;
    std::vector<float> buffer(40);
    // From frame 95, fewer than the 20 requested frames remain; the read fails yet raises no box.
    EXPECT_FALSE(ReadSamples(sound, 95, buffer.data(), 20));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ReadSamplesTest, ASeekPastTheEndShowsTheErrorBoxAndLogs)
{
    KoErrorBoxCapture boxes;
    KoLogCapture log;
    std::vector<float> buffer(20);
    // A seek to frame 1000 lies past the end; the box text begins with that location and sf_seek's
    // -1 result.
    EXPECT_FALSE(ReadSamples(sound, 1000, buffer.data(), 10));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].first, "Error, sound file seek failed.");
    EXPECT_EQ(boxes.Boxes()[0].second.rfind("sf_seek to location 1000, returned -1, ", 0), 0u)
        << boxes.Boxes()[0].second;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("sflog: ", 0), 0u);
}

TEST(KoSoundFile, ScopedOwnerLogsOnceWhenItClosesTheFile)
{
    KoTempDir dir;
    const std::string path = KoMakeTestSound(dir, "a.wav", "0.1 sine 440");
    KoLogCapture log;
    {
        SF_INFO info{};
        StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
        ASSERT_TRUE(sound);
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        SF_INFO info{};
        StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
        // Released twice and then destroyed, this file still adds only one closing line.
        sound.Release();
        sound.Release();
    }
    {
        // A null owner closes nothing and logs nothing, so three scopes yield exactly two lines.
        StSoundFile none(nullptr);
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>(2, "Closing sound file"));
}

}
