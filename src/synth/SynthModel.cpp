#include "synth/SynthModel.h"

#include "analysis/KoFFT.h"
#include "base/KoLog.h"
#include "model/KoPhase.h"
#include "model/Ko_ParSet.h"
#include "synth/IFFT.h"
#include "synth/KoEngineSteps.h"
#include "synth/KoHintedInterp.h"
#include "synth/KoClampToInt.h"
#include "synth/KoPhaseReplay.h"
#include "synth/KoSpeedChange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

SynthModel* gSynthControl = nullptr;

namespace {

// Blocks a start in the middle replays at most for the phases of the
// partials alive there: a few milliseconds of the main thread.
constexpr int64_t kReplayBudget = int64_t(1) << 20;

// Whether rank a comes before rank b: louder, or as loud and earlier in the
// time slot.
template <typename Rank>
bool Louder(const Rank& a, const Rank& b)
{
    return a.loudness > b.loudness || (a.loudness == b.loudness && a.order < b.order);
}

// Restores the heap of candidate positions (the quietest on top) after its
// top's rank changed to a louder one.
template <typename Rank>
void SinkQuietestFirst(uint32_t* heap, int count, const Rank* ranks)
{
    const uint32_t moving = heap[0];
    int at = 0;
    for (;;) {
        int child = 2 * at + 1;
        if (child >= count)
            break;
        // The quieter child comes up.
        if (child + 1 < count && Louder(ranks[heap[child]], ranks[heap[child + 1]]))
            ++child;
        if (!Louder(ranks[moving], ranks[heap[child]]))
            break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = moving;
}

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
    Init(nullptr);
}

SynthModel::~SynthModel() = default;

void SynthModel::SetMaxPartials(int count)
{
    mMaxPartialsSetting = std::clamp(count, 1, kMaxPartialsLimit);
}

int SynthModel::PhaseTableSlotsFor(int maxPartials)
{
    auto isPrime = [](int n) {
        if (n < 2)
            return false;
        for (int d = 2; d <= n / d; ++d) {
            if (n % d == 0)
                return false;
        }
        return true;
    };
    int slots = 2 * std::clamp(maxPartials, 1, kMaxPartialsLimit);
    while (!isPrime(slots))
        ++slots;
    return slots;
}

bool SynthModel::AllocateBlockBuffers()
{
    if (!mTableReal) {
        float* tableReal = nullptr;
        float* tableImag = nullptr;
        if (!make_oversampled_window(kBlockSize, kOversample, kWindowPoints, &tableReal, &tableImag))
            return false;
        mTableReal.reset(tableReal);
        mTableImag.reset(tableImag);
        mTriangle = std::make_unique<float[]>(kBlockSize);
        mInverseWindow = std::make_unique<float[]>(kBlockSize);
        mBlocks[0] = std::make_unique<float[]>(kBlockSize);
        mBlocks[1] = std::make_unique<float[]>(kBlockSize);
        fill_tri_window(mTriangle.get(), kBlockSize);
        fill_inverse_window(mInverseWindow.get(), kBlockSize, mTriangle.get());
    }
    if (mMaxPartials != mMaxPartialsSetting) {
        const int count = mMaxPartialsSetting;
        mCandidates = std::make_unique<Candidate[]>(size_t(count));
        mRanks = std::make_unique<Rank[]>(size_t(count));
        mQuietestFirst = std::make_unique<uint32_t[]>(size_t(count));
        for (auto* array : {&mFrequencies, &mPhases, &mAmplitudes, &mNoises})
            *array = std::make_unique<float[]>(size_t(count));
        const int slots = PhaseTableSlotsFor(count);
        mPhaseTables[0] = std::make_unique<PhaseTable>(slots);
        mPhaseTables[1] = std::make_unique<PhaseTable>(slots);
        mMaxPartials = count;
    }
    return true;
}

void SynthModel::ExtendEnd(float seconds)
{
    if (!(seconds > mEndTime))
        return;
    mEndTime = seconds;
    // The blocks left are the audio thread's to count: it recomputes them
    // from the new end at its next block, as after a change of speed.
    mResync = true;
}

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

    // The set keeps its latest end: a start looks at no partial it will not
    // play.
    float end = set ? std::max(0.0f, set->maxTime) : 0.0f;
    // Playback runs to the end of the later of the partials and the sound,
    // so that Compare can switch back and forth to the very end.
    if (!mSound.empty()) {
        mEndTime = std::max(mEndTime.load(), float((mSoundStart + double(mSound.size())) / kSampleRate));
        end = std::max(end, mEndTime.load());
    }
    const int samples = KoClampToInt(double(mTimeStretch) * kSampleRate * (double(end) - start));
    mBlocksLeft = std::max(0, KoClampToInt(0.5 + double(samples) / kHopSize - 1.0));
    mPosition = KoClampToInt(0.5 + double(start) * kSampleRate + kHopSize);

    if (!AllocateBlockBuffers())
        return false;

    mBlockSelector = true;
    std::fill(mBlocks[0].get(), mBlocks[0].get() + kBlockSize, 0.0f);
    std::fill(mBlocks[1].get(), mBlocks[1].get() + kBlockSize, 0.0f);
    for (auto& table : mPhaseTables)
        table->clear();
    mReplayedBlocks = set ? ReplayPhasesBefore(*set) : 0;
    for (auto& table : mPhaseTables)
        table->ResetStatistics();
    mMaxComputed = 0;
    mMaxSkipped = 0;
    std::snprintf(mStatus, sizeof mStatus, "OK");
    mInitialized = true;
    return true;
}

int64_t SynthModel::ReplayPhasesBefore(const Ko_ParSet& set)
{
    KoReplayRequest request;
    request.position = mPosition;
    request.firstPosition = KoClampToInt(0.5 + kHopSize);  // where a playback from the beginning starts
    request.hop = kHopSize;
    request.stretch = mTimeStretch;
    request.frequencyScale = float(kBlockSize / kSampleRate) * mPitchFactor;
    request.selectedOnly = mSelectionOnly && set.hasSelection;
    request.maxEntries = mMaxPartials;
    request.budget = kReplayBudget;
    return KoReplayPhases(set, request, *mPhaseTables[mCurrentTable]);
}

int SynthModel::Stop(const char* status)
{
    std::snprintf(mStatus, sizeof mStatus, "%s", status);
    mPlaying = false;
    return 1;
}

SynthModel::PhaseTable::statistics SynthModel::PhaseStatistics() const
{
    PhaseTable::statistics figures;
    for (const auto& table : mPhaseTables) {
        if (table)
            figures += table->Statistics();
    }
    return figures;
}

void SynthModel::LogRunFigures() const
{
    const PhaseTable::statistics figures = PhaseStatistics();
    KoLog("SynthModel last status is: %s", mStatus);
    KoLog("Probes per find: %f", figures.finds > 0 ? double(figures.findProbes) / double(figures.finds) : 0.0);
    KoLog("Probes per insert: %f",
          figures.inserts > 0 ? double(figures.insertProbes) / double(figures.inserts) : 0.0);
    KoLog("Table full events: %d", int(figures.fullEvents));
    KoLog("Maximum skipped partials: %d", MaxSkipped());
    KoLog("Maximum computed partials: %d", MaxComputed());
}

// Keeps `candidate` among the `count` gathered ones if it comes before the
// quietest of them, whose place it takes. At the limit the first call makes
// a heap of the positions with the quietest on top; the candidates stay in
// slot order until the limit is reached. Returns the number gathered.
int SynthModel::KeepLoudest(const Candidate& candidate, Rank rank, int count, bool* heapBuilt)
{
    if (count < mMaxPartials) {
        mCandidates[count] = candidate;
        mRanks[count] = rank;
        return count + 1;
    }
    uint32_t* heap = mQuietestFirst.get();
    const Rank* ranks = mRanks.get();
    // A heap keeps its "greatest" on top: here, the quietest.
    auto quieter = [ranks](uint32_t a, uint32_t b) { return Louder(ranks[a], ranks[b]); };
    if (!*heapBuilt) {
        for (int i = 0; i < count; ++i)
            heap[i] = uint32_t(i);
        std::make_heap(heap, heap + count, quieter);
        *heapBuilt = true;
    }
    if (Louder(rank, ranks[heap[0]])) {
        // The newcomer takes the quietest one's place, then sinks to where
        // its loudness puts it: one pass down instead of a pop and a push.
        const uint32_t position = heap[0];
        mCandidates[position] = candidate;
        mRanks[position] = rank;
        SinkQuietestFirst(heap, count, ranks);
    }
    return count;
}

// Interpolates the partials of t's time slot and keeps the loudest
// mMaxPartials of them as candidates; returns how many it kept. Under the
// lock.
int SynthModel::GatherPartials(float t, size_t slotIndex, float frequencyScale)
{
    Ko_ParSet& set = *mPlaySet;
    PhaseTable& previous = *mPhaseTables[mCurrentTable];
    const auto& slot = set.timeSet[slotIndex];
    const bool selectedOnly = mSelectionOnly && set.hasSelection;
    const int32_t partialCount = set.PartialCount();
    int count = 0;
    int alive = 0;
    bool heapBuilt = false;
    // The partials and their table entries lie scattered in memory: asking
    // for the ones a few steps ahead lets their cache misses overlap with
    // the work on this one.
    constexpr size_t kAhead = 8;
    for (size_t order = 0; order < slot.size(); ++order) {
        if (order + kAhead < slot.size()) {
            const uint32_t ahead = slot[order + kAhead];
            if (ahead < uint32_t(partialCount)) {
                __builtin_prefetch(set.Partial(int32_t(ahead)));
                previous.prefetch(int(ahead));
            }
        }
        const uint32_t index = slot[order];
        if (index >= uint32_t(partialCount))
            continue;
        const Ko_Par* partial = set.Partial(int32_t(index));
        if (!KoEnginePlays(*partial, t, selectedOnly))
            continue;
        const freqPhaseInfo* before = previous.find(int(index));
        freqPhaseInfo last = before ? *before : freqPhaseInfo{};
        const KoPlayedValues played = KoHintedPlayedValues(*partial, t, &last.point, selectedOnly);
        if (!played.plays)
            continue;
        const float amplitude = played.amplitude;
        const Candidate candidate{index, played.frequency, amplitude, played.noise, last};
        count = KeepLoudest(candidate, Rank{amplitude > 0.0f ? amplitude : 0.0f, uint32_t(order)}, count,
                            &heapBuilt);
        ++alive;
    }
    const int rendered = AdvancePhases(count, frequencyScale);
    if (rendered > mMaxComputed)
        mMaxComputed = rendered;
    if (alive - count > mMaxSkipped)
        mMaxSkipped = alive - count;
    return rendered;
}

// Advances the phases of the kept candidates into the other phase table,
// which then becomes current, and fills the kernel's inputs. A partial not
// rendered in the previous block starts at phase 0 and frequency 0. Returns
// how many go to the kernel: all of them, unless the table is full.
int SynthModel::AdvancePhases(int count, float frequencyScale)
{
    mCurrentTable = 1 - mCurrentTable;
    PhaseTable& current = *mPhaseTables[mCurrentTable];
    current.clear();
    const float volume = mVolume;
    int rendered = 0;
    for (int i = 0; i < count; ++i) {
        const Candidate& candidate = mCandidates[i];
        const freqPhaseInfo& last = candidate.last;
        const double f = double(candidate.frequency) * frequencyScale;
        const double phase = KoNextBlockPhase(last.phase, last.frequency, f);
        if (!current.insert(int(candidate.index), freqPhaseInfo{f, phase, last.point}))
            continue;
        mFrequencies[rendered] = float(f);
        mPhases[rendered] = float(phase);
        mAmplitudes[rendered] = candidate.amplitude * volume;
        mNoises[rendered] = candidate.noise;
        ++rendered;
    }
    return rendered;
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
        const auto [resync, stretch] = KoTakeSpeedChange(mResync, mTimeStretch);
        int count = 0;

        // With a sound installed, playback goes on where the partials
        // have nothing to play: the sound may still sound there.
        const bool hasSound = !mSound.empty();
        const int startPosition = mPosition;
        {
            TryLockedSet lock(mPlaySet);
            if (!mPlaySet && !hasSound)
                return stopSilently("num_partials is zero or less");
            if (lock.Locked() || !mPlaySet) {
                const int32_t partialCount = mPlaySet ? mPlaySet->PartialCount() : 0;
                if (partialCount <= 0 && !hasSound) {
                    lock.Unlock();
                    return stopSilently("num_partials is zero or less");
                }
                const float t = scrubbing ? scrubTime : float(mPosition / kSampleRate);
                if (scrubbing || resync) {
                    const int samples = KoClampToInt(double(stretch) * kSampleRate * (double(mEndTime) - t));
                    mBlocksLeft = KoClampToInt(double(samples) / kHopSize + 0.5 - 1.0);
                    if (scrubbing)
                        mPosition = KoClampToInt(kSampleRate * t);
                }
                mCurrentTime = t;
                if (partialCount > 0) {
                    const Ko_ParSet& set = *mPlaySet;
                    const float slot = std::floor(t * set.timeSlotsPerSecond);
                    if (slot >= 0.0f && slot < float(set.timeSet.size()))
                        count = GatherPartials(t, size_t(slot), frequencyScale);
                    else if (!hasSound) {
                        lock.Unlock();
                        return stopSilently("time slot out of time set range!");
                    }
                }
            } else if (resync) {
                mResync = true;  // the set was busy: the next block recomputes
            }
        }

        synthesize_sinusoids_with_noise(mFrequencies.get(), mPhases.get(), mAmplitudes.get(), count,
                                        kBlockSize, kOversample, kWindowPoints, mFFT->Real(),
                                        mFFT->Imag(), mTableReal.get(), mTableImag.get(),
                                        mInverseWindow.get(), *mFFT, mNoises.get(), current);

        if (!scrubbing) {
            mPosition = KoNextBlockPosition(mPosition, kHopSize, stretch);
            mBlocksLeft -= 1;
        }
        mBlockSelector = !mBlockSelector;

        // The block's output runs from the previous block's centre to this
        // one's: the sound of the same stretch is the hop before the
        // position (at the speed of playback).
        if (hasSound && mPlaySound) {
            const double step = stretch == 1.0f ? 1.0 : 1.0 / double(stretch);
            if (scrubbing)
                std::fill(out, out + 2 * kHopSize, 0.0f);
            else
                SendSound(double(startPosition) - kHopSize * step, step, out);
            return 0;
        }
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

void SynthModel::InstallSound(std::vector<float> samples, double startTime)
{
    mSound = std::move(samples);
    mSoundStart = std::round(startTime * kSampleRate);
    if (mSound.empty())
        mPlaySound = false;
}

void SynthModel::SendSound(double position, double step, float* out) const
{
    const float volume = mVolume;
    const double length = double(mSound.size());
    for (int j = 0; j < kHopSize; ++j) {
        // Exact sample positions at speed 1 (the sound's own samples);
        // other speeds take the nearest earlier sample.
        const double index = std::floor(position + j * step - mSoundStart + 1e-6);
        const float sample = index >= 0.0 && index < length ? mSound[size_t(index)] * volume : 0.0f;
        out[2 * j] = sample;
        out[2 * j + 1] = sample;
    }
}
