#pragma once

#include "synth/index_hash_table.h"

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

class KoFFT;
class Ko_ParSet;

// The real-time synthesis engine: plays one partial set through the default
// audio output while the user keeps editing it. There is one engine for the
// whole program (gSynthControl). Every audio callback renders one block of
// 512 samples with the inverse-FFT kernel from the partials alive at the
// current time, carries each partial's phase from block to block in a small
// hash table keyed by partial index, and outputs the overlap of this block
// with the previous one (192 frames of interleaved stereo float at 44100 Hz).
//
// A block renders at most MaxPartials() partials (a setting, 4096 by
// default); when more are alive, the quietest at the block's time are
// skipped (of equal ones, the later in the time slot) and counted in
// MaxSkipped().
//
// Threads and real-time contract:
// - The main thread constructs the engine, runs Init and the play/stop
//   functions, writes the settings below and reads mCurrentTime and
//   mPlaying. Each setting is a single lock-free atomic value that takes
//   effect at the next block; there is no ordering between them.
// - The audio thread runs SynthesizeBuffer only. It never waits for a lock
//   (it only try_locks the set's accessLock and renders a silent block when
//   the editor holds it), never allocates or frees memory, never logs and
//   does no I/O. Everything it touches is allocated by the constructor and
//   Init, before the stream starts; a changed partial limit is allocated by
//   the next Init, on the main thread.
// - The set being played must outlive playback: every owner stops playback
//   of its set (SynthStop) before it replaces or deletes it.
// - A sound (the original or the residual, prepared on the main thread)
//   may be installed beside the set; while mPlaySound is set the blocks send
//   it instead of the partials, at the same position, and the partials go
//   on advancing their phases so that switching back is seamless. It is
//   installed and removed only while the stream is stopped.
class SynthModel {
public:
    struct freqPhaseInfo {
        double frequency = 0;  // previous block's frequency, bins of the 512-point FFT
        double phase = 0;      // previous block's phase at its first sample, radians
        int32_t point = 0;     // the partial's point at or after the previous block's time
    };
    using PhaseTable = index_hash_table<int, freqPhaseInfo>;

    static constexpr int kBlockSize = 512;        // N: block and FFT size
    static constexpr int kOversample = 32;        // window-spectrum table steps per bin
    static constexpr int kWindowPoints = 9;       // kernel width, bins
    static constexpr int kOutLength = 384;        // 3N/4: length of the triangle
    static constexpr int kTriangleOffset = 64;    // N/8: first sample of the triangle
    static constexpr int kHopSize = 192;          // 3N/8: frames per callback
    static constexpr int kDefaultMaxPartials = 4096;  // partials rendered per block
    static constexpr int kMaxPartialsLimit = 65536;   // the largest setting accepted
    static constexpr double kSampleRate = 44100;  // Hz
    static constexpr int kStatusLength = 96;

    // Creates the single engine on the first call (stored in gSynthControl)
    // and returns it.
    static SynthModel* SetupSynthModel();

    // Stops playback if it is running, else starts playing `set`
    // (mSelectionOnly and mStartTime are set by the caller first). False when
    // there is no engine or no audio stream could be opened.
    static bool ToggleSynthPlay(Ko_ParSet* set);
    // Stops playback. With onlyThisSet, only when `set` is the one playing.
    // False when there is no engine or no stream, or when it is another set.
    static bool SynthStop(Ko_ParSet* set, bool onlyThisSet);
    // Stops playback and installs `samples` (mono, kSampleRate, sample 0 at
    // `startTime` seconds of the partials' time) as the sound playback
    // sends while mPlaySound is set; empty samples remove it. Creates the
    // engine when there is none.
    static void SetPlaybackSound(std::vector<float> samples, double startTime);

    SynthModel();
    ~SynthModel();
    SynthModel(const SynthModel&) = delete;
    SynthModel& operator=(const SynthModel&) = delete;

    // The installed sound (see SetPlaybackSound); the stream must be stopped.
    void InstallSound(std::vector<float> samples, double startTime);
    bool HasSound() const { return !mSound.empty(); }

    // Logs the last run's figures, runs Init with `set` and starts the
    // stream. False when already playing or when either fails.
    bool SynthPlay(Ko_ParSet* set);

    // Prepares playback of `set` (may be null) from mStartTime: the range,
    // the position, the phase table (the partials alive at a start in the
    // middle carry the phases that playing from the beginning gives them).
    // Touches only the partials alive at the start. Allocates on the first call and
    // when the partial limit changed. Main thread, while the stream is
    // stopped.
    bool Init(Ko_ParSet* set);
    bool Initialized() const { return mInitialized; }

    // One audio buffer: `output` receives framesPerBuffer interleaved stereo
    // floats (both channels the same). Returns 0 to continue, 1 when the
    // stream should stop (the reason is in Status(), mPlaying is false).
    // Audio thread (or an offline renderer on its own thread); see the
    // contract above.
    int SynthesizeBuffer(const void* input, void* output, unsigned long framesPerBuffer,
                         double outTime);

    // The most partials a block renders, clamped to [1, kMaxPartialsLimit].
    // Main thread; takes effect at the next Init (every start of playback
    // runs it), which sizes the per-block arrays and the phase tables.
    void SetMaxPartials(int count);
    int MaxPartials() const { return mMaxPartialsSetting; }
    // Slots of the phase tables for a partial limit: the smallest prime at
    // least twice the limit, so a table is at most half full.
    static int PhaseTableSlotsFor(int maxPartials);

    // "OK" after Init, else why the last run stopped by itself. Read it from
    // the main thread once the stream has stopped.
    const char* Status() const { return mStatus; }

    // Read-outs for the main thread (and tests).
    int Position() const { return mPosition; }        // samples at 44100 Hz
    int BlocksLeft() const { return mBlocksLeft; }
    float EndTime() const { return mEndTime; }        // seconds
    // Blocks the last Init replayed to bring the partials alive at a start
    // in the middle in with the phases they reach when played from the
    // beginning (see KoPhaseReplay).
    int64_t ReplayedBlocks() const { return mReplayedBlocks; }
    int MaxComputed() const { return mMaxComputed.load(std::memory_order_relaxed); }
    int MaxSkipped() const { return mMaxSkipped.load(std::memory_order_relaxed); }
    const PhaseTable& CurrentPhaseTable() const { return *mPhaseTables[mCurrentTable]; }
    // Both phase tables' figures since Init.
    PhaseTable::statistics PhaseStatistics() const;
    // Logs the last run's status, phase-table and partial figures.
    void LogRunFigures() const;

    // The set being played now reaches `seconds` (a partial was drawn past
    // its end): a playback that would stop before it plays on to it. Never
    // shortens a playback. Main thread, while playing or not; the audio
    // thread takes it up at its next block.
    void ExtendEnd(float seconds);

    // Written by the main thread, read by the audio thread at its next block.
    std::atomic<float> mStartTime{-1.0f};   // seconds; <= 0: from the start
    std::atomic<float> mTimeStretch{1.0f};  // 1 / speed
    std::atomic<float> mVolume{1.0f};       // linear gain on every amplitude
    std::atomic<float> mPitchFactor{1.0f};  // multiplier on every frequency
    std::atomic<bool> mSelectionOnly{false};
    std::atomic<float> mScrubTime{-1.0f};   // >= 0: render every block at this time, frozen
    std::atomic<bool> mResync{false};       // recompute the blocks left after a speed change
    std::atomic<bool> mPlaySound{false};    // send the installed sound instead of the partials
    Ko_ParSet* mPlaySet = nullptr;          // changed only while the stream is stopped

    // Written by the audio thread, read by the main thread.
    std::atomic<float> mCurrentTime{0.0f};  // seconds: time of the newest block
    std::atomic<bool> mPlaying{false};

private:
    // One partial alive at the block's time, before the limit is applied.
    struct Candidate {
        uint32_t index;      // partial index in the set
        float frequency;     // Hz
        float amplitude;     // linear
        float noise;         // noise share
        freqPhaseInfo last;  // from the previous block (zeros when it did not play), point updated
    };
    // What decides between candidates: the louder wins, then the earlier.
    struct Rank {
        float loudness;  // interpolated amplitude; 0 when not positive
        uint32_t order;  // position in the time slot
    };

    int Stop(const char* status);
    int64_t ReplayPhasesBefore(const Ko_ParSet& set);
    bool AllocateBlockBuffers();
    int GatherPartials(float t, size_t slotIndex, float frequencyScale);
    int KeepLoudest(const Candidate& candidate, Rank rank, int count, bool* heapBuilt);
    int AdvancePhases(int count, float frequencyScale);
    // The installed sound over the callback that ends at `position`
    // (samples at kSampleRate), read `step` samples apart, into stereo.
    void SendSound(double position, double step, float* out) const;

    bool mInitialized = false;
    // Seconds: the set's maxTime at Init, later extended by the main thread.
    std::atomic<float> mEndTime{0};
    int mPosition = 0;      // samples at 44100 Hz
    int mBlocksLeft = 0;
    int64_t mReplayedBlocks = 0;
    char mStatus[kStatusLength] = "";
    std::atomic<int> mMaxComputed{0};
    std::atomic<int> mMaxSkipped{0};
    int mMaxPartialsSetting = kDefaultMaxPartials;  // main thread
    int mMaxPartials = 0;  // what the buffers below hold; changed only by Init

    std::unique_ptr<KoFFT> mFFT;
    // The partials gathered for a block, mMaxPartials each: the candidates,
    // their ranks, and (once there are more than the limit) a heap of
    // candidate positions with the quietest on top.
    std::unique_ptr<Candidate[]> mCandidates;
    std::unique_ptr<Rank[]> mRanks;
    std::unique_ptr<uint32_t[]> mQuietestFirst;
    // Kernel inputs for one block, mMaxPartials each.
    std::unique_ptr<float[]> mFrequencies;  // bins
    std::unique_ptr<float[]> mPhases;       // radians at the block's first sample
    std::unique_ptr<float[]> mAmplitudes;   // linear
    std::unique_ptr<float[]> mNoises;       // noise share
    std::unique_ptr<float[]> mTableReal;    // oversampled window spectrum
    std::unique_ptr<float[]> mTableImag;
    std::unique_ptr<float[]> mTriangle;
    std::unique_ptr<float[]> mInverseWindow;
    std::unique_ptr<float[]> mBlocks[2];    // the two output blocks
    bool mBlockSelector = true;             // which of mBlocks is current
    // The previous block's phases and this block's: each block fills the
    // other table with the partials it renders, then makes it current.
    std::unique_ptr<PhaseTable> mPhaseTables[2];
    int mCurrentTable = 0;
    std::vector<float> mSound;     // see SetPlaybackSound; never resized while the stream runs
    double mSoundStart = 0;        // samples at kSampleRate: the partials' time of mSound[0]
};

extern SynthModel* gSynthControl;

// Initialises PortAudio and opens the default output stream on first need.
// With onlyIfReady nothing is initialised or opened: the result tells
// whether the stream exists.
bool SetupPortAudio(bool onlyIfReady);

// PortAudio's text for the last failure of SetupPortAudio or of starting the
// stream; empty when there was none (ToggleSynthPlay forgets an earlier one,
// so after it the text tells whether the audio itself failed). Main thread.
const char* KoLastAudioErrorText();
