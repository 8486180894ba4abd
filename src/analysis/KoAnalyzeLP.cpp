#include "analysis/KoAnalyzeLP.h"

#include "analysis/KoFramePeaks.h"
#include "analysis/KoWorkerPool.h"
#include "analysis/KoSoundFile.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace {

// The read buffer holds at most this many samples (all channels), 1 MiB, so
// a long window of a many-channel file is read in pieces.
constexpr size_t kReadBufferSamples = size_t(1) << 18;

double LevelDb(double power)
{
    return 10.0 * std::log10(power);
}

bool ValidSettings(unsigned fftSize, unsigned windowLength, unsigned hopSize, unsigned sampleRate,
                   unsigned channels)
{
    if (fftSize > kMaxAnalysisFFTSize) {
        KoLog("FFT size %u exceeds the largest analysis FFT of %u points", fftSize, kMaxAnalysisFFTSize);
        return false;
    }
    if (windowLength == 0 || windowLength > fftSize || hopSize == 0 || sampleRate == 0 || channels == 0) {
        KoLog("Analysis settings out of range: fftsize %u, windsize %u, hopsize %u, rate %u, channels %u",
              fftSize, windowLength, hopSize, sampleRate, channels);
        return false;
    }
    return true;
}

}

double PeakThresholdWeighting(double frequency)
{
    return 6.090680100755668 - 12.090680100755668 * std::pow(0.0075, frequency * 0.00005);
}

void PickPeaks(const double* power, const double* weight, const float* re, const float* im,
               size_t bins, double binWidth, double amplitudeScale, std::vector<MagPeak>& peaks)
{
    peaks.clear();
    if (bins < 3)
        return;
    // Levels are only taken where needed: a strict maximum in dB is a strict
    // maximum in power, and the loudest level is the level of the largest power.
    const double loudest = LevelDb(*std::max_element(power, power + bins));
    const double threshold = std::max(loudest - 50.0, -90.0);
    for (size_t j = 1; j + 2 <= bins; ++j) {
        if (!(power[j] > power[j - 1] && power[j] > power[j + 1]))
            continue;
        const double a = LevelDb(power[j - 1]);
        const double b = LevelDb(power[j]);
        const double c = LevelDb(power[j + 1]);
        if (!(b > a && b > c && b + weight[j] > threshold))
            continue;
        // Offset of the parabola's vertex in bins, within (-0.5, 0.5). A silent
        // neighbour (-inf dB) leaves no parabola: keep the bin itself.
        double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
        if (!std::isfinite(offset))
            offset = 0.0;
        const std::complex<double> here(re[j], im[j]);
        const std::complex<double> below(re[j - 1], im[j - 1]);
        const std::complex<double> above(re[j + 1], im[j + 1]);
        const std::complex<double> z = here - 0.25 * offset * (below - above);
        MagPeak peak;
        peak.amplitude = float(amplitudeScale * std::abs(z));
        peak.frequency = float((double(j) + offset) * binWidth);
        peak.phase = float(std::atan2(z.imag(), z.real()));
        peaks.push_back(peak);
    }
}

bool ReadMonoWindow(SNDFILE* sound, int64_t start, unsigned length, unsigned channels,
                    unsigned firstFrame, unsigned totalFrames, std::vector<float>& readBuffer,
                    float* mono)
{
    unsigned filled = 0;
    int64_t frame = start;
    while (filled < length && frame < int64_t(firstFrame)) {
        mono[filled++] = 0.0f;
        ++frame;
    }
    const int64_t available = int64_t(totalFrames) - frame;
    unsigned toRead = available > 0 ? unsigned(std::min<int64_t>(length - filled, available)) : 0;
    const unsigned chunkFrames = unsigned(readBuffer.size() / channels);
    while (toRead > 0) {
        const unsigned count = std::min(toRead, chunkFrames);
        if (!ReadSamples(sound, unsigned(frame), readBuffer.data(), count))
            return false;
        const float* sample = readBuffer.data();
        for (unsigned i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (unsigned channel = 0; channel < channels; ++channel)
                sum += *sample++;
            mono[filled++] = sum;
        }
        frame += count;
        toRead -= count;
    }
    std::fill(mono + filled, mono + length, 0.0f);
    return true;
}

namespace {

// Live tracks per unit of the frame's parallel work: enough that a unit
// outweighs taking it, few enough that threads share a frame evenly. Fixed,
// so the work is cut the same way whatever the number of threads.
constexpr size_t kTracksPerUnit = 16;

// One analysis frame on its way through the loop: its samples, then its
// peaks.
struct FrameSlot {
    std::vector<float> mono;
    std::vector<MagPeak> peaks;
    bool read = false;      // mono holds the frame's samples
    bool analysed = false;  // peaks holds the frame's peaks
};

}

bool AnalyzeAndTrack(unsigned fftSize, unsigned windowLength, double alpha, float minimumPitch,
                     unsigned hopSize, unsigned sampleRate, unsigned frameCount, SNDFILE* sound,
                     unsigned channels, unsigned firstFrame, unsigned totalFrames, Ko_ParSet& output,
                     unsigned threads)
{
    if (!ValidSettings(fftSize, windowLength, hopSize, sampleRate, channels))
        return false;
    threads = std::clamp(threads, 1u, kMaxAnalysisThreads);
    // Estimated plans: no second-long measuring before the first frame, and
    // the same partials from the same file in every run.
    KoFramePeaks framePeaks(fftSize, windowLength, alpha, sampleRate, threads);
    if (!framePeaks.Ready()) {
        KoLog("FFT Setup error");
        return false;
    }
    KoLog("Window sum is %f", framePeaks.WindowSum());
    const unsigned half = (windowLength - 1) / 2;

    // Every buffer is made here, once; the frame loop allocates only when the
    // peak or track lists outgrow their capacity.
    const size_t chunkFrames = std::max<size_t>(1, std::min<size_t>(windowLength, kReadBufferSamples / channels));
    std::vector<float> readBuffer(chunkFrames * channels);
    FrameSlot slots[2];
    for (FrameSlot& slot : slots)
        slot.mono.resize(windowLength);
    KoPartialTracker tracker(output, hopSize, sampleRate);
    KoWorkerPool pool(threads);

    // Frame m is tracked while the next frame's peaks are computed: with
    // more than one thread its samples are read one frame ahead. Reading,
    // progress and the log stay on this thread.
    const bool readAhead = threads > 1;
    auto read = [&](unsigned m, FrameSlot& slot) {
        const int64_t position = int64_t(firstFrame) + int64_t(m) * hopSize;
        slot.analysed = false;
        slot.read = ReadMonoWindow(sound, position - half, windowLength, channels, firstFrame, totalFrames,
                                   readBuffer, slot.mono.data());
        return slot.read;
    };
    bool nextFailed = false;
    for (unsigned m = 0; m < frameCount; ++m) {
        if (!SetReadProgress(int64_t(m), int64_t(frameCount), false)) {
            KoLog("Cancelled");
            return false;
        }
        FrameSlot& current = slots[m % 2];
        if (nextFailed || (!current.read && !read(m, current))) {
            KoLog("Read file failed!");
            return false;
        }
        if (!current.analysed) {
            framePeaks.Compute(current.mono.data(), 0, current.peaks);
            current.analysed = true;
        }
        FrameSlot* next = nullptr;
        if (readAhead && m + 1 < frameCount) {
            next = &slots[(m + 1) % 2];
            if (!read(m + 1, *next)) {
                nextFailed = true;
                next = nullptr;
            }
        }

        // Unit 0 computes the next frame's peaks; the others choose the
        // peaks of this frame for kTracksPerUnit live tracks each.
        const size_t tracks = tracker.BeginFrame();
        const size_t trackUnits = (tracks + kTracksPerUnit - 1) / kTracksPerUnit;
        pool.Run(1 + trackUnits, [&](size_t unit, unsigned thread) {
            if (unit == 0) {
                if (next) {
                    framePeaks.Compute(next->mono.data(), thread, next->peaks);
                    next->analysed = true;
                }
                return;
            }
            const size_t first = (unit - 1) * kTracksPerUnit;
            tracker.ChooseTracks(current.peaks, int(m), first, std::min(tracks, first + kTracksPerUnit));
        });
        const float time = float(double(firstFrame + int64_t(m) * hopSize) / double(sampleRate));
        tracker.FinishFrame(current.peaks, int(m), time);
        current.read = false;
    }
    // No masking stage withholds peaks from the tracker.
    const int maskedPeaks = 0;
    KoLog("Masked peak count is %d", maskedPeaks);
    return true;
}
