#include "synth/IFFT.h"

#include "analysis/KoFFT.h"
#include "model/KoPhase.h"
#include "synth/KoFastSinCos.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

namespace {


// Target rms of the noise table's magnitudes: with it, a noise band of
// amplitude a carries about the power of a sinusoid of amplitude a.
constexpr double kNoiseMagnitudeRms = 0.057;
constexpr uint64_t kNoiseSeed = 0x4B4F52564F4E5345ull;  // fixed: the table never changes

uint64_t SplitMix64(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A noise band covers 2 * 15 + 1 bins.
constexpr int kNoiseBandBins = 2 * kNoiseHalfWidth + 1;
// The filter offset e of a band, in 1/8 bins, lies in [-3, 4] (see
// synthesize_sinusoids_with_noise).
constexpr int kLowestFilterOffset = -3;
constexpr int kFilterOffsets = 8;

struct KernelTables {
    // The noise values, continued past the end by the first kNoiseBandBins of
    // them, so a band reads them without wrapping.
    float noiseReal[kNoiseTableSize + kNoiseBandBins];
    float noiseImag[kNoiseTableSize + kNoiseBandBins];
    float filterReal[kNoiseFilterSize];
    float filterImag[kNoiseFilterSize];
    // The filter as a band reads it: bandFilter[e - kLowestFilterOffset][j]
    // is filter entry kNoiseFilterCentre + 8 * (j - 15) + e, for the band's
    // bin j in [0, 31).
    float bandFilterReal[kFilterOffsets][kNoiseBandBins];
    float bandFilterImag[kFilterOffsets][kNoiseBandBins];

    KernelTables()
    {
        FillNoise();
        FillFilter();
        std::copy(noiseReal, noiseReal + kNoiseBandBins, noiseReal + kNoiseTableSize);
        std::copy(noiseImag, noiseImag + kNoiseBandBins, noiseImag + kNoiseTableSize);
        for (int e = 0; e < kFilterOffsets; ++e) {
            for (int j = 0; j < kNoiseBandBins; ++j) {
                const int m = kNoiseFilterCentre + kNoiseFilterPerBin * (j - kNoiseHalfWidth) + e + kLowestFilterOffset;
                bandFilterReal[e][j] = filterReal[m];
                bandFilterImag[e][j] = filterImag[m];
            }
        }
    }

    // Gaussian white noise (Box-Muller over a fixed SplitMix64 stream), its
    // DFT in double precision, divided by 512 and scaled to the target rms.
    void FillNoise()
    {
        constexpr int n = kNoiseTableSize;
        double sequence[n];
        uint64_t state = kNoiseSeed;
        for (int i = 0; i < n; i += 2) {
            const double u1 = (double(SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
            const double u2 = double(SplitMix64(state) >> 11) / 9007199254740992.0;
            const double radius = std::sqrt(-2.0 * std::log(u1));
            sequence[i] = radius * std::cos(kKoTwoPi * u2);
            sequence[i + 1] = radius * std::sin(kKoTwoPi * u2);
        }
        double re[n];
        double im[n];
        double sumSquares = 0;
        for (int k = 0; k < n; ++k) {
            double sr = 0;
            double si = 0;
            for (int i = 0; i < n; ++i) {
                const double angle = -kKoTwoPi * double((int64_t(k) * i) % n) / n;
                sr += sequence[i] * std::cos(angle);
                si += sequence[i] * std::sin(angle);
            }
            re[k] = sr / n;
            im[k] = si / n;
            sumSquares += re[k] * re[k] + im[k] * im[k];
        }
        im[0] = 0;
        im[n / 2] = 0;
        const double scale = kNoiseMagnitudeRms / std::sqrt(sumSquares / n);
        for (int k = 0; k < n; ++k) {
            noiseReal[k] = float(re[k] * scale);
            noiseImag[k] = float(im[k] * scale);
        }
    }

    // H(z) = (1 + 3z^-1 + 3z^-2 + z^-3) / (1 - 2.9258685z^-1 + 2.8580608z^-2
    // - 0.9320209z^-3) at w = 2 pi delta / 512, over H(1).
    void FillFilter()
    {
        auto response = [](double delta) {
            const std::complex<double> z1 = std::polar(1.0, -kKoTwoPi * delta / kNoiseTableSize);
            const std::complex<double> z2 = z1 * z1;
            const std::complex<double> z3 = z2 * z1;
            const std::complex<double> numerator = double(kLowpassX[0]) + double(kLowpassX[1]) * z1
                + double(kLowpassX[2]) * z2 + double(kLowpassX[3]) * z3;
            const std::complex<double> denominator = 1.0 - double(kLowpassY[1]) * z1
                - double(kLowpassY[2]) * z2 - double(kLowpassY[3]) * z3;
            return numerator / denominator;
        };
        const std::complex<double> dc = response(0.0);
        for (int m = 0; m < kNoiseFilterSize; ++m) {
            const std::complex<double> value
                = response(double(m - kNoiseFilterCentre) / kNoiseFilterPerBin) / dc;
            filterReal[m] = float(value.real());
            filterImag[m] = float(value.imag());
        }
        filterReal[kNoiseFilterCentre] = 1.0f;
        filterImag[kNoiseFilterCentre] = 0.0f;
    }
};

// Built during static initialisation, before any engine runs: the audio
// thread only reads them.
const KernelTables gTables;

// The start indices of the noise bands: a lock-free counter hashed, so any
// thread may draw (the C library's rand() takes a lock). A block reserves
// one counter value per sinusoid at once and hashes them one by one.
constexpr uint64_t kNoiseCounterStep = 0x9E3779B97F4A7C15ull;
std::atomic<uint64_t> gNoiseCounter{0x853C49E6748FEA9Bull};

class NoiseStarts {
public:
    explicit NoiseStarts(int count)
        : mState(gNoiseCounter.fetch_add(kNoiseCounterStep * uint64_t(count > 0 ? count : 0),
                                         std::memory_order_relaxed))
    {
    }
    uint32_t Next()
    {
        uint64_t state = mState;
        mState += kNoiseCounterStep;
        return uint32_t(SplitMix64(state) >> 32) % kNoiseTableSize;
    }

private:
    uint64_t mState;
};

// Adds the sinusoid's K bins from k0 - (K - 1)/2 that lie in [0, N/2] to the
// spectrum: (a/2) e^(i phi) times the window spectrum at the bin's offset
// from f, which the table holds every 1/O bin (d is f's offset from k0 in
// 1/O bins, rounded).
void AddSinusoid(float* __restrict spectrumReal, float* __restrict spectrumImag, const float* __restrict tableReal,
                 const float* __restrict tableImag, int k0, int d, float re, float im, int O, int K, int tableCentre,
                 int half)
{
    const int first = k0 - (K - 1) / 2;
    const int low = std::max(first, 0);
    const int high = std::min(first + K, half + 1);
    for (int k = low; k < high; ++k) {
        const int index = tableCentre + O * (k - k0) + d;
        spectrumReal[k] += re * tableReal[index] - im * tableImag[index];
        spectrumImag[k] += re * tableImag[index] + im * tableReal[index];
    }
}

// Adds the noise band of 31 bins around k0 that lie in [0, N/2]: gain times
// the noise values from r on, filtered by the low-pass at each bin's offset
// from f (e is f's offset from k0 in 1/8 bins, rounded).
void AddNoiseBand(float* __restrict spectrumReal, float* __restrict spectrumImag, int k0, int e, uint32_t r,
                  float gain, int half)
{
    const int first = k0 - kNoiseHalfWidth;
    const int low = std::max(first, 0) - first;
    const int high = std::min(first + kNoiseBandBins, half + 1) - first;
    const float* __restrict noiseReal = gTables.noiseReal + r;
    const float* __restrict noiseImag = gTables.noiseImag + r;
    const float* __restrict filterReal = gTables.bandFilterReal[e - kLowestFilterOffset];
    const float* __restrict filterImag = gTables.bandFilterImag[e - kLowestFilterOffset];
    for (int j = low; j < high; ++j) {
        const float nr = gain * noiseReal[j];
        const float ni = gain * noiseImag[j];
        spectrumReal[first + j] += nr * filterReal[j] - ni * filterImag[j];
        spectrumImag[first + j] += nr * filterImag[j] + ni * filterReal[j];
    }
}

// Brings f (bins) into [0, N): the same as adding or subtracting N until it
// fits, without looping on huge values.
float WrapBins(float f, int N)
{
    if (f >= 0.0f && f < float(N))
        return f;
    float wrapped = std::fmod(f, float(N));
    if (wrapped < 0.0f)
        wrapped += float(N);
    return wrapped < float(N) ? wrapped : 0.0f;
}

}

const float kLowpassX[4] = {1.0f, 3.0f, 3.0f, 1.0f};
const float kLowpassY[4] = {1.0f, 2.9258685f, -2.8580608f, 0.9320209f};

const float* const noise_real_table = gTables.noiseReal;
const float* const noise_imag_table = gTables.noiseImag;
const float* const noise_filter_real = gTables.filterReal;
const float* const noise_filter_imag = gTables.filterImag;

float* make_oversampled_window(int N, int O, int K, float** outReal, float** outImag)
{
    const int64_t size = int64_t(N) * O;
    if (N <= 0 || O <= 0 || K < 0 || size > (int64_t(1) << 24))
        return nullptr;
    const int L = O * (K + 1);
    const int h = L / 2;

    // Bin m of the window's N * O-point DFT (zero-padded) is W(m / O). Only
    // h + 1 bins are needed, so they are summed directly in double
    // precision: cheaper than planning an FFT of N * O points, and exact.
    std::vector<double> window(static_cast<size_t>(N));
    for (int n = 0; n < N; ++n)
        window[size_t(n)] = 0.54 - 0.46 * std::cos(kKoTwoPi * n / N);
    std::vector<std::complex<double>> bins(static_cast<size_t>(h + 1));
    for (int m = 0; m <= h; ++m) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < N; ++n)
            sum += window[size_t(n)] * std::polar(1.0, -kKoTwoPi * double(m) * n / double(size));
        bins[size_t(m)] = sum;
    }

    auto tableReal = std::make_unique<float[]>(size_t(L));
    auto tableImag = std::make_unique<float[]>(size_t(L));
    // W(-x) = conj(W(x)) for a real window.
    for (int c = 0; c < h; ++c) {
        tableReal[c] = float(bins[size_t(h - c)].real());
        tableImag[c] = float(-bins[size_t(h - c)].imag());
    }
    tableReal[h] = float(bins[0].real());
    tableImag[h] = 0.0f;
    for (int c = h + 1; c < L; ++c) {
        tableReal[c] = float(bins[size_t(c - h)].real());
        tableImag[c] = float(bins[size_t(c - h)].imag());
    }
    *outImag = tableImag.release();
    *outReal = tableReal.release();
    return *outReal;
}

void fill_tri_window(float* tri, int N)
{
    const int start = N / 8;
    const int half = 3 * N / 8;
    std::fill(tri, tri + N, 0.0f);
    for (int i = 0; i < half; ++i) {
        tri[start + i] = float(i) / float(half);
        tri[start + half + i] = float(half - i) / float(half);
    }
}

void fill_inverse_window(float* inv, int N, const float* tri)
{
    for (int n = 0; n < N; ++n)
        inv[n] = float(tri[n] / (N * (0.54 - 0.46 * std::cos(kKoTwoPi * n / N))));
}

void synthesize_sinusoids_with_noise(const float* frequencies, const float* phases,
                                     const float* amplitudes, int count, int N, int O, int K,
                                     float* spectrumReal, float* spectrumImag,
                                     const float* tableReal, const float* tableImag,
                                     const float* inverseWindow, KoFFT& fft, const float* noises,
                                     float* block)
{
    const int half = N / 2;
    const int tableCentre = O * (K + 1) / 2;
    std::memset(spectrumReal, 0, sizeof(float) * size_t(N));
    std::memset(spectrumImag, 0, sizeof(float) * size_t(N));
    NoiseStarts noiseStarts(count);

    // The phases' cosines and sines, a batch at a time.
    constexpr int kBatch = 64;
    float cosines[kBatch];
    float sines[kBatch];
    for (int i = 0; i < count; ++i) {
        if (i % kBatch == 0)
            KoFastSinCos(phases + i, std::min(kBatch, count - i), cosines, sines);
        const float a = amplitudes[i];
        if (!(a > 0.0f) || !std::isfinite(frequencies[i]))
            continue;
        const float f = WrapBins(frequencies[i], N);
        const float b = noises[i];
        float sineAmplitude = a;
        float noiseAmplitude = b;
        if (b > 0.0f) {
            sineAmplitude = a * std::sqrt(1.0f - b);
            noiseAmplitude = a * std::sqrt(2.0f * b);
        }
        const int k0 = int(f + 0.5f);

        const float halfAmplitude = sineAmplitude * 0.5f;
        if (halfAmplitude > 0.0f) {
            const float c = cosines[i % kBatch];
            const float s = sines[i % kBatch];
            const int d = int(0.5f + float(O) * (float(k0) - f));
            AddSinusoid(spectrumReal, spectrumImag, tableReal, tableImag, k0, d, halfAmplitude * c,
                        halfAmplitude * s, O, K, tableCentre, half);
        }

        if (3.0f * noiseAmplitude > 0.0f) {
            const float gain = 3.0f * noiseAmplitude * float(kNoiseTableSize);
            // k0 - f lies in (-0.5, 0.5] (in [-0.5, 0.5 + 2^-20] after
            // rounding), so e lies in [-3, 4].
            const int e = std::clamp(int(0.5f + float(kNoiseFilterPerBin) * (float(k0) - f)), kLowestFilterOffset,
                                     kLowestFilterOffset + kFilterOffsets - 1);
            AddNoiseBand(spectrumReal, spectrumImag, k0, e, noiseStarts.Next(), gain, half);
        }
    }

    spectrumReal[0] *= 2.0f;
    spectrumImag[0] = 0.0f;
    spectrumReal[half] *= 2.0f;
    spectrumImag[half] = 0.0f;
    for (int k = 1; k < half; ++k) {
        spectrumReal[N - k] = spectrumReal[k];
        spectrumImag[N - k] = -spectrumImag[k];
    }
    fft.IDFT(spectrumReal, spectrumImag);

    float* out = block ? block : spectrumReal;
    for (int n = 0; n < N; ++n)
        out[n] = spectrumReal[n] * inverseWindow[n];
}
