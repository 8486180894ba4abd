#include "analysis/KoAnalyzeLP.h"

#include "analysis/KoFramePeaks.h"
#include "analysis/KoWorkerPool.h"
#include "analysis/KoSoundFile.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"

#include <algorithm>
#include <atomic>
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

// Live tracks per unit of a frame's parallel work: enough that a unit
// outweighs taking it, few enough that threads share a frame evenly. Fixed,
// so the work is cut the same way whatever the number of threads.
constexpr size_t kTracksPerUnit = 16;
// Frames in flight: the one being finished, the one being tracked, the next
// (its peaks) and the one after (its samples).
constexpr unsigned kFrameSlots = 4;

// One analysis frame on its way through the loop: its samples, then its
// peaks, then its tracking.
struct FrameSlot {
    std::vector<float> mono;
    std::vector<MagPeak> peaks;
    bool read = false;      // mono holds the frame's samples
    bool analysed = false;  // peaks holds the frame's peaks
};

// The frame loop of AnalyzeAndTrack. The tracking of a frame is cut in two:
// the choices of its live tracks (their predictions, the bulk of the
// analysis) and the settling of claims, births and ends. Each frame's
// parallel section settles the previous frame, computes the next frame's
// peaks, and then makes this frame's choices; meanwhile the calling thread
// reads the samples of the frame after next. With one thread the same steps
// run in the same order on the calling thread, without reading ahead.
class FrameLoop {
public:
    FrameLoop(unsigned windowLength, unsigned hopSize, unsigned sampleRate, unsigned frameCount, SNDFILE* sound,
              unsigned channels, unsigned firstFrame, unsigned totalFrames, KoFramePeaks& framePeaks,
              KoPartialTracker& tracker, KoWorkerPool& pool)
        : mWindowLength(windowLength), mHopSize(hopSize), mSampleRate(sampleRate), mFrameCount(frameCount),
          mSound(sound), mChannels(channels), mFirstFrame(firstFrame), mTotalFrames(totalFrames),
          mFramePeaks(framePeaks), mTracker(tracker), mPool(pool),
          mReadAhead(pool.Threads() > 1 ? 2 : 0),
          mReadBuffer(std::max<size_t>(1, std::min<size_t>(windowLength, kReadBufferSamples / channels)) * channels)
    {
        for (FrameSlot& slot : mSlots)
            slot.mono.resize(windowLength);
    }

    // True when every frame was tracked; false, logged, on a cancel or a
    // read failure, with the frames before it tracked.
    bool Run()
    {
        for (unsigned m = 0; m < mFrameCount; ++m) {
            if (!SetReadProgress(int64_t(m), int64_t(mFrameCount), false)) {
                FinishPending();
                KoLog("Cancelled");
                return false;
            }
            FrameSlot& current = Slot(m);
            if (!current.read && !Read(m)) {
                FinishPending();
                KoLog("Read file failed!");
                return false;
            }
            if (!current.analysed) {
                mFramePeaks.Compute(current.mono.data(), 0, current.peaks);
                current.analysed = true;
            }
            if (mReadAhead > 0 && m + 1 < mFrameCount && !Slot(m + 1).read)
                Read(m + 1);
            Section(m);
        }
        FinishPending();
        return true;
    }

private:
    FrameSlot& Slot(unsigned m) { return mSlots[m % kFrameSlots]; }

    // The frame's centre, seconds.
    float Time(unsigned m) const
    {
        return float(double(mFirstFrame + int64_t(m) * mHopSize) / double(mSampleRate));
    }

    // Reads frame m's samples into its slot, unless a frame before it failed
    // to read. Calling thread only.
    bool Read(unsigned m)
    {
        FrameSlot& slot = Slot(m);
        slot.analysed = false;
        slot.read = false;
        if (mReadFailed)
            return false;
        const int64_t position = int64_t(mFirstFrame) + int64_t(m) * mHopSize;
        slot.read = ReadMonoWindow(mSound, position - (mWindowLength - 1) / 2, mWindowLength, mChannels, mFirstFrame,
                                   mTotalFrames, mReadBuffer, slot.mono.data());
        mReadFailed = !slot.read;
        return slot.read;
    }

    // Settles the claims, births and ends of the frame whose choices were
    // made last.
    void FinishPending()
    {
        if (mPending < 0)
            return;
        const unsigned frame = unsigned(mPending);
        mTracker.FinishFrame(Slot(frame).peaks, int(frame), Time(frame));
        Slot(frame).read = false;
        mPending = -1;
    }

    void Section(unsigned m)
    {
        FrameSlot& current = Slot(m);
        FrameSlot* next = m + 1 < mFrameCount && Slot(m + 1).read && !Slot(m + 1).analysed ? &Slot(m + 1) : nullptr;
        const unsigned after = m + 2;
        const bool readAfter = mReadAhead > 1 && after < mFrameCount && !Slot(after).read;
        // Settling the previous frame starts a track for each of its
        // unclaimed peaks at most.
        const size_t mostTracks = mTracker.Tracks().size() + (mPending >= 0 ? Slot(unsigned(mPending)).peaks.size() : 0);
        const size_t units = 2 + (mostTracks + kTracksPerUnit - 1) / kTracksPerUnit;
        std::atomic<bool> settled{false};
        size_t tracks = 0;  // written before `settled`, read after

        mPool.Run(
            units,
            [&](size_t unit, unsigned thread) {
                if (unit == 0) {
                    // Set on every way out, so that no unit waits forever.
                    struct Settled {
                        std::atomic<bool>& flag;
                        ~Settled() { flag.store(true, std::memory_order_release); }
                    } settledOnExit{settled};
                    FinishPending();
                    tracks = mTracker.BeginFrame(current.peaks);
                } else if (unit == 1) {
                    if (next) {
                        mFramePeaks.Compute(next->mono.data(), thread, next->peaks);
                        next->analysed = true;
                    }
                } else {
                    KoWaitForFlag(settled);
                    const size_t first = (unit - 2) * kTracksPerUnit;
                    if (first < tracks)
                        mTracker.ChooseTracks(current.peaks, int(m), first, std::min(tracks, first + kTracksPerUnit));
                }
            },
            [&] {
                if (readAfter)
                    Read(after);
            });
        mPending = m;
    }

    const unsigned mWindowLength;
    const unsigned mHopSize;
    const unsigned mSampleRate;
    const unsigned mFrameCount;
    SNDFILE* const mSound;
    const unsigned mChannels;
    const unsigned mFirstFrame;
    const unsigned mTotalFrames;
    KoFramePeaks& mFramePeaks;
    KoPartialTracker& mTracker;
    KoWorkerPool& mPool;
    const unsigned mReadAhead;  // frames read before their turn
    std::vector<float> mReadBuffer;
    FrameSlot mSlots[kFrameSlots];
    int64_t mPending = -1;  // the frame whose choices wait to be settled; -1: none
    bool mReadFailed = false;
};

}

bool AnalyzeAndTrack(unsigned fftSize, unsigned windowLength, double alpha, float minimumPitch,
                     unsigned hopSize, unsigned sampleRate, unsigned frameCount, SNDFILE* sound,
                     unsigned channels, unsigned firstFrame, unsigned totalFrames, Ko_ParSet& output,
                     unsigned threads, float maximumPitch)
{
    if (!ValidSettings(fftSize, windowLength, hopSize, sampleRate, channels))
        return false;
    threads = std::clamp(threads, 1u, kMaxAnalysisThreads);
    // Estimated plans: no second-long measuring before the first frame, and
    // the same partials from the same file in every run.
    KoFramePeaks framePeaks(fftSize, windowLength, alpha, sampleRate, threads);
    framePeaks.SetMaximumFrequency(double(maximumPitch));
    if (!framePeaks.Ready()) {
        KoLog("FFT Setup error");
        return false;
    }
    KoLog("Window sum is %f", framePeaks.WindowSum());

    // Every buffer is made here, once; the frame loop allocates only when the
    // peak or track lists outgrow their capacity.
    KoPartialTracker tracker(output, hopSize, sampleRate);
    KoWorkerPool pool(threads);
    FrameLoop loop(windowLength, hopSize, sampleRate, frameCount, sound, channels, firstFrame, totalFrames, framePeaks,
                   tracker, pool);
    if (!loop.Run())
        return false;
    // No masking stage withholds peaks from the tracker.
    const int maskedPeaks = 0;
    KoLog("Masked peak count is %d", maskedPeaks);
    return true;
}
