/*
 * Turns a stretch of a sound file into samples the engine can play. KoPreparePlaybackSound reads
 * the stretch, subtracts the partials for a residual, and resamples the result with
 * KoAtEngineRate.
 */
#include "synth/KoPlaybackSound.h"

#include "synth/KoResidual.h"
#include "synth/SynthModel.h"

#include <cmath>

std::vector<float> KoAtEngineRate(const KoSoundStretch& stretch)
{
    const double rate = SynthModel::kSampleRate;
    // An empty stretch returns here, so in.size() - 1 below never wraps around.
    if (stretch.sampleRate == int(rate) || stretch.sampleRate <= 0 || stretch.samples.empty())
        return stretch.samples;
    const std::vector<float>& in = stretch.samples;
    const double step = double(stretch.sampleRate) / rate;
    // Output positions run from 0 up to the last input sample. For example, 5 samples at 22050 Hz
    // give step 0.5 and count floor(4 / 0.5) + 1 = 9, and the ninth position lands on input 4.
    const size_t count = size_t(std::floor(double(in.size() - 1) / step)) + 1;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double position = double(i) * step;
        const size_t before = size_t(position);
        const double fraction = position - double(before);
        // At the final position before + 1 can be past the end, so the last sample stands in for
        // it.
        const float next = before + 1 < in.size() ? in[before + 1] : in[before];
        out[i] = float(double(in[before]) * (1.0 - fraction) + double(next) * fraction);
    }
    return out;
}

bool KoPreparePlaybackSound(KoPlaybackSoundKind kind, const Ko_ParSet& set, const std::string& path,
                            double startTime, double endTime, std::vector<float>& samples,
                            double* stretchStart)
{
    KoSoundStretch stretch;
    if (!KoReadSoundStretch(path, startTime, endTime, stretch))
        return false;
    if (kind == KoPlaybackSoundKind::kResidual && !KoSubtractPartials(set, stretch))
        return false;
    samples = KoAtEngineRate(stretch);
    *stretchStart = stretch.StartTime();
    return true;
}
