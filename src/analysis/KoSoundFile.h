#pragma once

#include "base/StResource.h"

#include <sndfile.h>

#include <cstdint>
#include <string>

// Sound input for the analysis, through libsndfile. Main thread only.

// The name shown for a libsndfile format code, from its major-format bits
// (mask 0x0FFF0000): "WAV", "AIFF", ... or "unknown".
const char* SoundFormatName(int format);

// True when libsndfile opens the file for reading (it is closed again).
bool CheckSoundFile(const std::string& path);

// Opens the file for reading to learn its sampling rate (stored through
// `sampleRate` unless it is null, in Hz) and its format name. On failure logs
// libsndfile's reason and its parse log and returns false. `frames`, unless
// null, receives the length in frames.
bool CheckSoundFile(const std::string& path, int* sampleRate, std::string& formatName, int64_t* frames = nullptr);

// Reads `count` interleaved frames, starting `first` frames from the start of
// the file, as floats with full scale 1.0 into `buffer` (count x channels
// values). True only when exactly that many frames were read. A seek that does
// not land on `first` shows an error box, logs libsndfile's log and returns
// false.
bool ReadSamples(SNDFILE* sound, unsigned first, float* buffer, unsigned count);

// Closes a sound file held by StSoundFile, logging "Closing sound file".
struct StSoundFileCloser {
    static void Close(SNDFILE* sound);
};

using StSoundFile = StResource<SNDFILE*, StSoundFileCloser>;
