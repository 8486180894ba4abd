#pragma once

#include "timbre/KoTimbreEnvelope.h"

#include <cstddef>
#include <string>

// The spectral envelope's text file: a first line "korvo-spectral-envelope 1",
// a line "frames N", then one line per frame: its time in seconds, its knot
// count K and K pairs of frequency (Hz) and level (dB), separated by spaces.
// Small and readable; a script or another program can write one too.
//
// The readers take outside input: anything that is not such a file (wrong
// header, counts the bytes cannot hold, times or frequencies out of order,
// values not finite or out of range) gives a logged reason and false,
// leaving `envelope` untouched; nothing is allocated beyond what the bytes
// can hold. Main thread or any thread, on its own envelope.

bool KoWriteSpectralEnvelope(const std::string& path, const KoTimbreEnvelope& envelope);
bool KoReadSpectralEnvelope(const std::string& path, KoTimbreEnvelope& envelope);
// The same from bytes in memory; `name` says where they came from in the log.
bool KoParseSpectralEnvelope(const char* data, size_t size, const std::string& name, KoTimbreEnvelope& envelope);

// Largest file the reader takes: far more than any envelope needs.
constexpr size_t kMaxEnvelopeFileBytes = size_t(256) << 20;
