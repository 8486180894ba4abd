#pragma once

#include "formats/KoStreamIO.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

// What the partial file readers and writers share: stream sizes and skips,
// the checks every value from a file passes before it shapes a partial, the
// map from a file's partial numbers to the partials made for them, and the
// safe replacement of a file on save. Main thread.

// No reader accepts a breakpoint time outside [0, one day] seconds: the set's
// time index holds every partial once per 1/8 s it spans, so a larger time
// would cost memory out of all proportion to the file.
constexpr double kKoMaxBreakpointTime = 86400.0;

// True for a time in [0, kKoMaxBreakpointTime]; otherwise logs why, naming
// the reader, and returns false.
bool KoValidBreakpointTime(double seconds, const char* reader);

// True for a partial number in [0, 2^31); otherwise logs why and returns
// false. NaN and infinities are rejected.
bool KoValidPartialIndex(double index, const char* reader);

// Appends an empty partial of `width` values per point to the set and returns
// it (owned by the set).
Ko_Par* KoAppendNewPartial(Ko_ParSet& set, int32_t width);

// The partial made for each partial number met in a file. Small numbers (up
// to about twice the partials made so far) live in a vector, others in a hash
// map, so a file cannot make the map large with a few big numbers.
class KoPartialIndexMap {
public:
    Ko_Par* Find(int32_t index) const;
    void Insert(int32_t index, Ko_Par* partial);
    void Clear();

private:
    std::vector<Ko_Par*> mDense;
    std::unordered_map<int32_t, Ko_Par*> mSparse;
    int32_t mCount = 0;
};

// Saving without ever destroying the previous file: the data goes to a
// temporary file in the target's folder, which is flushed, synced and renamed
// over the target by Commit only when everything was written. If Commit is
// not reached or fails, the temporary file is removed and the target is
// untouched.
class KoSafeFileWriter {
public:
    explicit KoSafeFileWriter(const std::string& target);
    ~KoSafeFileWriter();
    KoSafeFileWriter(const KoSafeFileWriter&) = delete;
    KoSafeFileWriter& operator=(const KoSafeFileWriter&) = delete;

    // The temporary file to write to; null when it could not be created
    // (Error() says why).
    FILE* File() const { return mFile; }

    // True when the target now holds everything written.
    bool Commit();

    // The operating system's text for the last failure.
    const std::string& Error() const { return mError; }

private:
    void Discard();

    std::string mTarget;
    std::string mTemporary;
    FILE* mFile = nullptr;
    std::string mError;
};
