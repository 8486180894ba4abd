#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>

// ATS analysis files (sinusoidal partials plus residual noise bands), in
// either byte order and of all six file types. Every partial slot's runs of
// non-zero amplitude become separate partials, framed by silent points; the
// noise bands are skipped. Main thread.

// The state of one partial slot between frames (shared with the SDIF reader's
// design): the slot's point in the previous frame, the set index of the
// partial it feeds, and whether it is closed. A new record is all zero with
// dead set.
struct par_stat {
    float previous[5] = {0, 0, 0, 0, 0};  // time, frequency, amplitude, phase, noise
    int32_t index = 0;
    bool dead = true;
};

// 1 on success, 0 on failure or cancel (partials appended so far stay in the
// set; the caller discards it).
int ReadATSFile(const char* path, Ko_ParSet& set);

// The same over an open stream of `size` bytes (-1: unknown) at its start.
int ReadATSStream(FILE* file, int64_t size, Ko_ParSet& set);

// Reverses the byte order of each of the ten header doubles.
void SwapATSHeader(double header[10]);
