// The rules of the playback commands and the transport window that need no
// window: the sliders' table, the way back from the engine to a slider, the
// window's place on the screen, the Speed submenu and the output-sound
// dialog's proposal.

#include "KoTransportCases.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoTransportLogic.h"
#include "document/KoCommandRules.h"
#include "document/KoPlaybackLogic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using C = KoTransportControl;

TEST(KoTransportSettingAt, EdgeAndMiddlePositionsGiveTheTable)
{
    std::vector<KoTransportCase> cases = KoTransportEdgeCases();
    cases.insert(cases.end(), {
        {C::kSpeed, 32, "1.000x", 1.0f},
        {C::kSpeed, 48, "4.500x", 1.0f / 4.5f},
        {C::kPitch, 48, "0.00 semitones", 1.0f},
        {C::kVolume, 47, "-0.50 dB", 0.9440609f},
        {C::kVolume, 48, "0.00 dB", 1.0f},
        {C::kVolume, 200, "24.00 dB", 15.848932f},  // clamped to the range
    });
    for (const auto& c : cases) {
        const KoTransportSetting setting = KoTransportSettingAt(c.control, c.position);
        EXPECT_EQ(setting.label, c.label) << int(c.control) << " " << c.position;
        EXPECT_NEAR(setting.engineValue, c.engineValue, 1e-6 * c.engineValue) << int(c.control) << " " << c.position;
    }
    EXPECT_STREQ(KoTransportSliderOf(C::kSpeed).name, "Speed: ");
    EXPECT_STREQ(KoTransportSliderOf(C::kPitch).name, "Pitch: ");
    EXPECT_STREQ(KoTransportSliderOf(C::kVolume).name, "Volume: ");
}

TEST(KoTransportSettingAt, SpeedHasAsManyStepsBelowOneAsAbove)
{
    for (int step = 1; step <= 32; ++step) {
        const float slower = KoTransportSettingAt(C::kSpeed, 32 - step).value;
        const float faster = KoTransportSettingAt(C::kSpeed, 32 + step).value;
        EXPECT_NEAR(slower * faster, 1.0f, 1e-6f) << step;
        EXPECT_LT(slower, KoTransportSettingAt(C::kSpeed, 32 - step + 1).value) << step;
    }
}

TEST(KoTransportPositionOf, EveryPositionComesBackFromItsEngineValue)
{
    for (const C control : {C::kSpeed, C::kPitch, C::kVolume}) {
        for (int p = 0; p <= KoTransportSliderOf(control).range; ++p) {
            const KoTransportSetting setting = KoTransportSettingAt(control, p);
            EXPECT_EQ(KoTransportPositionOf(control, setting.engineValue), p) << int(control);
            EXPECT_EQ(KoTransportSettingOfEngine(control, setting.engineValue).label, setting.label)
                << int(control) << " " << p;
        }
    }
}

TEST(KoTransportPositionOf, ValuesBetweenStepsShowExactlyAtTheNearestStep)
{
    const struct {
        C control;
        float engineValue;
        int position;
        const char* label;
    } cases[] = {
        {C::kSpeed, 2.0f, 27, "0.500x"},   // the Speed menu's 0.5x
        {C::kSpeed, 0.5f, 37, "2.000x"},   // 2x
        {C::kSpeed, 4.0f, 18, "0.250x"},
        {C::kSpeed, 100.0f, 0, "0.010x"},  // beyond the slider: at its end
        {C::kSpeed, 0.0f, 64, "infx"},
        {C::kPitch, 1.5f, 62, "7.02 semitones"},
        {C::kPitch, 0.0f, 0, "-inf semitones"},
        {C::kVolume, 0.5f, 36, "-6.02 dB"},
        {C::kVolume, 1000.0f, 96, "60.00 dB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KoTransportPositionOf(c.control, c.engineValue), c.position) << c.label;
        EXPECT_EQ(KoTransportSettingOfEngine(c.control, c.engineValue).label, c.label);
    }
    EXPECT_EQ(KoTransportPositionOf(C::kPitch, NAN), 48);
}

TEST(KoTransportPlacement, BottomOfTheUsableAreaAndNeverOutsideIt)
{
    const struct {
        int left, top, right, bottom;
        int width, height;
        int x, y;
    } cases[] = {
        {0, 0, 1600, 1200, 540, 96, 360, 1104},
        {0, 27, 1920, 1048, 540, 96, 360, 952},      // a panel at the top and one at the bottom
        {100, 0, 1000, 800, 540, 96, 460, 704},      // the area does not start at 0
        {0, 0, 700, 600, 540, 96, 160, 504},         // 360 would cross the right edge
        {0, 0, 300, 600, 540, 96, 0, 504},           // narrower than the window: the left edge
        {0, 0, 1600, 80, 540, 96, 360, 0},           // lower than the window: the top edge
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        KoTransportPlacement(c.left, c.top, c.right, c.bottom, c.width, c.height, &x, &y);
        EXPECT_EQ(x, c.x) << c.left << " " << c.right;
        EXPECT_EQ(y, c.y) << c.top << " " << c.bottom;
    }
}

TEST(KoSpeedTimeStretch, TheSubmenuTable)
{
    const struct {
        int command;
        float timeStretch;
    } cases[] = {
        {kCmdSpeed, 1.0f}, {kCmdSpeed1, 1.0f}, {kCmdSpeed2, 0.5f}, {kCmdSpeedHalf, 2.0f},
        {kCmdSpeedQuarter, 4.0f}, {kCmdSpeedEighth, 8.0f},
    };
    for (const auto& c : cases) {
        float timeStretch = -1;
        EXPECT_TRUE(KoSpeedTimeStretch(c.command, &timeStretch)) << c.command;
        EXPECT_EQ(timeStretch, c.timeStretch) << c.command;
        if (c.command != kCmdSpeed) {
            EXPECT_EQ(KoCheckedSpeedCommand(c.timeStretch), c.command);
        }
    }
    float untouched = -1;
    EXPECT_FALSE(KoSpeedTimeStretch(kCmdSpeedOther, &untouched));
    EXPECT_FALSE(KoSpeedTimeStretch(kCmdSynthRealtime, &untouched));
    EXPECT_EQ(untouched, -1);
    // A transport window speed between the menu's: no item is checked.
    for (const float timeStretch : {4.5f, 1.0f / 8.0f, 1.0001f, 0.0f})
        EXPECT_EQ(KoCheckedSpeedCommand(timeStretch), 0) << timeStretch;
}

// Exactly one item of the Speed submenu is checked: a listed speed's, or
// Other... for any other speed.
TEST(KoCheckedSpeedCommand, AgreesWithTheOtherSpeedItem)
{
    for (const float timeStretch : {1.0f, 0.5f, 2.0f, 4.0f, 8.0f, 1.0f / 3.0f, 1.0f / 8.0f, 1.0001f, 3.0f, 0.0f,
                                    1.0f / 0.3f, 1.0f + 1e-7f})
        EXPECT_EQ(KoCheckedSpeedCommand(timeStretch) == 0, KoIsOtherSpeed(1.0 / double(timeStretch))) << timeStretch;
}

TEST(KoProposeSynthOutput, TheLastOutputElseTheTitleAsAiff)
{
    const struct {
        const char* last;
        const char* title;
        const char* directory;
        const char* fileName;
    } cases[] = {
        {"", "piece.sdif", "", "piece.aiff"},
        {"", "Untitled 2", "", "Untitled 2.aiff"},
        {"", "Analysis-voice.wav", "", "Analysis-voice.aiff"},
        {"/music/take.wav", "piece.sdif", "/music", "take.wav"},
        {"/music/take", "piece.sdif", "/music", "take"},
    };
    for (const auto& c : cases) {
        const KoSynthOutputProposal proposal = KoProposeSynthOutput(c.last, c.title);
        EXPECT_EQ(proposal.directory, c.directory) << c.last << " " << c.title;
        EXPECT_EQ(proposal.fileName, c.fileName) << c.last << " " << c.title;
    }
    EXPECT_STREQ(kSynthOutputTitle, "Save output sound as:");
    EXPECT_STREQ(kSynthOutputWildcard,
                 "AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd");
}

// A name without a sound file extension gets the one of the type chosen in
// the dialog's menu, AIFF when the type is unknown.
TEST(KoWithSynthOutputExtension, TheChosenTypesExtensionAiffOtherwise)
{
    const struct {
        int chosenType;
        const char* expected;
    } cases[] = {
        {0, "/tmp/out.aiff"}, {1, "/tmp/out.aif"}, {2, "/tmp/out.wav"}, {3, "/tmp/out.snd"},
        {-1, "/tmp/out.aiff"}, {4, "/tmp/out.aiff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KoWithSynthOutputExtension("/tmp/out", c.chosenType), c.expected) << c.chosenType;
}

TEST(KoWeightedMeanFrequency, SilentPointsAverageToZero)
{
    EXPECT_DOUBLE_EQ(KoWeightedMeanFrequency(880.0 * 0.5 + 440.0 * 0.5, 1.0), 660.0);
    EXPECT_EQ(KoWeightedMeanFrequency(0.0, 0.0), 0.0);
    EXPECT_FALSE(std::isnan(KoWeightedMeanFrequency(0.0, 0.0)));
}

}
