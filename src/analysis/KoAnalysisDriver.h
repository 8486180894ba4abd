#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// The analysis of a sound file, or of a stretch of it, into partials, as the Analyze command and
// korvo-cli run it: settings from the minimum pitch, peak analysis and
// tracking, then the set's statistics and a summary in the log. Main thread
// only (the analysis may start threads of its own); progress and cancel go
// through SetReadProgress.

// What the analysis hands to the FFT frame loop.
struct KoAnalysisSettings {
    unsigned fftSize = 8192;      // points, a power of two
    unsigned windowLength = 4095;  // samples, odd
    unsigned hopSize = 512;       // frames, fftSize / 16
    double alpha = 8.0;           // Kaiser shape
};

// Settings for a minimum pitch in Hz at a sampling rate in Hz. A minimum
// pitch of 0 or less (or NaN) keeps the defaults above. Otherwise the window
// is a Kaiser window with -90 dB side lobes and a main lobe twice the minimum
// pitch wide, made odd; the FFT is 2^(k + 2) points for a window length in
// [2^k, 2^(k + 1)); the hop is a sixteenth of the FFT. Logs the choice. False,
// with the reason logged, when the FFT would exceed kMaxAnalysisFFTSize points
// (a minimum pitch too low) or the hop would be 0 (too high).
bool KoAnalysisSettingsFor(float minimumPitch, unsigned sampleRate, KoAnalysisSettings& settings);

// The maximum pitch the dialog starts with, Hz. It sets no limit: the
// analysis picks peaks up to half the sampling rate, as it always did, so
// an untouched dialog gives the partials it always gave. Any other value
// (above 0 Hz) is a limit.
constexpr float kUnlimitedMaximumPitch = 20000;

// What the user asks of an analysis: the analysis dialog's fields and the
// options of korvo-cli analyze. The defaults analyse the whole file with the
// derived hop and no upper pitch limit, as the analysis always did.
struct KoAnalysisRequest {
    float minimumPitch = 32;   // Hz; sets the window, the FFT and the derived hop
    float maximumPitch = kUnlimitedMaximumPitch;  // Hz; no peak above it is picked
    double startTime = 0;      // seconds: the stretch [startTime, endTime) of the file
    double endTime = std::numeric_limits<double>::infinity();  // past the file's end: its end
    std::optional<unsigned> hopSize;  // samples between frames; none: FFT size / 16
};

// The smallest hop a request may name, samples; the largest is half the
// window length.
constexpr unsigned kMinimumHopSize = 16;

// The hop the analysis derives for a minimum pitch at a sampling rate
// (FFT size / 16), samples; 0 when the minimum pitch is refused.
unsigned KoDerivedHopSize(float minimumPitch, unsigned sampleRate);

// Why a request cannot be analysed for a sound of `frames` frames at
// `sampleRate` Hz, as a sentence for the user; empty when it can. Refused:
// a start before 0 s or at or after the sound's end, an end at or before the
// start, a minimum pitch the window cannot be made for, a maximum pitch not
// above 0 Hz, a typed hop below kMinimumHopSize or above half the window
// length. Nothing is logged.
std::string KoAnalysisRefusal(const KoAnalysisRequest& request, unsigned sampleRate, int64_t frames);

struct KoAnalysisResult {
    std::unique_ptr<Ko_ParSet> partials;  // 4 values per point; time index built
    int sampleRate = 0;                   // Hz, of the analysed sound
    int hopSize = 0;                      // samples from one analysis frame to the next
    double startTime = 0;                 // seconds: the stretch of the file analysed,
    double endTime = 0;                   // [startTime, endTime), end clamped to the file's
};

// Analyses the stretch of the sound file at `path` (anything libsndfile
// opens; the channels are summed) that the request names, with its settings.
// Frames lie hopSize apart from the start on and only samples inside the
// stretch are read (the window sees silence beyond it); partial times stay
// in the file's time. On success fills `result` and returns true; the set is
// also complete when the stretch was too short for one hop (then it is
// empty). False when the file does not open (nothing is logged: callers
// check it with CheckSoundFile first), when the request is refused (the
// sentence is logged), on a read failure or when the user cancels; `result`
// is then left as it was and nothing of the analysis is kept. The sound file
// is closed on every path, logging "Closing sound file". `threads` share the
// work (see AnalyzeAndTrack); the partials are the same with any number.
bool KoAnalyzeSoundFile(const std::string& path, const KoAnalysisRequest& request, KoAnalysisResult& result,
                        unsigned threads = 1);
// The whole file with the default request but this minimum pitch, Hz.
bool KoAnalyzeSoundFile(const std::string& path, float minimumPitch, KoAnalysisResult& result,
                        unsigned threads = 1);

// Recomputes each partial's cached values and the set's minTimeSpan and time
// index, as a freshly analysed set needs.
void KoUpdateAnalysedSetStats(Ko_ParSet& partials);

// Logs the analysis summary: partial and point counts, storage, shortest and
// longest partial, and the partials' durations in three classes.
void KoLogAnalysisSummary(const Ko_ParSet& partials);
