/*
 * Checks that rendering partials to a file and playing them through a real audio stream both give
 * exactly what the synthesis engine produces buffer by buffer. EngineOutput drives a SynthModel
 * directly, turning the settings into its time stretch, pitch factor and volume, and serves as the
 * reference for both paths. RenderTest supplies one second of two steady partials, and the
 * parameterised cases vary speed, transposition, gain and start time. RealStreamTest runs the
 * separate probe program under its own HOME so PortAudio reads a fresh ALSA configuration, then
 * compares the captured raw floats with the engine's output.
 */
#include "KoSynthTestUtil.h"

#include "synth/KoSynthPlayback.h"
#include "synth/SynthModel.h"

#include "KoAudioDevices.h"
#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the engine sends to the device for `set`, buffer after buffer, until
// it stops by itself (interleaved stereo).
std::vector<float> EngineOutput(Ko_ParSet& set, const KoSynthSettings& settings)
{
    SynthModel engine;
    // Speed 2 gives a time stretch of 0.5, 12 semitones a pitch factor of 2, and -6.0206 dB a
    // volume of 0.5, which is why the "quiet" case expects 0.25 × 0.5 = 0.125.
    engine.mTimeStretch = 1.0f / settings.speed;
    engine.mPitchFactor = float(std::pow(2.0, settings.semitones / 12.0));
    engine.mVolume = float(std::pow(10.0, settings.gainDb / 20.0));
    engine.mStartTime = settings.startTime;
    engine.Init(&set);
    std::vector<float> all;
    // Stereo interleaved, so one hop of frames needs two floats per frame.
    std::vector<float> buffer(2 * kHop);
    // Buffers are kept while SynthesizeBuffer returns 0; the buffer from the call that returns
    // nonzero is not appended.
    while (engine.SynthesizeBuffer(nullptr, buffer.data(), kHop, 0.0) == 0)
        all.insert(all.end(), buffer.begin(), buffer.end());
    return all;
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : set(0, true)
    {
        AddSteadyPartial(set, 0.0f, 1.0f, 440.0f, 0.25f);
        AddSteadyPartial(set, 0.0f, 1.0f, 1000.0f, 0.125f);
        set.UpdateTimeSet();
    }
    Ko_ParSet set;
    KoTempDir dir;
};

struct RenderCase {
    const char* name;
    KoSynthSettings settings;
    double hz440;    // where the 440 Hz partial lands
    double level;    // its amplitude
    int blocks;
};

class RenderSettingsTest : public RenderTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderSettingsTest, FileHoldsWhatPlaybackSends)
{
    const RenderCase c = GetParam();
    const std::string path = dir.File(std::string(c.name) + ".wav");
    ASSERT_TRUE(KoRenderPartials(set, path, c.settings));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    EXPECT_EQ(sound.rate, 44100);
    ASSERT_EQ(sound.channels, 2);
    // The block counts follow the settings: 229 for the plain second, half (114) at double speed,
    // twice (458) at half speed, and 114 when starting at 0.5 s.
    EXPECT_EQ(sound.Frames(), c.blocks * kHop);
    const std::vector<float> expected = EngineOutput(set, c.settings);
    ASSERT_EQ(expected.size(), sound.samples.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(sound.samples[i], expected[i], 1e-4) << i;  // 16-bit PCM
    const size_t frames = size_t(sound.Frames());
    // The first and last 2000 frames are skipped, and a stride of 2 reads one channel (left here,
    // right with the +1 offset).
    EXPECT_NEAR(ToneAmplitude(sound.samples.data(), 2, 2000, frames - 2000, c.hz440, 44100), c.level, 0.01);
    EXPECT_NEAR(ToneAmplitude(sound.samples.data() + 1, 2, 2000, frames - 2000, c.hz440, 44100), c.level, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RenderSettingsTest,
    ::testing::Values(RenderCase{"plain", {}, 440, 0.25, 229},
                      RenderCase{"fast", {-1.0f, 2.0f, 0.0f, 0.0f}, 440, 0.25, 114},
                      RenderCase{"slow", {-1.0f, 0.5f, 0.0f, 0.0f}, 440, 0.25, 458},
                      RenderCase{"octave", {-1.0f, 1.0f, 12.0f, 0.0f}, 880, 0.25, 229},
                      RenderCase{"quiet", {-1.0f, 1.0f, 0.0f, -6.0206f}, 440, 0.125, 229},
                      RenderCase{"late", {0.5f, 1.0f, 0.0f, 0.0f}, 440, 0.25, 114}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, TypeFollowsTheExtension)
{
    const struct {
        const char* name;
        int major;
    } kCases[] = {{"a.aiff", SF_FORMAT_AIFF}, {"b.AIF", SF_FORMAT_AIFF}, {"c.flac", SF_FORMAT_FLAC},
                  {"d.au", SF_FORMAT_AU},     {"e.caf", SF_FORMAT_CAF},  {"f.wav", SF_FORMAT_WAV}};
    for (const auto& c : kCases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(KoRenderPartials(set, path, {})) << c.name;
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.name;
        sf_close(file);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major) << c.name;
    }
}

TEST_F(RenderTest, RefusesWhatItCannotWrite)
{
    KoLogCapture log;
    // Each refusal must leave its own log line, so both checks run on the same capture.
    EXPECT_FALSE(KoRenderPartials(set, dir.File("out.xyz"), {}));
    EXPECT_TRUE(log.Contains("Unknown sound file type"));
    EXPECT_FALSE(KoRenderPartials(set, dir.File("no/such/folder/out.wav"), {}));
    EXPECT_TRUE(log.Contains("Error opening output sound file"));
    // Zero, negative, NaN, infinite and denormal speeds must each be refused by the settings
    // check, by rendering and by playback alike.
    for (float speed : {0.0f, -1.0f, NAN, INFINITY, 1e-40f}) {
        KoSynthSettings settings;
        settings.speed = speed;
        std::string reason;
        EXPECT_FALSE(KoCheckSynthSettings(settings, &reason)) << speed;
        EXPECT_FALSE(KoRenderPartials(set, dir.File("speed.wav"), settings)) << speed;
        EXPECT_NE(KoPlayPartials(set, settings), "") << speed;
    }
}

TEST_F(RenderTest, CancelLeavesAValidShorterFile)
{
    KoProgressCapture progress;
    // Cancelling after the first progress event must still return true with cancelled set, leaving
    // a readable file shorter than the full 229 blocks.
    progress.cancelAfterEvents = 1;
    const std::string path = dir.File("cancel.wav");
    bool cancelled = false;
    ASSERT_TRUE(KoRenderPartials(set, path, {}, &cancelled));
    EXPECT_TRUE(cancelled);
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    EXPECT_GT(sound.Frames(), 0);
    EXPECT_LT(sound.Frames(), 229 * kHop);
}

// A real PortAudio stream into ALSA's file plugin over the null device, in a
// process of its own whose HOME holds the ALSA configuration.
class RealStreamTest : public ::testing::Test {
protected:
    int Play(const std::string& asoundrc, const std::string& arguments)
    {
        KoWriteAudioHome(dir.Path().string(), asoundrc);
        // HOME and the probe path are quoted inside the command, and the whole line is quoted
        // again for sh -c; stderr goes to its own file so it can be checked line by line.
        const std::string command = "sh -c " + KoShellQuote("HOME=" + KoShellQuote(dir.Path().string()) + " "
            + KoShellQuote(KORVO_PLAY_PROBE) + " " + arguments + " 2>" + KoShellQuote(dir.File("stderr.txt")));
        return KoRunCommand(command, dir.File("stdout.txt"), 60);
    }
    std::string Read(const std::string& name) { return KoReadFileText(dir.File(name)); }
    KoTempDir dir;
};

TEST_F(RealStreamTest, PlaysTheTonesThroughTheDefaultOutput)
{
    const std::string capture = dir.File("out.raw");
    ASSERT_EQ(Play(KoCaptureDeviceConfig(capture), "1 440 1000"), 0)
        << Read("stdout.txt") << Read("stderr.txt");
    EXPECT_EQ(Read("stdout.txt"), "PLAYED\n");

    // Every stderr line is KORVO's own: ALSA's and JACK's probing is silenced.
    std::istringstream lines(Read("stderr.txt"));
    // rfind at position 0 tests for the prefix only, so any line not written through the probe's
    // log sink fails.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("KORVO: ", 0), 0u) << line;

    // After PortAudio's priming silence, the capture is the engine's output.
    const std::vector<char> bytes = KoReadFileBytes(capture);
    // Integer division drops any trailing bytes that do not make a whole float.
    std::vector<float> captured(bytes.size() / sizeof(float));
    std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
    Ko_ParSet set(0, true);
    AddSteadyPartial(set, 0.0f, 1.0f, 440.0f, 0.25f);
    // The probe gives every tone amplitude 0.25, so this reference set must too, unlike
    // RenderTest's 0.125 partial.
    AddSteadyPartial(set, 0.0f, 1.0f, 1000.0f, 0.25f);
    set.UpdateTimeSet();
    const std::vector<float> expected = EngineOutput(set, {});
    auto firstSound = [](const std::vector<float>& x) {
        size_t i = 0;
        while (i < x.size() && x[i] == 0.0f)
            ++i;
        return i;
    };
    // PortAudio's priming silence is the excess of leading zeros in the capture over those in the
    // reference; it must be even so the left and right channels stay aligned.
    const size_t offset = firstSound(captured) - firstSound(expected);
    EXPECT_EQ(offset % 2, 0u);
    ASSERT_GE(captured.size(), offset + expected.size());
    // Equal up to rounding: FFTW may plan differently in another process.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(captured[offset + i], expected[i], 1e-5) << i;
    const size_t frames = expected.size() / 2;
    const float* played = captured.data() + offset;
    // Each tone is measured on its own channel: 440 Hz on the left, 1000 Hz on the right.
    EXPECT_NEAR(ToneAmplitude(played, 2, 2000, frames - 2000, 440, 44100), 0.25, 0.01);
    EXPECT_NEAR(ToneAmplitude(played + 1, 2, 2000, frames - 2000, 1000, 44100), 0.25, 0.01);
}

TEST_F(RealStreamTest, MissingDeviceIsAClearFailure)
{
    // Exit code 1 is the probe's error return, and its stdout line must carry PortAudio's reason.
    EXPECT_EQ(Play(kNoAudioDeviceConfig, "1 440"), 1);
    EXPECT_EQ(Read("stdout.txt"), "ERROR No audio output could be opened: Device unavailable\n");
    std::istringstream lines(Read("stderr.txt"));
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("KORVO: ", 0), 0u) << line;
    EXPECT_NE(Read("stderr.txt").find("KORVO: Error opening default audio stream: Device unavailable"),
              std::string::npos);
}

}
