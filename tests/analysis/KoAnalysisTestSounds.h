#pragma once

#include "KoTestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

// Sounds the analysis tests read.

// A sound made by sox without dither: `sox -D -r RATE -c CHANNELS -n -b BITS
// OUT synth SYNTHARGS`; CHANNELS generators fill that many channels. Fails
// the calling test when sox fails.
std::string KoMakeTestSound(const KoTempDir& dir, const std::string& name, const std::string& synthArgs,
                            int channels = 1, int rate = 44100, int bits = 24);

// A 32-bit float WAV with exactly these interleaved samples, for tests that
// need sample values sox cannot make.
std::string KoWriteFloatSound(const KoTempDir& dir, const std::string& name, const std::vector<float>& samples,
                              int channels, int rate = 44100);

// A stereo float sound of kFrames frames, open for reading: left = frame / 128,
// right = -frame / 256, so the channel sum is frame / 256.
class KoStereoRampTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr int kFrames = 100;
    KoTempDir dir;
    std::vector<float> samples;  // interleaved
    SNDFILE* sound = nullptr;
};
