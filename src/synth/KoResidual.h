#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Ko_ParSet;

// The residual of an analysis: the source sound minus the phase-accurate
// synthesis of the partials (the synthesis of Synthesize With Phase), over
// the analysed stretch. What the partials miss: noise, transients, partials
// the tracker did not follow. Against an edited set it is the sound minus
// the partials as they are now. Main thread; the set must not change while
// it is subtracted.

// A stretch of a sound file as one signal: the channels summed, as the
// analysis hears them.
struct KoSoundStretch {
    std::vector<float> samples;  // sample i is frame firstFrame + i of the file, full scale 1
    int sampleRate = 0;          // Hz, the file's
    int64_t firstFrame = 0;      // of the file

    double StartTime() const { return sampleRate > 0 ? double(firstFrame) / sampleRate : 0.0; }
};

// The most frames a stretch holds (a bit over 100 minutes at 44100 Hz,
// 1 GiB of samples): a longer one is refused rather than allocated.
constexpr int64_t kMaxStretchFrames = int64_t(1) << 28;

// Reads [startTime, endTime) seconds of the sound file at `path` (frames
// rounded as the analysis rounds them; an end past the file's is its end).
// False, with the reason logged and `stretch` left as it was, when the file
// does not open, the stretch is empty or longer than kMaxStretchFrames, or a
// read fails.
bool KoReadSoundStretch(const std::string& path, double startTime, double endTime, KoSoundStretch& stretch);

// Subtracts the phase-accurate synthesis of every partial of `set` at the
// stretch's rate from the stretch: sample s of the synthesis is time
// s / rate, as partial times are the file's. Progress goes through the
// progress calls; false when they report a cancel (the stretch then holds a
// partly subtracted signal).
bool KoSubtractPartials(const Ko_ParSet& set, KoSoundStretch& stretch);

// Writes the stretch as a mono sound file at its rate, of the type the
// extension names (see KoSoundFileFormatForPath; 16-bit where the type has a
// sample size), a 16-bit AIFF file for any other name. False (logged) when
// the file cannot be created or written.
bool KoWriteSoundStretch(const KoSoundStretch& stretch, const std::string& path);

// Reads, subtracts and writes: the residual file of `set` analysed from the
// [startTime, endTime) of `soundPath`. False (logged) on any failure or a
// cancel.
bool KoWriteResidual(const Ko_ParSet& set, const std::string& soundPath, double startTime, double endTime,
                     const std::string& outputPath);
