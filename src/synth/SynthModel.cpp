#include "synth/SynthModel.h"

#include "analysis/KoFFT.h"
#include "base/KoLog.h"
#include "model/Ko_ParSet.h"
#include "synth/IFFT.h"
#include "synth/KoClampToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

SynthModel* gSynthControl = nullptr;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// 2 pi * 352 / 512 and 2 pi * 160 / 512: with them the phase at a block's
// centre advances by the mean of the old and new frequencies over one hop.
constexpr double kPreviousFrequencyAdvance = 4.31969;
constexpr double kNewFrequencyBackoff = 1.9634954;
constexpr double kPhaseFoldLimit = 10000.0;  // radians
// Values of one point the engine reads; wider partials are not played.
constexpr int kMaxPointWidth = 64;

// Releases the set's lock on every path out of the locked section.
class TryLockedSet {
public:
    explicit TryLockedSet(Ko_ParSet* set) : mSet(set), mLocked(set && set->accessLock.try_lock()) {}
    ~TryLockedSet() { Unlock(); }
    bool Locked() const { return mLocked; }
    void Unlock()
    {
        if (mLocked)
            mSet->accessLock.unlock();
        mLocked = false;
    }

private:
    Ko_ParSet* mSet;
    bool mLocked;
};

}

SynthModel* SynthModel::SetupSynthModel()
{
    if (!gSynthControl)
        gSynthControl = new SynthModel;
    return gSynthControl;
}

SynthModel::SynthModel()
{
    mPhaseTables[0] = std::make_unique<PhaseTable>(kPhaseTableSlots);
    mPhaseTables[1] = std::make_unique<PhaseTable>(kPhaseTableSlots);
    Init(nullptr);
}

SynthModel::~SynthModel() = default;

bool SynthModel::Init(Ko_ParSet* set)
{
    mPlaying = false;
    mInitialized = false;
    mResync = false;

    if (!mFFT) {
        mFFT = std::make_unique<KoFFT>(kBlockSize);
        if (!mFFT->Ready()) {
            mFFT.reset();
            KoLog("Error setting up transform!");
            return false;
        }
        KoLog("oversample %d, window_points %d, outlen %d, srate %f, freqfactor %f", kOversample,
              kWindowPoints, kOutLength, kSampleRate, kBlockSize / kSampleRate);
    }

    mPlaySet = set;
    mEndTime = set ? set->maxTime : 0.0f;
    const float requestedStart = mStartTime;
    const float start = requestedStart > 0.0f ? requestedStart : 0.0f;
    mCurrentTime = start;

    float end = 0.0f;
    if (set) {
        for (int32_t i = 0; i < set->PartialCount(); ++i)
            end = std::max(end, set->Partial(i)->endTime);
    }
    const int samples = KoClampToInt(double(mTimeStretch) * kSampleRate * (double(end) - start));
    mBlocksLeft = std::max(0, KoClampToInt(0.5 + double(samples) / kHopSize - 1.0));
    mPosition = KoClampToInt(0.5 + double(start) * kSampleRate + kHopSize);

    if (!mBuffersReady) {
        float* tableReal = nullptr;
        float* tableImag = nullptr;
        if (!make_oversampled_window(kBlockSize, kOversample, kWindowPoints, &tableReal, &tableImag))
            return false;
        mTableReal.reset(tableReal);
        mTableImag.reset(tableImag);
        for (auto* array : {&mFrequencies, &mPhases, &mAmplitudes, &mNoises})
            *array = std::make_unique<float[]>(kMaxPartials);
        mTriangle = std::make_unique<float[]>(kBlockSize);
        mInverseWindow = std::make_unique<float[]>(kBlockSize);
        mBlocks[0] = std::make_unique<float[]>(kBlockSize);
        mBlocks[1] = std::make_unique<float[]>(kBlockSize);
        fill_tri_window(mTriangle.get(), kBlockSize);
        fill_inverse_window(mInverseWindow.get(), kBlockSize, mTriangle.get());
        mBuffersReady = true;
    }

    mBlockSelector = true;
    std::fill(mBlocks[0].get(), mBlocks[0].get() + kBlockSize, 0.0f);
    std::fill(mBlocks[1].get(), mBlocks[1].get() + kBlockSize, 0.0f);
    mPhaseTables[mCurrentTable]->clear();
    mPhaseTables[mCurrentTable]->ResetStatistics();
    mMaxComputed = 0;
    mMaxSkipped = 0;
    std::snprintf(mStatus, sizeof mStatus, "OK");
    mInitialized = true;
    return true;
}

int SynthModel::Stop(const char* status)
{
    std::snprintf(mStatus, sizeof mStatus, "%s", status);
    mPlaying = false;
    return 1;
}

// Keeps the entries of the partials still alive at t, in a cleared table
// that then becomes the current one: a partial that ends and comes back in a
// later block starts afresh, and the table never fills with the dead.
void SynthModel::CarryPhases(float t)
{
    const int other = 1 - mCurrentTable;
    PhaseTable& from = *mPhaseTables[mCurrentTable];
    PhaseTable& to = *mPhaseTables[other];
    to.clear();
    const int32_t partialCount = mPlaySet->PartialCount();
    for (int i = 0; i < from.SlotCount(); ++i) {
        const PhaseTable::entry& slot = from.Slot(i);
        if (!slot.used || slot.key < 0 || slot.key >= partialCount)
            continue;
        const Ko_Par* partial = mPlaySet->Partial(slot.key);
        if (partial->startTime <= t && t <= partial->endTime)
            to.insert(slot.key, slot.value);
    }
    mCurrentTable = other;
}

// Interpolates the partials of t's time slot into the kernel's inputs and
// advances their phases; returns how many were gathered. Under the lock.
int SynthModel::GatherPartials(float t, size_t slotIndex, float frequencyScale)
{
    Ko_ParSet& set = *mPlaySet;
    PhaseTable& table = *mPhaseTables[mCurrentTable];
    const auto& slot = set.timeSet[slotIndex];
    const bool selectedOnly = mSelectionOnly && set.hasSelection;
    const float volume = mVolume;
    const int32_t partialCount = set.PartialCount();
    int computed = 0;
    int skipped = 0;
    float values[kMaxPointWidth];

    for (const uint32_t index : slot) {
        if (index >= uint32_t(partialCount))
            continue;
        const Ko_Par* partial = set.Partial(int32_t(index));
        const int width = partial->GetDataTypeCount();
        if (t < partial->startTime || t > partial->endTime || width < kParAmplitude + 1
            || width > kMaxPointWidth)
            continue;
        if (selectedOnly && !partial->HasSelection())
            continue;
        if (computed >= kMaxPartials) {
            ++skipped;
            continue;
        }
        std::fill(values, values + width, 0.0f);
        if (!partial->FastInterpAllValues(t, values, selectedOnly))
            continue;
        freqPhaseInfo* info = table.find(int(index));
        if (!info)
            info = table.insert(int(index), freqPhaseInfo{});
        if (!info)
            continue;
        const double f = double(values[kParFrequency]) * frequencyScale;
        double phase = info->phase + kPreviousFrequencyAdvance * info->frequency
            - kNewFrequencyBackoff * f;
        if (phase > kPhaseFoldLimit || phase < -kPhaseFoldLimit)
            phase = std::fmod(phase, kTwoPi);
        info->frequency = f;
        info->phase = phase;
        mFrequencies[computed] = float(f);
        mPhases[computed] = float(phase);
        mAmplitudes[computed] = values[kParAmplitude] * volume;
        mNoises[computed] = width > kParNoise ? values[kParNoise] : 0.0f;
        ++computed;
    }
    if (computed > mMaxComputed)
        mMaxComputed = computed;
    if (skipped > mMaxSkipped)
        mMaxSkipped = skipped;
    return computed;
}

int SynthModel::SynthesizeBuffer(const void* input, void* output, unsigned long framesPerBuffer,
                                 double outTime)
{
    float* out = static_cast<float*>(output);
    auto stopSilently = [&](const char* status) {
        if (out)
            std::fill(out, out + 2 * framesPerBuffer, 0.0f);
        return Stop(status);
    };
    try {
        if (!mInitialized)
            return stopSilently("synth model not initialized");
        if (framesPerBuffer != static_cast<unsigned long>(kHopSize)) {
            char status[kStatusLength];
            std::snprintf(status, sizeof status, "Hop size inavlid: framesPerBuffer = %d, hopSize = %d",
                          int(framesPerBuffer), kHopSize);
            return stopSilently(status);
        }
        const float scrubTime = mScrubTime;
        const bool scrubbing = scrubTime >= 0.0f;
        if (!scrubbing && mBlocksLeft < 1)
            return stopSilently("num_frames is zero, stream done");

        float* current = mBlocks[mBlockSelector ? 0 : 1].get();
        const float* previous = mBlocks[mBlockSelector ? 1 : 0].get();
        const float frequencyScale = float(kBlockSize / kSampleRate) * mPitchFactor;
        const float stretch = mTimeStretch;
        int count = 0;

        {
            TryLockedSet lock(mPlaySet);
            if (!mPlaySet)
                return stopSilently("num_partials is zero or less");
            if (lock.Locked()) {
                Ko_ParSet& set = *mPlaySet;
                if (set.PartialCount() <= 0) {
                    lock.Unlock();
                    return stopSilently("num_partials is zero or less");
                }
                const float t = scrubbing ? scrubTime : float(mPosition / kSampleRate);
                if (scrubbing || mResync) {
                    const int samples = KoClampToInt(double(stretch) * kSampleRate * (double(mEndTime) - t));
                    mBlocksLeft = KoClampToInt(double(samples) / kHopSize + 0.5 - 1.0);
                    if (scrubbing)
                        mPosition = KoClampToInt(kSampleRate * t);
                    mResync = false;
                }
                mCurrentTime = t;
                const float slot = std::floor(t * set.timeSlotsPerSecond);
                if (!(slot >= 0.0f) || slot >= float(set.timeSet.size())) {
                    lock.Unlock();
                    return stopSilently("time slot out of time set range!");
                }
                CarryPhases(t);
                count = GatherPartials(t, size_t(slot), frequencyScale);
            }
        }

        synthesize_sinusoids_with_noise(mFrequencies.get(), mPhases.get(), mAmplitudes.get(), count,
                                        kBlockSize, kOversample, kWindowPoints, mFFT->Real(),
                                        mFFT->Imag(), mTableReal.get(), mTableImag.get(),
                                        mInverseWindow.get(), *mFFT, mNoises.get(), current);

        if (!scrubbing) {
            if (stretch == 1.0f)
                mPosition += kHopSize;
            else
                mPosition = KoClampToInt(mPosition + kHopSize * (1.0 / stretch) + 0.5);
            mBlocksLeft -= 1;
        }
        mBlockSelector = !mBlockSelector;

        constexpr int kFallingHalf = kTriangleOffset + kHopSize;
        for (int j = 0; j < kHopSize; ++j) {
            const float sample = previous[kFallingHalf + j] + current[kTriangleOffset + j];
            out[2 * j] = sample;
            out[2 * j + 1] = sample;
        }
        return 0;
    } catch (...) {
        return stopSilently("exception during processing");
    }
}
