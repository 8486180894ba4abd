#pragma once

#include <cstdint>

class KoFFT;

// The inverse-FFT oscillator bank: one block of N samples for any number of
// sinusoids (with noise) is drawn as a few bins each into an N-point spectrum
// and inverted with a single FFT.
//
// A sinusoid of amplitude a, frequency f (in bins of the N-point FFT, that is
// Hz * N / sample rate) and phase phi (radians, at sample 0 of the block)
// contributes a * tri[n] * cos(2 pi f n / N + phi) to sample n of the block,
// tri being the triangle of fill_tri_window (length 3N/4 from N/8, peak 1 at
// N/2), so blocks overlap-added at a hop of 3N/8 join seamlessly. The match
// is approximate: only the K bins around f of the window's spectrum are drawn.
//
// Threads: synthesize_sinusoids_with_noise runs on the audio thread. It
// allocates nothing, takes no lock and does no I/O; all arrays belong to the
// caller. The other functions allocate and run on the main thread.

// Size of the noise tables and of the noise filter table.
constexpr int kNoiseTableSize = 512;
constexpr int kNoiseFilterSize = 256;  // 8 entries per bin, offsets -16 ... +15.875 bins
constexpr int kNoiseFilterCentre = 128;
constexpr int kNoiseFilterPerBin = 8;
constexpr int kNoiseHalfWidth = 15;    // noise bands span k0 - 15 ... k0 + 15

// 512 complex values: the DFT, divided by 512, of a fixed real white-noise
// sequence of our own (generated once from a fixed seed, scaled so that the
// magnitudes have an rms of 0.057). Conjugate-symmetric; read cyclically.
extern const float* const noise_real_table;
extern const float* const noise_imag_table;

// The frequency response of the noise band's third-order low-pass at offsets
// (m - 128) / 8 bins, normalised to 1 + 0i at offset 0.
extern const float* const noise_filter_real;
extern const float* const noise_filter_imag;

// Numerator and feedback terms of the noise low-pass (direct form II):
// w = x + Y1 z1 + Y2 z2 + Y3 z3, y = X0 w + X1 z1 + X2 z2 + X3 z3. The same
// filter shapes the noise of phase-accurate synthesis.
extern const float kLowpassX[4];
extern const float kLowpassY[4];

// The spectrum W of the N-point periodic Hamming window, oversampled O times,
// over K + 1 bins: L = O * (K + 1) complex entries, entry c holding W at an
// offset of (c - L / 2) / O bins (W(x) = sum_n w[n] e^(-2 pi i x n / N)).
// Drawn at bin k with offset k - f, it makes the IFFT a windowed sinusoid of
// frequency f bins. Allocates both tables with new[] and hands
// them to the caller (*outReal, *outImag); returns *outReal, or null (and no
// output) when N * O is 0.
float* make_oversampled_window(int N, int O, int K, float** outReal, float** outImag);

// tri[N/8 + i] = i / (3N/8) rising, then falling back to 0 over the next
// 3N/8 samples; 0 elsewhere. N floats.
void fill_tri_window(float* tri, int N);

// inv[n] = tri[n] / (N * hamming[n]): undoes the window and the FFT's scale
// and applies the triangle. N floats.
void fill_inverse_window(float* inv, int N, const float* tri);

// Renders one block (the phases' cosines and sines within 2^-23, see
// KoFastSinCos). frequencies (bins), phases (radians), amplitudes
// (linear) and noises (noise share, 0 ... 1) hold `count` values each;
// sinusoids with amplitude <= 0 are skipped. spectrumReal/spectrumImag are N
// floats of work space (pass fft.Real() and fft.Imag() to transform without
// copies); tableReal/tableImag come from make_oversampled_window(N, O, K).
// The windowed block goes to `block` (N floats), or stays in spectrumReal when
// block is null.
void synthesize_sinusoids_with_noise(const float* frequencies, const float* phases,
                                     const float* amplitudes, int count, int N, int O, int K,
                                     float* spectrumReal, float* spectrumImag,
                                     const float* tableReal, const float* tableImag,
                                     const float* inverseWindow, KoFFT& fft, const float* noises,
                                     float* block = nullptr);
