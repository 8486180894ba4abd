#pragma once

#include "analysis/KoFFT.h"
#include "synth/IFFT.h"
#include "synth/SynthModel.h"

#include <memory>
#include <vector>

// The kernel with the engine's parameters and buffers, outside the engine:
// renders single blocks and steady sinusoids overlap-added at the hop.
class KoKernelRig {
public:
    static constexpr int N = SynthModel::kBlockSize;
    static constexpr int O = SynthModel::kOversample;
    static constexpr int K = SynthModel::kWindowPoints;
    static constexpr int kHop = SynthModel::kHopSize;

    KoKernelRig() : fft(N)
    {
        float* re = nullptr;
        float* im = nullptr;
        make_oversampled_window(N, O, K, &re, &im);
        tableReal.reset(re);
        tableImag.reset(im);
        fill_tri_window(triangle, N);
        fill_inverse_window(inverse, N, triangle);
    }

    // One block of `count` sinusoids; the result is N samples.
    std::vector<float> Block(const float* f, const float* phase, const float* a, const float* noise,
                             int count)
    {
        std::vector<float> block(N);
        synthesize_sinusoids_with_noise(f, phase, a, count, N, O, K, fft.Real(), fft.Imag(),
                                        tableReal.get(), tableImag.get(), inverse, fft, noise,
                                        block.data());
        return block;
    }

    std::vector<float> Block1(float f, float phase, float a, float noise = 0)
    {
        return Block(&f, &phase, &a, &noise, 1);
    }

    // A sinusoid of amplitude 1 at hz, block after block with the engine's
    // phase advance, overlap-added at the hop: `blocks` hops of output.
    std::vector<double> Steady(double hz, int blocks)
    {
        const float f = float(hz * N / SynthModel::kSampleRate);
        double phase = 0;
        double previousF = 0;
        std::vector<float> previous(N, 0.0f);
        std::vector<double> out;
        for (int b = 0; b < blocks; ++b) {
            phase += 4.31969 * previousF - 1.9634954 * double(f);
            previousF = f;
            const std::vector<float> current = Block1(f, float(phase), 1.0f);
            for (int j = 0; j < kHop; ++j)
                out.push_back(double(previous[64 + kHop + j]) + double(current[64 + j]));
            previous = current;
        }
        return out;
    }

    KoFFT fft;
    std::unique_ptr<float[]> tableReal;
    std::unique_ptr<float[]> tableImag;
    float triangle[N];
    float inverse[N];
};
