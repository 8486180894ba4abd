#pragma once

#include "formats/KoExportOptions.h"
#include "formats/KoFrameGrid.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// ATS analysis files (sinusoidal partials plus residual noise bands), in
// either byte order and of all six file types. Every partial slot's runs of
// non-zero amplitude become separate partials, framed by silent points; the
// noise bands are skipped. The writer makes type 2 files (amplitude,
// frequency, phase per slot), little-endian. Main thread.

// The file starts with this double (in the file's byte order), then the
// rest of its header's values.
constexpr double kATSMagic = 123.0;
constexpr int kATSHeaderValues = 10;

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

// Exports the set as an ATS file of type 2, little-endian, without ever
// destroying an existing file at `path` (an empty set, a NaN value, a cancel
// or a write error keeps it). Frame k lies at k / frameRate seconds from time
// 0. The partials are packed into the fewest partial slots (tracks) in which
// the reader finds them again: in a track, a partial's span of frames
// (KoFrameSpanOf) is preceded and followed by a silent frame that no other
// partial uses, so two partials of one track are at least two silent frames
// apart. Sounding frames carry the values KoFrameSampler gives; silent frames
// amplitude 0 and the frequency and carried phase of the track's nearest
// partial (the previous one, or the next one in the frame just before it).
// ATS knows no other end of a partial than silence: a partial that falls
// silent (amplitude 0) for two frames or more inside its span reads back as
// two.
// The header gives the analysis rate, a frame size of analysisRate /
// frameRate samples, the largest amplitude and frequency written and a
// duration of (frames / frameRate) seconds, so that programs that find a
// frame as time * frames / duration find the right one. Progress and cancel
// through SetReadProgress.
bool WriteATSFile(const char* path, const Ko_ParSet& set, const KoExportOptions& options);

// Packs the frame intervals [first, last] into the fewest tracks in which no
// two intervals share a frame: greedy by start (ties keep the given order)
// with a min-heap of the tracks' last frames, O(n log n). Returns the track of
// each interval; trackCount receives the number of tracks.
std::vector<int32_t> KoPackTracks(const std::vector<KoFrameSpan>& intervals, int32_t& trackCount);
