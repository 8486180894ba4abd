#pragma once

#include "KoSynthTestUtil.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "synth/SynthFile.h"

#include <sndfile.h>

#include <optional>
#include <string>
#include <vector>

// The whole road for a stationary harmonic sound: sox makes 3 s of 220 Hz
// with four harmonics (16 bit) in `dir`, the analysis turns it into partials
// (minimum pitch 32 Hz) and phase-accurate synthesis renders them back. The
// result is the SNR in dB of the rendering against the sound, sample by
// sample, away from the first and last 0.1 s where the partials fade;
// nothing when the sound could not be made or analysed.
inline std::optional<double> KoHarmonicResynthesisSnr(const KoTempDir& dir)
{
    const std::string path = dir.File("harmonic.wav");
    if (KoRunCommand("sox -D -r 44100 -c 5 -n -b 16 " + KoShellQuote(path)
                         + " synth 3 sine 220 sine 440 sine 660 sine 880 sine 1100"
                           " remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06",
                     dir.File("sox.log"))
        != 0)
        return std::nullopt;
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound)
        return std::nullopt;
    std::vector<float> original(size_t(info.frames));
    sf_readf_float(sound, original.data(), info.frames);
    sf_close(sound);

    KoAnalysisResult analysed;
    if (!KoAnalyzeSoundFile(path, 32, analysed))
        return std::nullopt;
    std::vector<double> resynthesised;
    SynthesizeWithPhaseSlots(*analysed.partials, info.samplerate, true,
                             [&](const float* samples, int count, int64_t, int64_t) {
                                 resynthesised.insert(resynthesised.end(), samples, samples + count);
                                 return true;
                             });
    resynthesised.resize(original.size(), 0.0);
    const size_t margin = size_t(0.1 * info.samplerate);
    return SnrDb(resynthesised, std::vector<double>(original.begin(), original.end()), margin,
                 original.size() - margin);
}
