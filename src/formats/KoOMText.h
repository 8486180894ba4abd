#pragma once

#include "formats/KoExportOptions.h"
#include "model/Ko_ParSet.h"

#include <cstdio>

// Two text formats of partial data. Both readers append partials of 3 values
// per point (time, frequency, amplitude) and cut the text into tokens of at
// most 31 characters (longer tokens are ignored). OM text is also written.
// Main thread.
//
// OM text: "omTr", then one line per frame: a time in seconds followed by
// groups of frequency, amplitude, an ignored value and a partial index.
//
// Coll text: starts with "0" or a blank; entries of a frame number (50 per
// second) and frequency/amplitude pairs, separated by white space and commas
// and ended by ";". The k-th pair of every entry feeds partial k.

// False when the file cannot be opened, does not start as required, holds a
// time or index no partial can have, or (OM only) reading was cancelled.
bool ReadOMTextFormat(const char* path, Ko_ParSet& set);
bool ReadCollTextFormat(const char* path, Ko_ParSet& set);

// The same over an open stream standing at its start.
bool ReadOMTextStream(FILE* file, Ko_ParSet& set);
bool ReadCollTextStream(FILE* file, Ko_ParSet& set);

// Exports the set as OM text without ever destroying an existing file at
// `path` (an empty set, a NaN value, a cancel or a write error keeps it):
// "omTr", then one line per frame that holds a partial, every 1 / frameRate
// seconds from time 0: the time, then for each partial sounding then its
// frequency, amplitude, phase (the value the reader ignores) and position in
// the set, interpolated at the frame's time (KoFrameSampler). Numbers have
// the nine significant digits that read back to the same float. Progress and
// cancel through SetReadProgress.
bool WriteOMTextFormat(const char* path, const Ko_ParSet& set, const KoExportOptions& options);
