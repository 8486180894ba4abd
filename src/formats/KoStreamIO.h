#pragma once

#include <cstdint>
#include <cstdio>

// Sizes and skips of the streams the binary readers read, alike for regular
// files and for streams over memory (fuzzing). Any thread, one stream each.

// Size in bytes of the regular file behind the stream; -1 when unknown (a
// pipe, or a stream over memory).
int64_t KoFileSize(FILE* file);

// Bytes from the stream's position to `size`; 0 when the position is unknown
// or past it.
int64_t KoBytesLeft(FILE* file, int64_t size);

// Moves n >= 0 bytes forward. As on a regular file, a target beyond the end
// of a seekable stream is not an error (the next read meets the end); false
// only when the stream cannot seek.
bool KoSkipForward(FILE* file, int64_t n);
