/*
 * Maps each export format to its menu label, proposed file extension, short name and the path
 * extension that selects it, through one table that every lookup scans, and sends a write to the
 * writer for that format. The lookups by name and by path return false and leave the output
 * argument unchanged when nothing matches.
 */
#include "formats/KoExport.h"

#include "formats/KoATSFile.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

struct FormatInfo {
    KoExportFormat format;
    const char* label;
    const char* extension;  // of a proposed file name
    const char* name;           // korvo-cli --format, settings
    const char* pathExtension;  // that korvo-cli maps to the format
};

// Two rows propose ".txt", but no name or path extension is shared, so a ".txt" path always
// selects kTextFrame and OM text is chosen by ".om" alone.
constexpr FormatInfo kFormats[] = {
    {KoExportFormat::kTextFrame, "Text Frame", ".txt", "text", ".txt"},
    {KoExportFormat::kSDIF1TRC, "SDIF 1TRC", ".sdif", "1trc", ".sdif"},
    {KoExportFormat::kATS, "ATS", ".ats", "ats", ".ats"},
    {KoExportFormat::kOMText, "OM Text", ".txt", "om", ".om"},
};

const FormatInfo& InfoOf(KoExportFormat format)
{
    for (const FormatInfo& info : kFormats) {
        if (info.format == format)
            return info;
    }
    // Reached only for a value outside the enumerators, which then gets the text frame row.
    return kFormats[0];
}

}

const char* KoExportFormatLabel(KoExportFormat format)
{
    return InfoOf(format).label;
}

const char* KoExportFormatExtension(KoExportFormat format)
{
    return InfoOf(format).extension;
}

const char* KoExportFormatName(KoExportFormat format)
{
    return InfoOf(format).name;
}

bool KoExportFormatNamed(const std::string& name, KoExportFormat& format)
{
    for (const FormatInfo& info : kFormats) {
        if (name == info.name) {
            format = info.format;
            return true;
        }
    }
    return false;
}

bool KoExportFormatForPath(const std::string& path, KoExportFormat& format)
{
    // Searching for '/' as well keeps a dot in a folder name from counting: in "out.d/take" the
    // last of these is '/', so there is no extension, while "a/b.SDIF" gives ".SDIF", lowered to
    // ".sdif".
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const FormatInfo& info : kFormats) {
        if (extension == info.pathExtension) {
            format = info.format;
            return true;
        }
    }
    return false;
}

double KoDefaultExportFrameRate(const KoNameValueTable& table, double analysisRate)
{
    // With a hop of 256 samples at 44100 Hz this is about 172.3 frames per second. NaN or
    // infinity, as a zero hop gives, fails the range test below and falls back to the default.
    const double rate = analysisRate / KoNameValueNumber(table, kKoAnalysisHopKey);
    return rate > 0 && rate <= kKoMaxExportFrameRate ? rate : kKoDefaultExportFrameRate;
}

bool KoExportPartialFile(const std::string& path, Ko_ParSet& set, KoExportFormat format,
                         const KoExportOptions& options)
{
    switch (format) {
    case KoExportFormat::kSDIF1TRC: return WriteSDIF1TRCFile(path.c_str(), set, options);
    case KoExportFormat::kATS: return WriteATSFile(path.c_str(), set, options);
    case KoExportFormat::kOMText: return WriteOMTextFormat(path.c_str(), set, options);
    // The text frame writer takes no options, so this case falls through to the shared return
    // below.
    case KoExportFormat::kTextFrame: break;
    }
    return WriteTextFrameFormat(path.c_str(), set);
}
