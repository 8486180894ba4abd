#pragma once

#include "model/Ko_ParSet.h"
#include "synth/SynthModel.h"

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

constexpr double kTestTwoPi = 6.283185307179586476925286766559;

// The engine's sample rate and hop, which the tests' sounds and buffers use.
constexpr double kRate = SynthModel::kSampleRate;
constexpr int kHop = SynthModel::kHopSize;

// Appends a partial of (time, frequency, amplitude[, phase[, noise]]) rows to
// the set (which owns it) and returns it; the time index is not rebuilt.
inline Ko_Par* AddPartial(Ko_ParSet& set, const std::vector<std::vector<float>>& points)
{
    const int32_t width = int32_t(points.front().size());
    auto* partial = new Ko_Par(width, 0);
    for (const auto& point : points)
        partial->AppendElem(point.data(), width);
    partial->UpdateStats();
    set.AppendElem(partial);
    return partial;
}

// A steady partial from start to end (s) with points every `step` seconds.
inline Ko_Par* AddSteadyPartial(Ko_ParSet& set, float start, float end, float hz, float amplitude,
                                int width = 4, float noise = 0, float step = 0.05f)
{
    std::vector<std::vector<float>> points;
    const int count = std::max(1, int(std::lround((end - start) / step)));
    for (int i = 0; i <= count; ++i) {
        std::vector<float> point{start + (end - start) * float(i) / float(count), hz, amplitude};
        if (width > 3)
            point.push_back(0.0f);
        if (width > 4)
            point.push_back(noise);
        points.push_back(point);
    }
    return AddPartial(set, points);
}

struct TestSound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    sf_count_t Frames() const { return channels ? sf_count_t(samples.size()) / channels : 0; }
};

inline bool ReadTestSound(const std::string& path, TestSound* sound)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false;
    sound->rate = info.samplerate;
    sound->channels = info.channels;
    sound->samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_float(file, sound->samples.data(), info.frames);
    sf_close(file);
    return read == info.frames;
}

// SNR (dB) of x[from, to) against the sinusoid of the given frequency and
// amplitude whose phase fits x best.
inline double SinusoidSnrDb(const std::vector<double>& x, size_t from, size_t to, double hz,
                            double rate, double amplitude)
{
    const double w = kTestTwoPi * hz / rate;
    double c = 0;
    double s = 0;
    for (size_t n = from; n < to; ++n) {
        c += x[n] * std::cos(w * double(n));
        s += x[n] * std::sin(w * double(n));
    }
    const double phase = std::atan2(s, c);
    double signal = 0;
    double error = 0;
    for (size_t n = from; n < to; ++n) {
        const double exact = amplitude * std::cos(w * double(n) - phase);
        signal += exact * exact;
        error += (x[n] - exact) * (x[n] - exact);
    }
    return 10.0 * std::log10(signal / error);
}

// SNR (dB) of x against an exact signal of the same length.
inline double SnrDb(const std::vector<double>& x, const std::vector<double>& exact, size_t from,
                    size_t to)
{
    double signal = 0;
    double error = 0;
    for (size_t n = from; n < to; ++n) {
        signal += exact[n] * exact[n];
        error += (x[n] - exact[n]) * (x[n] - exact[n]);
    }
    return 10.0 * std::log10(signal / error);
}

// Amplitude of frequency hz in x[from, to) (a single-bin DFT).
inline double ToneAmplitude(const float* x, size_t stride, size_t from, size_t to, double hz,
                            double rate)
{
    const double w = kTestTwoPi * hz / rate;
    double c = 0;
    double s = 0;
    for (size_t n = from; n < to; ++n) {
        c += double(x[n * stride]) * std::cos(w * double(n));
        s += double(x[n * stride]) * std::sin(w * double(n));
    }
    return 2.0 * std::hypot(c, s) / double(to - from);
}
