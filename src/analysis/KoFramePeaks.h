#pragma once

#include "analysis/KoPartialTracker.h"
#include "analysis/KoRealFFT.h"

#include <limits>
#include <memory>
#include <vector>

// The spectral peaks of analysis frames: Kaiser window, zero-phase FFT and
// peak picking, on any of a fixed number of threads at once. The window, the
// threshold weights and the sizes are shared and read-only; each thread
// index has its own FFT and spectrum arrays. A frame's peaks depend only on
// its samples, never on the thread that computed them.
//
// Construction and destruction on the analysis's own thread (FFTW planning
// takes the program's planner lock); Compute on any thread, at most one call
// per thread index at a time.
class KoFramePeaks {
public:
    KoFramePeaks(unsigned fftSize, unsigned windowLength, double alpha, unsigned sampleRate, unsigned threads);
    ~KoFramePeaks();
    KoFramePeaks(const KoFramePeaks&) = delete;
    KoFramePeaks& operator=(const KoFramePeaks&) = delete;

    // False when an FFT could not be planned.
    bool Ready() const;
    // Peaks above `hertz` are dropped after picking, so the threshold still
    // follows the loudest bin of the whole spectrum. Infinite by default.
    // Before the first Compute.
    void SetMaximumFrequency(double hertz) { mMaximumFrequency = hertz; }
    // Sum of the window's values (as floats, summed in double).
    double WindowSum() const { return mWindowSum; }

    // The peaks of the frame whose windowLength mono samples are in `mono`
    // (the window is applied in place), in increasing frequency, into
    // `peaks` (cleared first). thread < the pool's thread count.
    void Compute(float* mono, unsigned thread, std::vector<MagPeak>& peaks);

private:
    struct Workspace;

    unsigned mFFTSize;
    unsigned mWindowLength;
    unsigned mHalf;  // (windowLength - 1) / 2: the window's centre sample
    double mBinWidth;
    std::vector<float> mWindow;
    double mWindowSum = 0;
    double mMaximumFrequency = std::numeric_limits<double>::infinity();
    std::vector<double> mWeight;  // threshold weighting of each bin, dB
    std::vector<std::unique_ptr<Workspace>> mWorkspaces;
};
