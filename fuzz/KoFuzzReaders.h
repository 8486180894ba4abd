#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every partial file reader run on bytes in memory, as it would read a file
// holding them: the fuzz targets call this, and the formats tests replay the
// seed corpora and the crash files through it.

enum class KoFuzzTarget { kSDIF, kTextFrame, kOMText, kCollText, kATS, kSNDAN_MQ, kSNDAN_AN };

struct KoFuzzTargetInfo {
    KoFuzzTarget target;
    const char* name;  // folder of its corpus and crash files, and its fuzz target's suffix
};

extern const KoFuzzTargetInfo kKoFuzzTargets[7];

// Reads the bytes with the target's reader; when the reader accepts them,
// completes the import (statistics, time index) as the application does.
// Returns whether the reader accepted them.
bool KoFuzzRead(KoFuzzTarget target, const uint8_t* data, size_t size);

// The target of a corpus folder name; false when there is none.
bool KoFuzzTargetNamed(const std::string& name, KoFuzzTarget* target);
