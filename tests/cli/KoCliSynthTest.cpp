/*
 * Runs korvo-cli's analyze, synth, render, play and generate subcommands and checks the partials
 * and sound they produce. Written sounds are read with libsndfile. What play sends to the audio
 * device is captured through an ALSA default device that a temporary HOME's configuration points
 * at a raw file or a null device. Levels are measured with a single-bin DFT on the left channel,
 * and play's log is parsed for its partial counts. CliSynth builds one-partial documents and those
 * HOME prefixes; the Ctrl-C test forks and execs the binary itself so that it can signal
 * korvo-cli's own process.
 */
#include "KoAudioDevices.h"
#include "KoCliRunner.h"
#include "KoTestSounds.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The threads of a running process (the audio stream runs one of its own).
int ThreadCount(pid_t process)
{
    std::error_code error;
    int count = 0;
    // Counts the entries of /proc/PID/task. A directory that cannot be read, as for a process
    // already gone, ends the count early and can give 0.
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(process) + "/task", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    // Zero channels, as in a Sound that failed to open, gives 0 frames instead of a division by
    // zero.
    sf_count_t Frames() const { return channels ? sf_count_t(samples.size()) / channels : 0; }
};

Sound ReadSound(const std::string& path, int* format = nullptr)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Sound sound;
    // An unopened file yields a Sound with rate and channels 0 and no samples, and format is left
    // unwritten.
    if (!file)
        return sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.samples.resize(size_t(info.frames * info.channels));
    // Reads every frame at once into the interleaved buffer sized frames × channels.
    sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    if (format)
        *format = info.format;
    return sound;
}

// The interleaved float stereo that ALSA's file device captured.
std::vector<float> ReadCapture(const std::string& path)
{
    const std::string bytes = KoReadFileText(path);
    // Trailing bytes short of a whole float are dropped.
    std::vector<float> captured(bytes.size() / sizeof(float));
    // memcpy moves the raw bytes into floats without reinterpreting the string's storage.
    std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
    return captured;
}

// The index of the first frame that is not silent (the device primes with
// silence before playback).
size_t FirstSoundingFrame(const std::vector<float>& interleaved)
{
    size_t i = 0;
    while (i < interleaved.size() && interleaved[i] == 0.0f)
        ++i;
    // Halving the first non-zero sample's index gives its stereo frame; an all-silent capture
    // gives size / 2, one past the last frame.
    return i / 2;
}

// Amplitude of frequency hz in the left channel of interleaved stereo,
// frames [from, from + count), by a single-bin DFT.
double LeftToneAmplitude(const std::vector<float>& interleaved, size_t from, size_t count, double hz)
{
    // The angular step assumes 44100 Hz, so the helper measures only sounds at that rate.
    const double w = 2.0 * M_PI * hz / 44100.0;
    double c = 0, s = 0;
    for (size_t n = 0; n < count; ++n) {
        const double x = interleaved[2 * (from + n)];
        c += x * std::cos(w * double(n));
        s += x * std::sin(w * double(n));
    }
    // For a sinusoid of amplitude A over whole cycles, the sums reach A·count/2, so doubling and
    // dividing by count returns A: a 0.25 tone measures 0.25.
    return 2.0 * std::hypot(c, s) / double(count);
}

// The number after the last "label" in a log: play logs the engine's figures
// of the previous run when it starts, and of its own when it ends.
int LoggedCount(const std::string& log, const std::string& label)
{
    const size_t at = log.rfind(label);
    // Returns -1 when the label never appears; the last occurrence is used so that the current
    // run's figures win over the previous run's.
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + label.size());
}

// Adds builders for one-partial documents and for HOME prefixes that redirect ALSA's default
// device.
class CliSynth : public KoCliTest {
protected:
    // One partial at `frequency` Hz, amplitude 0.25, from `start` for
    // `seconds`, points every 10 ms, saved with the given analysis rate.
    std::string Tone(const std::string& name, float frequency, float seconds, double rate = 44100, float start = 0)
    {
        Ko_ParSet set(0, true);
        auto partial = std::make_unique<Ko_Par>(4, 0);
        // The points run from start to start + seconds inclusive, so a 1 s tone gets 101 points.
        const int points = int(seconds / 0.01f) + 1;
        for (int k = 0; k < points; ++k) {
            const float point[4] = {start + 0.01f * float(k), frequency, 0.25f, 0.0f};
            partial->AppendElem(point, 4);
        }
        partial->UpdateStats();
        set.AppendElem(partial.release());
        set.UpdateTimeSet();
        const std::string path = dir.File(name);
        // The rate goes into the table as analysis-srate, which synth uses as its output rate
        // unless --rate is given.
        EXPECT_TRUE(Write1TRCFile(path.c_str(), set, {{"analysis-srate", rate}}));
        return path;
    }

    // A HOME whose ALSA default device is `pcm` (an .asoundrc body).
    std::string Home(const std::string& name, const std::string& pcm)
    {
        const std::string home = dir.File(name);
        KoWriteAudioHome(home, pcm);
        // Returned as an environment prefix for Run, which places it before the command.
        return "HOME=" + Q(home) + " ";
    }
};

TEST_F(CliSynth, AnalyzeFindsTheTonesAndKeepsTheRate)
{
    const std::string sound = dir.File("two.wav");
    // Two tones mixed and lowered, 1.5 s long at 48000 Hz.
    ASSERT_TRUE(KoMakeSound(sound, "1.5 sine 440 synth 1.5 sine mix 660 gain -n -6", 48000));
    const std::string out = dir.File("two.sdif");
    // No -q, so the log reaches stderr for the closing-message check.
    const CliRun run = Run("analyze " + Q(sound) + " -o " + Q(out) + " --min-pitch 60");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Closing sound file"), std::string::npos);

    Ko_ParSet set(0, true);
    KoNameValueTable table;
    ASSERT_TRUE(Read1TRCFile(out.c_str(), set, table));
    // The sound's own 48000 Hz rate is stored with the partials.
    EXPECT_EQ(KoNameValueText(table.at("analysis-srate")), "48000");
    int found = 0;
    for (float target : {440.0f, 660.0f}) {
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const Ko_Par& p = *set.Partial(i);
            // A partial counts when it lasts over 1 s and its middle point lies within 1 Hz of a
            // target; a tone split into two such partials would push the total past 2.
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
    // Unreadable inputs and unknown output extensions give 1; malformed or out-of-range values
    // give 2.
    for (const auto& c : cases) {
        // -q comes before the subcommand, as a global option.
        const CliRun run = Run("-q " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

TEST_F(CliSynth, SynthWritesMono16BitAiffAtTheAnalysisRate)
{
    // 1000 Hz for 1 s, starting at 0.5 s, with 22050 Hz in the table.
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
    // The sound is mono, so sample 5512 is the frame at 0.25 s, before the partial starts at 0.5
    // s.
    EXPECT_EQ(sound.samples[size_t(0.25 * 22050)], 0.0f);  // silence before the partial
    float peak = 0;
    for (float s : sound.samples)
        peak = std::max(peak, std::fabs(s));
    // The peak follows the partial's 0.25 amplitude within 0.01.
    EXPECT_NEAR(peak, 0.25f, 0.01f);

    // --rate overrides the table's rate.
    ASSERT_EQ(Run("-q synth " + Q(tone) + " -o " + Q(out) + " --rate 8000").status, 0);
    EXPECT_EQ(ReadSound(out).rate, 8000);
}

TEST_F(CliSynth, RenderFollowsSpeedAndTheExtension)
{
    const std::string tone = Tone("tone.sdif", 440, 2.0f);
    const std::string normal = dir.File("normal.wav"), fast = dir.File("fast.flac");
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(normal)).status, 0);
    // Speed 2 and -6 dB, written as FLAC because of the extension.
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(fast) + " --speed 2 --db -6").status, 0);
    int format = 0;
    const Sound a = ReadSound(normal, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, 44100);
    const Sound b = ReadSound(fast, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    // Double speed halves the length, so 2 s of tone becomes about 1 s.
    EXPECT_NEAR(double(b.Frames()) / double(a.Frames()), 0.5, 0.02);
    float peakA = 0, peakB = 0;
    for (float s : a.samples)
        peakA = std::max(peakA, std::fabs(s));
    for (float s : b.samples)
        peakB = std::max(peakB, std::fabs(s));
    // -6 dB is a gain of 10^(-6/20), about 0.501, on the peak.
    EXPECT_NEAR(peakB / peakA, std::pow(10.0, -6.0 / 20), 0.02);
}

// The default ALSA device writes what it is sent to a file, as raw
// interleaved float stereo, after some buffers of priming silence.
TEST_F(CliSynth, PlaySendsWhatRenderWritesToTheAudioDevice)
{
    const std::string tone = Tone("tone.sdif", 440, 0.5f);
    const std::string raw = dir.File("played.raw");
    // KoCaptureDeviceConfig makes the default device write raw floats into played.raw.
    const std::string home = Home("home", KoCaptureDeviceConfig(raw));
    const CliRun play = Run("play " + Q(tone), home);
    ASSERT_EQ(play.status, 0) << play.err;
    // Without -q the log is on stderr, but device probing must leave no ALSA messages there.
    EXPECT_EQ(play.err.find("ALSA"), std::string::npos) << "probing messages leak:\n" << play.err;

    const std::string rendered = dir.File("rendered.wav");
    ASSERT_EQ(Run("-q render " + Q(tone) + " -o " + Q(rendered)).status, 0);
    const Sound expected = ReadSound(rendered);
    const std::string bytes = KoReadFileText(raw);
    std::vector<float> captured(bytes.size() / sizeof(float));
    std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
    // Skips the device's priming silence, and below the rendered file's leading zeros, so both
    // start at their first sound.
    size_t first = 0;
    while (first < captured.size() && captured[first] == 0.0f)
        ++first;
    size_t expectedFirst = 0;
    while (expectedFirst < expected.samples.size() && expected.samples[expectedFirst] == 0.0f)
        ++expectedFirst;
    // Rounding down to an even index keeps both starts on a left-channel sample, so the channels
    // line up.
    first -= first % 2;
    expectedFirst -= expectedFirst % 2;
    // 20000 stereo frames, about 0.45 s of the 0.5 s tone, are compared.
    ASSERT_GT(captured.size(), first + 2 * 20000);
    for (size_t i = 0; i < 2 * 20000; ++i)
        ASSERT_NEAR(captured[first + i], expected.samples[expectedFirst + i], 2.0 / 32768) << "sample " << i;
}

TEST_F(CliSynth, PlayWithoutAnAudioDeviceSaysSo)
{
    // kNoAudioDeviceConfig leaves play no output it can open.
    const std::string home = Home("home", kNoAudioDeviceConfig);
    const CliRun run = Run("-q play " + Q(Tone("tone.sdif", 440, 0.2f)), home);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("korvo-cli: Could not play the partials.\nNo audio output could be opened"),
              std::string::npos) << run.err;
}

TEST_F(CliSynth, CtrlCStopsPlaybackCleanly)
{
    // An hour of sound: the null device takes it as fast as it can, which
    // still lasts far longer than the test needs to interrupt it once
    // playback runs (a longer file only makes the reading slower).
    const std::string tone = Tone("long.sdif", 440, 3600.0f);
    const std::string home = dir.File("home");
    KoWriteAudioHome(home, kNullDeviceConfig);
    const std::string err = dir.File("stderr");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, before exec, so the test's own environment is untouched.
        setenv("HOME", home.c_str(), 1);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // stderr goes to a file that the parent polls for the set-up log.
        dup2(fd, STDERR_FILENO);
        // exec replaces the child with korvo-cli directly, with no shell or timeout in between, so
        // the SIGINT below reaches the player itself.
        execl(KORVO_CLI, KORVO_CLI, "play", tone.c_str(), nullptr);
        // Reached only if exec fails; _exit skips the test framework's exit handling in the forked
        // copy.
        _exit(127);
    }
    // Wait until playback runs: the engine has logged its set-up and the
    // audio stream's thread has started. Then interrupt it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto playing = [&] {
        // Both conditions must hold: the set-up log line and at least two threads, the second
        // being the audio stream's.
        return KoReadFileText(err).find("oversample 32") != std::string::npos && ThreadCount(child) >= 2;
    };
    while (!playing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Kill and reap on failure so that no player outlives the test.
    if (!playing()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "play did not start: " << KoReadFileText(err);
    }
    // SIGINT is what Ctrl-C sends.
    kill(child, SIGINT);

    int status = 0;
    pid_t done = 0;
    // The same 60 s deadline bounds the wait for exit; WNOHANG lets the loop check the clock
    // between polls.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "play did not stop on Ctrl-C";
    }
    // A clean stop is a normal exit with status 0 and the stopped message, not death by the
    // signal.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(KoReadFileText(err).find("korvo-cli: stopped"), std::string::npos) << KoReadFileText(err);
}

TEST_F(CliSynth, AnalyzeWritesTheSameFileOnAnyNumberOfThreads)
{
    const std::string dense = dir.File("dense.wav");
    const std::string low = dir.File("low.wav");
    const std::string high = dir.File("high.wav");
    ASSERT_TRUE(KoMakeDenseSound(dense, 4));
    ASSERT_TRUE(KoMakeSpeechLikeSound(low, true));
    ASSERT_TRUE(KoMakeSpeechLikeSound(high, false));
    const struct {
        std::string sound;
        const char* minimumPitch;
    } sounds[] = {{dense, "32"}, {low, "60"}, {high, "100"}, {KORVO_EXAMPLES_DIR "/chord.wav", "32"}};
    for (const auto& sound : sounds) {
        const std::string arguments = "-q analyze " + Q(sound.sound) + " --min-pitch " + sound.minimumPitch + " -o ";
        const std::string single = dir.File("single.sdif");
        // One thread gives the reference bytes.
        ASSERT_EQ(Run(arguments + Q(single) + " --threads 1").status, 0) << sound.sound;
        const std::vector<char> expected = KoReadFileBytes(single);
        // Guards against comparing two trivially small files.
        ASSERT_GT(expected.size(), 1000u);
        // The empty string runs with the default thread count.
        for (const char* threads : {" --threads 2", " --threads 4", ""}) {
            const std::string shared = dir.File("shared.sdif");
            ASSERT_EQ(Run(arguments + Q(shared) + threads).status, 0) << sound.sound << threads;
            // Byte-for-byte equality, so the order of the partials and every value must match.
            EXPECT_TRUE(KoReadFileBytes(shared) == expected) << sound.sound << threads;
        }
    }
}

TEST_F(CliSynth, ThreadsAndPartialLimitsMustBeWholeNumbersInRange)
{
    const std::string tone = Tone("tone.sdif", 440, 0.2f);
    const std::string sound = dir.File("tone.wav");
    ASSERT_TRUE(KoMakeSound(sound, "0.2 sine 440"));
    const std::string analyze = "analyze " + Q(sound) + " -o " + Q(dir.File("o.sdif")) + " --threads ";
    const std::string render = "render " + Q(tone) + " -o " + Q(dir.File("o.wav")) + " --max-partials ";
    const std::string play = "play " + Q(tone) + " --max-partials ";
    // Rejected are zero, fractions, words, negatives and values past the top; analyze refuses 65
    // threads and render refuses 65537 partials.
    for (const std::string& arguments :
         {analyze + "0", analyze + "2.5", analyze + "x", analyze + "65", render + "0", render + "1.5", render + "65537",
          play + "-1", play + "many"}) {
        const CliRun run = Run("-q " + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        // Every rejection uses the same wording, followed by the command's own upper bound.
        EXPECT_NE(run.err.find("needs a whole number from 1 to"), std::string::npos) << arguments << "\n" << run.err;
    }
    // 64 threads and a limit of 1 partial are the accepted edges checked here.
    EXPECT_EQ(Run("-q " + analyze + "64").status, 0);
    EXPECT_EQ(Run("-q " + render + "1").status, 0);
}

// The dense sound's analysis keeps more than 512 partials alive at once; by
// default all of them sound.
TEST_F(CliSynth, PlayingADenseAnalysisSkipsNothingByDefault)
{
    const std::string sound = dir.File("dense.wav");
    // The analysis of this sound keeps more than 512 partials alive at once.
    ASSERT_TRUE(KoMakeDenseSound(sound, 3));
    const std::string partials = dir.File("dense.sdif");
    ASSERT_EQ(Run("-q analyze " + Q(sound) + " -o " + Q(partials)).status, 0);
    const std::string raw = dir.File("played.raw");
    // A default device that writes raw floats to played.raw over a null slave.
    const std::string home = Home("home", "pcm.!default { type file slave.pcm { type null } file \"" + raw
                                              + "\" format \"raw\" }\n");

    const CliRun played = Run("play " + Q(partials), home);
    ASSERT_EQ(played.status, 0) << played.err;
    // By default nothing is limited: no partial is skipped, over 512 are computed at once, and the
    // table never fills.
    EXPECT_EQ(LoggedCount(played.err, "Maximum skipped partials: "), 0) << played.err;
    EXPECT_GT(LoggedCount(played.err, "Maximum computed partials: "), 512) << played.err;
    EXPECT_EQ(LoggedCount(played.err, "Table full events: "), 0) << played.err;
    const std::vector<float> captured = ReadCapture(raw);
    // More than 2.5 s of stereo at 44100 Hz, or 220500 floats, reached the device.
    EXPECT_GT(captured.size(), size_t(2 * 2.5 * 44100));

    // A limit of 512 caps the computed partials at exactly that number and forces some skips.
    const CliRun limited = Run("play " + Q(partials) + " --max-partials 512", home);
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_GT(LoggedCount(limited.err, "Maximum skipped partials: "), 0) << limited.err;
    EXPECT_EQ(LoggedCount(limited.err, "Maximum computed partials: "), 512) << limited.err;
}

// More partials than the limit: the quietest at each moment are skipped,
// wherever they stand in the set.
TEST_F(CliSynth, BeyondTheLimitTheQuietestAreSkipped)
{
    // Four quiet partials first, then 508 at 0.002 on a 40 Hz grid, then four
    // loud ones last; the eight of the table sit between grid lines.
    struct Listed {
        float hz;
        float amplitude;
        bool plays;  // at a limit of 512
    };
    // Each quiet amplitude lies below the grid's 0.002 and each loud one above it, so at any
    // moment the four quiet partials are the quietest.
    const Listed quiet[] = {{1120, 0.001f, false}, {3120, 0.0015f, false}, {5120, 0.0005f, false}, {7120, 0.0018f, false}};
    const Listed loud[] = {{2120, 0.004f, true}, {4120, 0.003f, true}, {6120, 0.005f, true}, {8120, 0.0025f, true}};
    Ko_ParSet set(0, true);
    auto add = [&](float hz, float amplitude) {
        auto partial = std::make_unique<Ko_Par>(4, 0);
        // 31 points 0.05 s apart, so every partial lasts from 0 to 1.5 s.
        for (int k = 0; k <= 30; ++k) {
            const float point[4] = {0.05f * float(k), hz, amplitude, 0.0f};
            partial->AppendElem(point, 4);
        }
        partial->UpdateStats();
        set.AppendElem(partial.release());
    };
    for (const Listed& l : quiet)
        add(l.hz, l.amplitude);
    // Grid lines at 100 + 40k Hz, up to 20380 Hz; the listed partials at 1120, 2120 and so on fall
    // midway, 20 Hz from the nearest grid line.
    for (int k = 0; k < 508; ++k)
        add(100.0f + 40.0f * float(k), 0.002f);
    for (const Listed& l : loud)
        add(l.hz, l.amplitude);
    set.UpdateTimeSet();
    const std::string partials = dir.File("table.sdif");
    ASSERT_TRUE(Write1TRCFile(partials.c_str(), set, {{"analysis-srate", 44100.0}}));

    const std::string raw = dir.File("played.raw");
    const std::string home = Home("home", "pcm.!default { type file slave.pcm { type null } file \"" + raw
                                              + "\" format \"raw\" }\n");
    // 4 + 508 + 4 = 516 partials, so a limit of 512 must skip exactly the four quiet ones, and
    // 4096 skips none.
    for (const char* limit : {"512", "4096"}) {
        const CliRun run = Run("play " + Q(partials) + " --max-partials " + limit, home);
        ASSERT_EQ(run.status, 0) << run.err;
        const bool all = std::string(limit) == "4096";
        EXPECT_EQ(LoggedCount(run.err, "Maximum skipped partials: "), all ? 0 : 4) << run.err;
        const std::vector<float> captured = ReadCapture(raw);
        // 8820 frames are 0.2 s at 44100 Hz; the measured second then ends at 1.2 s, inside the
        // 1.5 s partials.
        const size_t from = FirstSoundingFrame(captured) + 8820;  // 0.2 s in
        ASSERT_GT(captured.size(), 2 * (from + 44100));
        for (const Listed* table : {quiet, loud}) {
            for (int i = 0; i < 4; ++i) {
                const Listed& l = table[i];
                // Over exactly one second every whole-number frequency completes whole cycles, so
                // grid partials 20 Hz away add nothing to the measured bin.
                const double measured = LeftToneAmplitude(captured, from, 44100, l.hz);
                // A sounding partial must measure within 10% of its amplitude; a skipped one must
                // stay below 0.0001.
                if (all || l.plays)
                    EXPECT_NEAR(measured, l.amplitude, 0.1 * l.amplitude) << limit << " " << l.hz;
                else
                    EXPECT_LT(measured, 0.0001) << limit << " " << l.hz;
            }
        }
    }
}

}

namespace {

// generate makes harmonics at the asked levels; render plays them at those
// levels: the spectrum of the rendered sound has them, and nothing between.
TEST_F(CliSynth, GenerateThenRenderHasTheAskedHarmonicsAtTheirLevels)
{
    const std::string made = dir.File("made.sdif"), sound = dir.File("made.wav");
    // Four harmonics of 220 Hz for 1.5 s, the first at -12 dB, with the level falling 6 dB per
    // octave.
    const CliRun generate = Run("-q generate -o " + Q(made) + " --f0 220 --harmonics 4 --duration 1.5 --rolloff 6 --level -12");
    ASSERT_EQ(generate.status, 0) << generate.err;
    ASSERT_EQ(Run("-q render " + Q(made) + " -o " + Q(sound)).status, 0);
    const Sound rendered = ReadSound(sound);
    ASSERT_EQ(rendered.channels, 2);
    ASSERT_GT(rendered.Frames(), 44100);
    // Measured from 11025 frames, or 0.25 s, after the first sound.
    const size_t from = FirstSoundingFrame(rendered.samples) + 11025;
    for (int k = 1; k <= 4; ++k) {
        // -6 dB per doubling of k gives -12, -18, about -21.5 and -24 dB for harmonics 1 to 4.
        const double level = -12 - 6 * std::log2(double(k));
        const double measured = 20 * std::log10(LeftToneAmplitude(rendered.samples, from, 44100, 220.0 * k));
        EXPECT_NEAR(measured, level, 0.5) << "harmonic " << k;
    }
    // 330 Hz lies between the first two harmonics, and 1100 Hz is the fifth harmonic, which was
    // not asked for.
    EXPECT_LT(LeftToneAmplitude(rendered.samples, from, 44100, 330), 0.001);
    EXPECT_LT(LeftToneAmplitude(rendered.samples, from, 44100, 1100), 0.001);
}

TEST_F(CliSynth, GenerateRefusesWhatItCannotMake)
{
    const std::string out = Q(dir.File("x.sdif"));
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"generate -o " + out + " --f0 220 --harmonics 0 --duration 1", 2},
        {"generate -o " + out + " --f0 220 --harmonics 3", 2},
        {"generate -o " + out + " --f0 -5 --harmonics 3 --duration 1", 1},
        {"generate -o " + out + " --f0 220 --harmonics 3 --duration 1 --vibrato 5", 2},
        {"generate -o " + out + " --f0 220 --harmonics 3 --duration 1 --vibrato 5 x", 2},
        {"generate -o " + out + " --f0 220 --harmonics 3 --duration 1 --vibrato 5 50", 0},
    };
    // A zero or missing value, or a vibrato lacking its second number or given a word, is a usage
    // error (2); a negative f0 parses but cannot be made (1); a complete vibrato succeeds.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.arguments).status, c.status) << c.arguments;
}

}
