// The levels of spectrogram columns against sounds made with sox.

#include "KoTestFiles.h"

#include "sonogram/KoSonogramColumns.h"
#include "sonogram/KoSonogramSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// At 32 kHz, a 2048-sample window gives 2048 / 2 + 1 = 1025 bins, 15.625 Hz apart, and 1000 /
// 15.625 = 64. Bin 200, at 3125 Hz, lies far from the sine, so it must read below -90 dB.
TEST(KoSonogramColumns, ASineIsAtItsBinAndItsLevel)
{
    KoTempDir temp;
    // 1 kHz at 32 kHz: bin 64 of a 2048-sample window, exactly.
    const std::string sound = temp.File("sine.wav");
    ASSERT_TRUE(KoMakeSound(sound, "2 sine 1000 vol 0.5", 32000, 24));
    KoSonogramColumns columns(sound, 0, 2, 2048);
    ASSERT_TRUE(columns.Ready());
    EXPECT_EQ(columns.BinCount(), 1025);
    EXPECT_DOUBLE_EQ(columns.BinHz(), 15.625);
    std::vector<uint8_t> codes(size_t(columns.BinCount()));
    // (span, seconds): one window, and four across a long pixel.
    const struct {
        double seconds, span;
    } cases[] = {{1.0, 0.001}, {1.0, 0.5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(columns.Compute(c.seconds, c.span, codes.data()));
        const auto loudest = std::max_element(codes.begin(), codes.end());
        EXPECT_EQ(loudest - codes.begin(), 64) << c.span;
        // Amplitude 0.5: -6.02 dB, within one code step.
        EXPECT_NEAR(KoLevelOfCode(*loudest), -6.02f, kKoLevelStepDb) << c.span;
        EXPECT_LT(KoLevelOfCode(codes[200]), -90.0f) << c.span;
    }
}

// Times before 0.5 s, from 1.5 s on, and outside the file at -3 and 99 s give all-zero codes;
// inside the stretch, some code is above zero.
TEST(KoSonogramColumns, OutsideTheStretchIsSilence)
{
    KoTempDir temp;
    const std::string sound = temp.File("sine.wav");
    ASSERT_TRUE(KoMakeSound(sound, "2 sine 1000", 32000));
    // Only [0.5, 1.5) s is shown.
    KoSonogramColumns columns(sound, 0.5, 1.5, 1024);
    ASSERT_TRUE(columns.Ready());
    std::vector<uint8_t> codes(size_t(columns.BinCount()));
    const struct {
        double seconds;
        bool heard;
    } cases[] = {{0.2, false}, {0.6, true}, {1.4, true}, {1.8, false}, {-3, false}, {99, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(columns.Compute(c.seconds, 0.01, codes.data()));
        EXPECT_EQ(*std::max_element(codes.begin(), codes.end()) > 0, c.heard) << c.seconds;
    }
}

TEST(KoSonogramColumns, AMissingOrBadFileSaysWhy)
{
    KoTempDir temp;
    const std::string garbage = temp.File("garbage.wav");
    ASSERT_TRUE(KoWriteFileBytes(garbage, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}));
    // Each case must name its reason in KoSonogramProblem, leave the columns not ready and make
    // Compute return false.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{"", "the document has no source sound"},
                 {temp.File("gone.wav"), "is missing"},
                 {garbage, "cannot be read"}};
    for (const auto& c : cases) {
        EXPECT_NE(KoSonogramProblem(c.path).find(c.reason), std::string::npos) << c.path;
        KoSonogramColumns columns(c.path, 0, 1, 1024);
        EXPECT_FALSE(columns.Ready()) << c.path;
        // The codes start at 7 so that the test sees Compute overwrite them all with zero when it
        // fails.
        std::vector<uint8_t> codes(size_t(columns.BinCount()), 7);
        EXPECT_FALSE(columns.Compute(0.5, 0.01, codes.data()));
        EXPECT_EQ(*std::max_element(codes.begin(), codes.end()), 0);
    }
    const std::string good = temp.File("good.wav");
    ASSERT_TRUE(KoMakeSound(good, "0.5 sine 440"));
    EXPECT_EQ(KoSonogramProblem(good), "");
}

// Levels far below range, minus infinity and NaN give code 0, a level far above range gives 255,
// and a code maps back to within half a step of its level. Default settings are usable; each of
// the three braced ones is not.
TEST(KoSonogramSettings, LevelCodesAndUsableSettings)
{
    EXPECT_EQ(KoLevelCode(-1000), 0);
    EXPECT_EQ(KoLevelCode(-std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(KoLevelCode(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(KoLevelCode(100), 255);
    EXPECT_NEAR(KoLevelOfCode(KoLevelCode(-42.3f)), -42.3f, kKoLevelStepDb / 2);
    EXPECT_TRUE(KoSonogramSettings{}.Usable());
    EXPECT_FALSE((KoSonogramSettings{2047, -90, -20}.Usable()));
    EXPECT_FALSE((KoSonogramSettings{32, -90, -20}.Usable()));
    EXPECT_FALSE((KoSonogramSettings{2048, -20, -20}.Usable()));
}

}
