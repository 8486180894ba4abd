#pragma once

#include "formats/KoExportOptions.h"
#include "model/Ko_ParSet.h"

#include <string>

// The export formats and the one call that writes any of them, shared by the
// document's Export, Export As and Export Copy As and by korvo-cli export.
// Main thread.

enum class KoExportFormat {
    kTextFrame,  // the text frame format, 100 frames per second from the set's start
    kSDIF1TRC,   // SDIF 1TRC frames (WriteSDIF1TRCFile)
    kATS,        // ATS type 2 (WriteATSFile)
    kOMText,     // OM text (WriteOMTextFormat)
};

// The menu label: "Text Frame", "SDIF 1TRC", "ATS", "OM Text".
const char* KoExportFormatLabel(KoExportFormat format);

// The extension a proposed file name takes: ".txt", ".sdif", ".ats", ".txt".
const char* KoExportFormatExtension(KoExportFormat format);

// The format's short name, as korvo-cli's --format takes it and as a setting
// can keep it: "text", "1trc", "ats", "om".
const char* KoExportFormatName(KoExportFormat format);

// The format of a short name; false for any other.
bool KoExportFormatNamed(const std::string& name, KoExportFormat& format);

// The format an output file's extension asks for, case-insensitively: .txt
// the text frame format, .sdif SDIF 1TRC, .ats ATS, .om OM text; false for
// any other.
bool KoExportFormatForPath(const std::string& path, KoExportFormat& format);

// The frame rate an export uses unless the user chose one: the analysis hop
// when the table knows it (kKoAnalysisHopKey, in samples of the analysed
// sound at analysisRate Hz), else kKoDefaultExportFrameRate.
double KoDefaultExportFrameRate(const KoNameValueTable& table, double analysisRate);

// Writes the set at `path` in the format. The text frame format ignores the
// options and needs the set's time index current; the others leave the set
// as it is. Every format keeps an existing file at `path` when it fails (the
// reason is in the log) or is cancelled through the progress seam.
bool KoExportPartialFile(const std::string& path, Ko_ParSet& set, KoExportFormat format,
                         const KoExportOptions& options);
