#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// The analysis files of the SNDAN package, big-endian on every host: MQ files
// (peaks per frame, each linked to its continuation in the next frame) and AN
// files (a fixed number of harmonics of a fundamental per frame, in the
// layouts "full", "compressed", "simple" and "compact"). Main thread.

// The header both formats share: ten NUL-terminated strings, then ten
// four-byte values.
struct HEADER {
    std::string strings[10];  // [0] performer, [1] instrument, [7] file type
    float interpolation = 0;  // re-interpolation factor
    float srate = 0;          // sampling rate, Hz, in (0, 32000000)
    float tl = 0;             // tone length
    float smax = 0;           // maximum amplitude
    float fa = 0;             // fundamental frequency, Hz
    float dt = 0;             // seconds between frames, in (0, 32)
    int32_t fftlen = 0;       // in [1, 16777215]
    int32_t nhar = 0;         // number of harmonics
    int32_t unused = 0;
    int32_t npts = 0;         // number of frames
    int64_t fileSize = 0;     // bytes
};

// 1 on success (a file that ends early keeps what was read), 0 on failure or
// cancel (partials appended so far stay in the set; the caller discards it).
int ReadSNDAN_MQFormat(const char* path, Ko_ParSet& set);
int ReadSNDAN_ANFormat(const char* path, Ko_ParSet& set);

// The same over an open stream standing at its start.
int ReadSNDAN_MQStream(FILE* file, Ko_ParSet& set);
int ReadSNDAN_ANStream(FILE* file, Ko_ParSet& set);

// Reads and checks the header from the start of the stream; type, when given,
// is the required file type. 1 when it is read and plausible.
int rdat(FILE* file, HEADER& header, const char* type);

// A NUL-terminated string of at most 512 characters; nullopt (logged) when
// there is none or the stream cannot be read.
std::optional<std::string> gstring(FILE* file);

size_t tread(FILE* file, void* buffer, size_t bytes);

// Magnitude of the pre-emphasis filter 1 - 0.95 z^-1 at frequency f (Hz) for
// sampling rate r (Hz).
double deemp(double f, double r);
