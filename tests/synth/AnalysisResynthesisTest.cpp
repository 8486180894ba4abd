#include "KoSynthTestUtil.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "synth/SynthFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

namespace {

// The whole road: a recorded harmonic sound analysed into partials and
// rendered back with their phases lines up with the original sample for
// sample, away from the ends where the partials fade in and out.
TEST(AnalysisResynthesis, AStationaryHarmonicSoundComesBackSampleForSample)
{
    KoTempDir dir;
    const std::string path = dir.File("harmonic.wav");
    ASSERT_EQ(KoRunCommand("sox -D -r 44100 -c 5 -n -b 16 " + KoShellQuote(path)
                               + " synth 3 sine 220 sine 440 sine 660 sine 880 sine 1100"
                                 " remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06",
                           dir.File("sox.log")),
              0);
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(sound);
    std::vector<float> original(size_t(info.frames));
    sf_readf_float(sound, original.data(), info.frames);
    sf_close(sound);

    KoAnalysisResult analysed;
    ASSERT_TRUE(KoAnalyzeSoundFile(path, 32, analysed));
    std::vector<double> resynthesised;
    SynthesizeWithPhaseSlots(*analysed.partials, info.samplerate, true,
                             [&](const float* samples, int count, int64_t, int64_t) {
                                 resynthesised.insert(resynthesised.end(), samples, samples + count);
                                 return true;
                             });
    resynthesised.resize(original.size(), 0.0);
    const size_t margin = size_t(0.1 * info.samplerate);
    const double snr = SnrDb(resynthesised, std::vector<double>(original.begin(), original.end()), margin,
                             original.size() - margin);
    EXPECT_GE(snr, 50.0);
}

}
