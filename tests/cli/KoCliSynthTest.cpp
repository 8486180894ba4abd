#include "KoAudioDevices.h"
#include "KoCliRunner.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    sf_count_t Frames() const { return channels ? sf_count_t(samples.size()) / channels : 0; }
};

Sound ReadSound(const std::string& path, int* format = nullptr)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Sound sound;
    if (!file)
        return sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.samples.resize(size_t(info.frames * info.channels));
    sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    if (format)
        *format = info.format;
    return sound;
}

class CliSynth : public KoCliTest {
protected:
    // One partial at `frequency` Hz, amplitude 0.25, from `start` for
    // `seconds`, points every 10 ms, saved with the given analysis rate.
    std::string Tone(const std::string& name, float frequency, float seconds, double rate = 44100, float start = 0)
    {
        Ko_ParSet set(0, true);
        auto partial = std::make_unique<Ko_Par>(4, 0);
        const int points = int(seconds / 0.01f) + 1;
        for (int k = 0; k < points; ++k) {
            const float point[4] = {start + 0.01f * float(k), frequency, 0.25f, 0.0f};
            partial->AppendElem(point, 4);
        }
        partial->UpdateStats();
        set.AppendElem(partial.release());
        set.UpdateTimeSet();
        const std::string path = dir.File(name);
        EXPECT_TRUE(Write1TRCFile(path.c_str(), set, {{"analysis-srate", rate}}));
        return path;
    }

    // A HOME whose ALSA default device is `pcm` (an .asoundrc body).
    std::string Home(const std::string& name, const std::string& pcm)
    {
        const std::string home = dir.File(name);
        KoWriteAudioHome(home, pcm);
        return "HOME=" + Q(home) + " ";
    }
};

TEST_F(CliSynth, AnalyzeFindsTheTonesAndKeepsTheRate)
{
    const std::string sound = dir.File("two.wav");
    ASSERT_TRUE(KoMakeSound(sound, "1.5 sine 440 synth 1.5 sine mix 660 gain -n -6", 48000));
    const std::string out = dir.File("two.sdif");
    const CliRun run = Run("analyze " + Q(sound) + " -o " + Q(out) + " --min-pitch 60");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Closing sound file"), std::string::npos);

    Ko_ParSet set(0, true);
    KoNameValueTable table;
    ASSERT_TRUE(Read1TRCFile(out.c_str(), set, table));
    EXPECT_EQ(KoNameValueText(table.at("analysis-srate")), "48000");
    int found = 0;
    for (float target : {440.0f, 660.0f}) {
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const Ko_Par& p = *set.Partial(i);
            if (p.Time(p.PointCount() - 1) - p.Time(0) > 1.0f && std::fabs(p.Row(p.PointCount() / 2)[kParFrequency] - target) < 1)
                ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

TEST_F(CliSynth, FailuresAndUsageErrors)
{
    const std::string tone = Tone("tone.sdif", 440, 0.2f);
    const struct {
        std::string arguments;
        int status;
        const char* error;
    } cases[] = {
        {"analyze " + Q(dir.File("none.wav")) + " -o " + Q(dir.File("o.sdif")), 1,
         "korvo-cli: Error opening file \"none.wav\".\nThis may not be a valid soundfile.\n"},
        {"analyze " + Q(tone) + " -o " + Q(dir.File("o.sdif")) + " --min-pitch abc", 2, "--min-pitch needs"},
        {"synth " + Q(tone), 2, "usage: korvo-cli synth FILE -o OUT.aiff"},
        {"synth " + Q(tone) + " -o x.aiff --rate 0", 2, "--rate needs"},
        {"render " + Q(tone) + " -o " + Q(dir.File("o.xyz")), 1, "korvo-cli: Error rendering \"o.xyz\"."},
        {"render " + Q(tone) + " -o " + Q(dir.File("o.wav")) + " --speed 0", 2, "usage: korvo-cli render"},
        {"play " + Q(tone) + " --semitones x", 2, "need numbers"},
        {"play " + Q(dir.File("gone.sdif")), 1, "Error opening analysis file \"gone.sdif\"."},
    };
    for (const auto& c : cases) {
        const CliRun run = Run("-q " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

TEST_F(CliSynth, SynthWritesMono16BitAiffAtTheAnalysisRate)
{
    const std::string tone = Tone("tone.sdif", 1000, 1.0f, 22050, 0.5f);
    const std::string out = dir.File("tone.aiff");
    ASSERT_EQ(Run("-q synth " + Q(tone) + " -o " + Q(out)).status, 0);
    int format = 0;
    const Sound sound = ReadSound(out, &format);
    EXPECT_EQ(sound.rate, 22050);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    // Whole eighths of a second: the partial ends at 1.5 s, in the thirteenth.
    EXPECT_EQ(sound.Frames(), sf_count_t(std::lround(13 / 8.0 * 22050)));
    EXPECT_EQ(sound.samples[size_t(0.25 * 22050)], 0.0f);  // silence before the partial
    float peak = 0;
    for (float s : sound.samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.25f, 0.01f);

    ASSERT_EQ(Run("-q synth " + Q(tone) + " -o " + Q(out) + " --rate 8000").status, 0);
    EXPECT_EQ(ReadSound(out).rate, 8000);
}

TEST_F(CliSynth, RenderFollowsSpeedAndTheExtension)
{
    const std::string tone = Tone("tone.sdif", 440, 2.0f);
    const std::string normal = dir.File("normal.wav"), fast = dir.File("fast.flac");
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(normal)).status, 0);
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(fast) + " --speed 2 --db -6").status, 0);
    int format = 0;
    const Sound a = ReadSound(normal, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, 44100);
    const Sound b = ReadSound(fast, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_NEAR(double(b.Frames()) / double(a.Frames()), 0.5, 0.02);
    float peakA = 0, peakB = 0;
    for (float s : a.samples)
        peakA = std::max(peakA, std::fabs(s));
    for (float s : b.samples)
        peakB = std::max(peakB, std::fabs(s));
    EXPECT_NEAR(peakB / peakA, std::pow(10.0, -6.0 / 20), 0.02);
}

// The default ALSA device writes what it is sent to a file, as raw
// interleaved float stereo, after some buffers of priming silence.
TEST_F(CliSynth, PlaySendsWhatRenderWritesToTheAudioDevice)
{
    const std::string tone = Tone("tone.sdif", 440, 0.5f);
    const std::string raw = dir.File("played.raw");
    const std::string home = Home("home", KoCaptureDeviceConfig(raw));
    const CliRun play = Run("play " + Q(tone), home);
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.err.find("ALSA"), std::string::npos) << "probing messages leak:\n" << play.err;

    const std::string rendered = dir.File("rendered.wav");
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(rendered)).status, 0);
    const Sound expected = ReadSound(rendered);
    const std::string bytes = KoReadFileText(raw);
    std::vector<float> captured(bytes.size() / sizeof(float));
    std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
    size_t first = 0;
    while (first < captured.size() && captured[first] == 0.0f)
        ++first;
    size_t expectedFirst = 0;
    while (expectedFirst < expected.samples.size() && expected.samples[expectedFirst] == 0.0f)
        ++expectedFirst;
    first -= first % 2;
    expectedFirst -= expectedFirst % 2;
    ASSERT_GT(captured.size(), first + 2 * 20000);
    for (size_t i = 0; i < 2 * 20000; ++i)
        ASSERT_NEAR(captured[first + i], expected.samples[expectedFirst + i], 2.0 / 32768) << "sample " << i;
}

TEST_F(CliSynth, PlayWithoutAnAudioDeviceSaysSo)
{
    const std::string home = Home("home", kNoAudioDeviceConfig);
    const CliRun run = Run("-q play " + Q(Tone("tone.sdif", 440, 0.2f)), home);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("korvo-cli: Could not play the partials.\nNo audio output could be opened"),
              std::string::npos) << run.err;
}

TEST_F(CliSynth, CtrlCStopsPlaybackCleanly)
{
    // Ten hours of sound: the null device takes it as fast as it can, which
    // still lasts far longer than the test waits.
    const std::string tone = Tone("long.sdif", 440, 36000.0f);
    const std::string home = dir.File("home");
    KoWriteAudioHome(home, kNullDeviceConfig);
    const std::string err = dir.File("stderr");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        execl(KORVO_CLI, KORVO_CLI, "play", tone.c_str(), nullptr);
        _exit(127);
    }
    // Wait until playback has started (the engine logs its set-up), then
    // interrupt it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (KoReadFileText(err).find("oversample 32") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGINT);

    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "play did not stop on Ctrl-C";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(KoReadFileText(err).find("korvo-cli: stopped"), std::string::npos) << KoReadFileText(err);
}

}
