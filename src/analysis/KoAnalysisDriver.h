#pragma once

#include "model/Ko_ParSet.h"

#include <memory>
#include <string>

// The analysis of a whole sound file into partials, as the Analyze command and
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

struct KoAnalysisResult {
    std::unique_ptr<Ko_ParSet> partials;  // 4 values per point; time index built
    int sampleRate = 0;                   // Hz, of the analysed sound
    int hopSize = 0;                      // samples from one analysis frame to the next
};

// Analyses the sound file at `path` (anything libsndfile opens; the channels
// are summed) with the given minimum pitch in Hz. On success fills `result`
// and returns true; the set is also complete when the file was too short for
// one hop (then it is empty). False when the file does not open (nothing is
// logged: callers check it with CheckSoundFile first), when the settings are
// refused, on a read failure or when the user cancels; `result` is then left
// as it was and nothing of the analysis is kept. The sound file is closed on
// every path, logging "Closing sound file". `threads` share the work (see
// AnalyzeAndTrack); the partials are the same with any number.
bool KoAnalyzeSoundFile(const std::string& path, float minimumPitch, KoAnalysisResult& result,
                        unsigned threads = 1);

// Recomputes each partial's cached values and the set's minTimeSpan and time
// index, as a freshly analysed set needs.
void KoUpdateAnalysedSetStats(Ko_ParSet& partials);

// Logs the analysis summary: partial and point counts, storage, shortest and
// longest partial, and the partials' durations in three classes.
void KoLogAnalysisSummary(const Ko_ParSet& partials);
