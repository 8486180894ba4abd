#pragma once

#include "model/Ko_ParSet.h"

#include <cstdio>

// The text frame format: the export format, also imported. The set is
// resampled every 10 ms; each frame line lists the partials sounding then
// (index, frequency, amplitude), in increasing frequency:
//
//   par-text-frame-format
//   point-type index frequency amplitude
//   partials-count N
//   frame-count F
//   frame-data
//   0.500000 2 0 220.000000 0.100000 1 440.000000 0.050000
//
// Both report progress through SetReadProgress and stop when it is cancelled.
// Main thread.

// Writes the set (its time index must be current) without ever destroying an
// existing file at `path`: a failure or a cancel leaves it untouched.
bool WriteTextFrameFormat(const char* path, Ko_ParSet& set);

// Appends one partial of 3 values per point (time, frequency, amplitude) per
// partial index in the file. False when the file is not in this format or is
// damaged (partials read so far stay in the set; the caller discards it).
bool ReadTextFrameFormat(const char* path, Ko_ParSet& set);

// The same over an open stream standing at its start.
bool ReadTextFrameStream(FILE* file, Ko_ParSet& set);
