#pragma once

#include "formats/KoExportOptions.h"
#include "formats/KoNameValueTable.h"
#include "formats/sdif.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>
#include <string>

// SDIF partial files. The native document is one "1NVT" name/value frame
// followed by "RBEP" frames of breakpoints (6 float32 columns: partial index,
// frequency, amplitude, phase, noise, time offset from the frame time). The
// reader also takes "1TRC" and "1HRM" frames (time offset in column 6, drop
// flag in column 7) and "1STF"/"1GB0" spectra (one partial per bin), from the
// first stream that carries partial frames only. Main thread.

// Reads an SDIF file, appending partials to the set and entries to the table.
// False when the file is not SDIF (the next reader is tried), when reading
// was cancelled, or when a frame is damaged inside.
bool Read1TRCFile(const char* path, Ko_ParSet& set, KoNameValueTable& table);

// The same over an open stream of `size` bytes standing at its start (the
// SDIF header is checked here); `name` names it in the log.
bool Read1TRCStream(FILE* file, int64_t size, const char* name, Ko_ParSet& set, KoNameValueTable& table);

// The frame loop, from the first frame header on. fileSize < 0: unknown.
bool Read1TRCData(FILE* file, Ko_ParSet& set, int64_t fileSize, KoNameValueTable& table);

// Fills the table from a 1NVT frame (key TAB value LF records); a key met
// twice keeps its first value.
void Parse1NVTFrame(SDIFmem_Frame frame, KoNameValueTable& table);

// Skips a frame matrix by matrix (its size field is not trusted).
int SafeSDIF_SkipFrame(const SDIF_FrameHeader* header, FILE* file);

// Writes the set as a native document (the table, then RBEP frames) without
// ever destroying an existing file at `path` on failure. A set without
// partials writes the table alone, which reads back as an empty set. False
// for partials with fewer than 3 values per point: nothing is written.
bool Write1TRCFile(const char* path, const Ko_ParSet& set, const KoNameValueTable& table);

bool Write1NVTData(FILE* file, const KoNameValueTable& table);
// Uses the set's time index, which must be current.
bool WriteRBEPData(FILE* file, const Ko_ParSet& set);
// One frame of one float32 matrix of valueCount / columns rows; the frame and
// matrix headers give the types, stream and columns.
bool WriteSDIFFrame(FILE* file, SDIF_MatrixHeader* matrixHeader, SDIF_FrameHeader* frameHeader,
                    const float* data, int64_t valueCount, float frameTime);

// Exports the set as SDIF "1TRC" frames for other programs, without ever
// destroying an existing file at `path` (an empty set, a NaN value, a cancel
// or a write error keeps it): a "1NVT" frame with the table, "analysis-srate"
// and "frame-rate", then one frame every 1 / frameRate seconds from time 0
// that holds a row (partial index, frequency, amplitude, phase; 4 float32
// columns) for every partial sounding then, its values interpolated
// at the frame's time (KoFrameSampler). Each partial also gets a row of
// amplitude 0 in the frame before and the frame after its span, so readers
// that join rows by index see clean onsets. The index is the partial's
// position in the set + 1: csound's sdif2ad refuses index 0, and hetro
// numbers from 1 too. Progress and cancel through SetReadProgress.
bool WriteSDIF1TRCFile(const char* path, const Ko_ParSet& set, const KoExportOptions& options);

// Prepares the SDIF library once per run; logs and returns false on failure.
bool KoInitSDIF();

// One frame on stream 0 holding one float32 matrix of the frame's own type
// (a four-character code) with `columns` columns.
bool WriteSDIFFloatFrame(FILE* file, const char* type, int32_t columns, const float* data, int64_t valueCount,
                         float frameTime);

// A table value as text: strings as they are, numbers in the shortest form
// that reads back to the same double.
std::string KoNameValueText(const KoNameValue& value);
