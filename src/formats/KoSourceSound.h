#pragma once

#include "formats/KoNameValueTable.h"

#include <string>

// The sound a document was analysed from: its path and the stretch of it the
// partials cover, kept in the document's name/value table so that a saved
// document still knows what to show beneath its partials, what to play as the
// original and what to subtract for the residual. Documents read from other
// formats have none until the user locates one.
struct KoSourceSound {
    std::string path;     // as the analysis was given it; empty when unknown
    double startTime = 0; // seconds of the file: the analysed stretch
    double endTime = 0;   // [startTime, endTime)

    bool Known() const { return !path.empty(); }
};

// The source the table records; an unknown source when it names no path or
// the stretch is not a finite, non-empty interval from 0 s on.
KoSourceSound KoSourceSoundOf(const KoNameValueTable& table);

// Records `source` in the table, its path made absolute, replacing what it
// recorded before. False,
// with the reason logged and the table unchanged, for a path the file's table
// cannot carry (one holding a tab or a line break).
bool KoRecordSourceSound(KoNameValueTable& table, const KoSourceSound& source);
