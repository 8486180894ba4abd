#pragma once

#include "analysis/KoPartialTracker.h"
#include "model/Ko_ParSet.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Spectral peak analysis of a sound file, frame by frame, feeding the partial
// tracker. Called on the main thread, which it may share the work with
// threads of its own.

// The largest FFT an analysis may use (points): 2^22, 16 Mi floats per array.
constexpr unsigned kMaxAnalysisFFTSize = 1u << 22;

// The threshold's frequency weighting in dB: -6 at 0 Hz rising to +6 at
// 20 kHz, so high partials pass a lower effective threshold.
double PeakThresholdWeighting(double frequency);

// Peak picking on one frame's spectrum. power[k] = (2 Re X[k])^2 + (2 Im X[k])^2
// and weight[k] = PeakThresholdWeighting(k * binWidth) for the bins [0, bins),
// bins = FFT size / 2; re and im are the transform itself. A bin j in
// [1, bins - 2] is a peak when its level in dB is strictly above both
// neighbours' and, plus its weight, strictly above max(loudest level - 50 dB,
// -90 dB). Each peak is refined by parabolic interpolation of the levels; its
// amplitude is the interpolated magnitude times amplitudeScale. `peaks` is
// cleared and filled in increasing frequency.
void PickPeaks(const double* power, const double* weight, const float* re, const float* im,
               size_t bins, double binWidth, double amplitudeScale, std::vector<MagPeak>& peaks);

// Reads the `length` frames starting at frame `start` (which may be negative)
// and sums their channels into mono[0..length-1]. Frames outside
// [firstFrame, totalFrames) read as zeros. readBuffer holds whole frames and
// is filled as often as needed. False when ReadSamples fails.
bool ReadMonoWindow(SNDFILE* sound, int64_t start, unsigned length, unsigned channels,
                    unsigned firstFrame, unsigned totalFrames, std::vector<float>& readBuffer,
                    float* mono);

// Analyses frameCount frames, hopSize apart from firstFrame on, of the open
// sound file (channels, totalFrames) with a Kaiser window (windowLength odd,
// alpha) and an FFT of fftSize points, and appends the tracked partials to
// `output`. minimumPitch (Hz) only informs the caller's choice of sizes.
// True when every frame was processed; false on a set-up error, a read
// failure or cancellation (through SetReadProgress), each logged. Partials
// already appended stay in `output`.
//
// `threads` (clamped to [1, kMaxAnalysisThreads]) share the work: the
// peaks of the next frame and the predictions of the live tracks are
// computed while the current frame is tracked, cut into units that do not
// depend on the number of threads, and combined in a fixed order. The
// partials are the same, bit for bit, with any number of threads. The
// sound file, the progress calls and the log are used on the calling thread
// only; with one thread no other thread is started.
//
// No peak above maximumPitch (Hz) is picked, so no partial is tracked there;
// the default, or any value at or above half the sampling rate, changes
// nothing.
bool AnalyzeAndTrack(unsigned fftSize, unsigned windowLength, double alpha, float minimumPitch,
                     unsigned hopSize, unsigned sampleRate, unsigned frameCount, SNDFILE* sound,
                     unsigned channels, unsigned firstFrame, unsigned totalFrames, Ko_ParSet& output,
                     unsigned threads = 1, float maximumPitch = std::numeric_limits<float>::infinity());
