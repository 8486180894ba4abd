/*
 * Builds the Kaiser window, its sum, the per-bin threshold weights and one FFT workspace per
 * thread index once. Compute then windows a frame, lays it out zero-phase on that index's FFT and
 * passes the half spectrum to PickPeaks. Peaks above the maximum frequency are trimmed afterwards.
 */
#include "analysis/KoFramePeaks.h"

#include "analysis/KaiserWindow.h"
#include "analysis/KoAnalyzeLP.h"

#include <algorithm>

struct KoFramePeaks::Workspace {
    // Only bins 0 to fftSize / 2 - 1 are kept, so the Nyquist bin is never read.
    explicit Workspace(unsigned fftSize) : fft(int(fftSize)), re(fftSize / 2), im(fftSize / 2), power(fftSize / 2) {}

    KoRealFFT fft;
    std::vector<float> re;
    std::vector<float> im;
    std::vector<double> power;  // (2 Re X)^2 + (2 Im X)^2
};

KoFramePeaks::KoFramePeaks(unsigned fftSize, unsigned windowLength, double alpha, unsigned sampleRate,
                           unsigned threads)
    : mFFTSize(fftSize),
      mWindowLength(windowLength),
      mHalf((windowLength - 1) / 2),
      mBinWidth(double(sampleRate) / double(fftSize)),
      mWindow(windowLength),
      mWeight(fftSize / 2)
{
    {
        // The window is built in double and kept as float, so the sum below adds the float values
        // that are actually applied.
        std::vector<double> shape(windowLength);
        KaiserWindow::create(shape, alpha);
        std::copy(shape.begin(), shape.end(), mWindow.begin());
    }
    for (float w : mWindow)
        mWindowSum += double(w);
    for (size_t k = 0; k < mWeight.size(); ++k)
        mWeight[k] = PeakThresholdWeighting(double(k) * mBinWidth);
    // Even with threads 0 there is one workspace, so thread index 0 is always valid.
    for (unsigned thread = 0; thread < std::max(threads, 1u); ++thread)
        mWorkspaces.push_back(std::make_unique<Workspace>(fftSize));
}

KoFramePeaks::~KoFramePeaks() = default;

bool KoFramePeaks::Ready() const
{
    return std::all_of(mWorkspaces.begin(), mWorkspaces.end(),
                       [](const std::unique_ptr<Workspace>& workspace) { return workspace->fft.Ready(); });
}

void KoFramePeaks::Compute(float* mono, unsigned thread, std::vector<MagPeak>& peaks)
{
    Workspace& work = *mWorkspaces[thread];
    for (unsigned i = 0; i < mWindowLength; ++i)
        mono[i] *= mWindow[i];

    // Zero phase: the window's centre sample goes to index 0, its first half
    // wraps round to the end of the buffer; the samples between the two
    // halves stay zero from frame to frame.
    float* input = work.fft.Input();
    std::copy(mono + mHalf, mono + mWindowLength, input);
    // Example: with windowLength 5, mHalf is 2, so mono[2..4] go to input[0..2] and mono[0..1] go
    // to input[fftSize - 2] and input[fftSize - 1].
    std::copy(mono, mono + mHalf, input + (mFFTSize - mHalf));
    work.fft.Forward();

    const float* spectrum = work.fft.Output();
    const size_t bins = mFFTSize / 2;
    for (size_t k = 0; k < bins; ++k) {
        work.re[k] = spectrum[2 * k];
        work.im[k] = spectrum[2 * k + 1];
        const double x = 2.0 * double(work.re[k]);
        const double y = 2.0 * double(work.im[k]);
        work.power[k] = x * x + y * y;
    }
    // A sinusoid of amplitude A peaks near A * windowSum / 2 in magnitude, so the scale 2 /
    // windowSum brings peak amplitudes back to A.
    PickPeaks(work.power.data(), mWeight.data(), work.re.data(), work.im.data(), bins, mBinWidth,
              2.0 / mWindowSum, peaks);
    // The trim applies only when the limit is below half the sampling rate, bins * binWidth. For
    // example, 44100 Hz and 4096 points give 2048 bins of about 10.77 Hz, so the limit must be
    // below 22050 Hz.
    if (mMaximumFrequency < double(bins) * mBinWidth) {
        // In increasing frequency: the peaks above the limit are at the end.
        while (!peaks.empty() && double(peaks.back().frequency) > mMaximumFrequency)
            peaks.pop_back();
    }
}
