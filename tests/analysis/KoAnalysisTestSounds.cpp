/*
 * Builds the sound files that the analysis tests read, in one of two ways: sox synthesizes a
 * signal, or libsndfile writes given float samples into a temporary folder. The stereo ramp
 * fixture uses the second way, then reopens the file and keeps the handle until TearDown closes
 * it.
 */
#include "KoAnalysisTestSounds.h"


std::string KoMakeTestSound(const KoTempDir& dir, const std::string& name, const std::string& synthArgs,
                            int channels, int rate, int bits)
{
    const std::string path = dir.File(name);
    const std::string command = "sox -D -r " + std::to_string(rate) + " -c " + std::to_string(channels)
        + " -n -b " + std::to_string(bits) + " " + KoShellQuote(path) + " synth " + synthArgs;
    // A nonzero exit fails the calling test, but the path is still returned. The command is
    // printed with the failure.
    EXPECT_EQ(KoRunCommand(command, path + ".log"), 0) << command;
    return path;
}

std::string KoWriteFloatSound(const KoTempDir& dir, const std::string& name, const std::vector<float>& samples,
                              int channels, int rate)
{
    const std::string path = dir.File(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    if (sound) {
        // The count is in frames, not samples: 200 interleaved floats over 2 channels are 100
        // frames. Any remainder from the division is dropped.
        EXPECT_EQ(sf_writef_float(sound, samples.data(), sf_count_t(samples.size()) / channels),
                  sf_count_t(samples.size()) / channels);
        sf_close(sound);
    }
    return path;
}

void KoStereoRampTest::SetUp()
{
    for (int i = 0; i < kFrames; ++i) {
        samples.push_back(float(i) / 128.0f);
        samples.push_back(-float(i) / 256.0f);
    }
    // Frame 64 holds 0.5 on the left and -0.25 on the right.
    const std::string path = KoWriteFloatSound(dir, "ramp.wav", samples, 2);
    SF_INFO info{};
    sound = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
}

void KoStereoRampTest::TearDown()
{
    if (sound)
        sf_close(sound);
}
