#pragma once

#include "analysis/KoSoundFile.h"

#include <sndfile.h>

#include <string>

// Sound files being written are held by StSoundFile too (analysis/KoSoundFile.h),
// which logs "Closing sound file" on every exit path.

// Creates a sound file for writing with the given format (SF_FORMAT_*),
// channel count and rate (Hz). Float samples beyond -1 ... 1 are clipped, not
// wrapped. Null when libsndfile refuses the path, format or rate.
SNDFILE* KoOpenSoundFileForWriting(const std::string& path, int format, int channels, int rate);

// The libsndfile format that a path's extension names ("wav", "aiff", "aif",
// "aifc", "au", "snd", "caf", "flac", "ogg", "w64"; any letter case), 16-bit
// PCM where the container has it. False for any other extension.
bool KoSoundFileFormatForPath(const std::string& path, int* format);
