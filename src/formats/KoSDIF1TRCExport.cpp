/*
 * Exports a set as SDIF 1TRC frames sampled on a regular grid of frameRate frames per second. The
 * export options, the set and the partial count are checked first. Then come the SDIF header, a
 * 1NVT frame carrying the caller's table plus the analysis and frame rates, and one 1TRC frame per
 * grid frame produced through KoSweepFrames. Only a successful Commit completes the file.
 */
#include "formats/KoSDIFFile.h"

#include "base/KoLog.h"
#include "formats/KoFormatIO.h"

#include <vector>

// The SDIF export for other programs: 1TRC frames on a regular grid.

namespace {

constexpr const char* kSDIF1TRCWriter = "WriteSDIF1TRCFile";
constexpr int kColumns = 4;  // index, frequency, amplitude, phase
// Partial positions + 1 travel as float32: beyond 2^24 two would share an
// index.
constexpr int32_t kMaxIndexedPartials = (int32_t(1) << 24) - 1;

}

bool WriteSDIF1TRCFile(const char* path, const Ko_ParSet& set, const KoExportOptions& options)
{
    const double rate = options.frameRate;
    if (!KoValidExportOptions(options, kSDIF1TRCWriter) || !KoExportableSet(set, kSDIF1TRCWriter) || !KoInitSDIF())
        return false;
    // The limit counts partials, and the index written is position + 1, so the largest index
    // written is 2^24 - 1.
    if (set.PartialCount() > kMaxIndexedPartials) {
        KoLog("%s: %d partials are more than a 1TRC index can tell apart (%d)", kSDIF1TRCWriter, int(set.PartialCount()),
              int(kMaxIndexedPartials));
        return false;
    }
    KoSafeFileWriter out(path);
    FILE* file = out.File();
    if (!file) {
        KoLog("Couldn't open SDIF file %s: %s", path, out.Error().c_str());
        return false;
    }
    SDIFresult r = SDIF_BeginWrite(file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Couldn't open SDIF file %s: %s", path, SDIF_GetErrorString(r));
        return false;
    }
    KoNameValueTable table = options.table;
    // These two entries are set after the copy, so they override whatever the caller's table holds
    // under the same keys.
    table["analysis-srate"] = options.analysisRate;
    table["frame-rate"] = rate;
    if (!Write1NVTData(file, table))
        return false;

    std::vector<float> values;
    const auto writeFrame = [&](int64_t frame, const std::vector<KoFrameRow>& rows) {
        values.clear();
        for (const KoFrameRow& row : rows)
            values.insert(values.end(), {float(row.partial + 1), row.frequency, row.amplitude, row.phase});
        return WriteSDIFFloatFrame(file, "1TRC", kColumns, values.data(), int64_t(values.size()),
                                   float(KoFrameTime(frame, rate)));
    };
    if (!KoSweepFrames(set, rate, true, writeFrame))
        return false;
    if (!out.Commit()) {
        KoLog("error closing \"%s\": %s", path, out.Error().c_str());
        return false;
    }
    return true;
}
