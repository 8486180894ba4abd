#pragma once

#include "formats/KoFrameGrid.h"
#include "formats/KoNameValueTable.h"

// What the frame-based writers (SDIF 1TRC, ATS, OM text) need besides the
// partials; the Export Options dialog and korvo-cli fill it.
struct KoExportOptions {
    double frameRate = kKoDefaultExportFrameRate;  // frames per second; KoDefaultExportFrameRate gives the default
    double analysisRate = 44100.0;                 // Hz, of the analysed sound
    KoNameValueTable table;                        // the document's name/value entries (SDIF 1TRC)
};

// True for a frame rate in (0, kKoMaxExportFrameRate] and a positive, finite
// analysis rate; otherwise logs why, naming the writer.
bool KoValidExportOptions(const KoExportOptions& options, const char* writer);
