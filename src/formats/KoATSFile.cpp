/*
 * Reads ATS analysis files into a Ko_ParSet. ReadATSStream reads the ten-double header and finds
 * the byte order from the magic value; when that order is reversed, the header and every later
 * double are swapped. It checks the counts, picks the per-frame layout from the file type, and
 * checks that the first frame fits in the bytes left before allocating. Each frame's records then
 * pass through one par_stat per slot: a slot going from silence to sound opens a new partial, led
 * by its previous silent point. A lone silent frame closes the run but is continued if sound
 * resumes. A second silent frame marks the slot dead.
 */
#include "formats/KoATSFile.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoByteOrder.h"
#include "formats/KoFormatIO.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Name passed to KoValidBreakpointTime for its messages.
constexpr const char* kATSReader = "ReadATSFile";
constexpr int64_t kNoiseBytes = 200;  // 25 band energies per frame, skipped
constexpr double kMaxJump = 1000.0;   // Hz; a silent point further away takes its neighbour's frequency
// With no known file size, one frame of records may claim no more than this.
constexpr int64_t kUnknownSizeFrameLimit = int64_t(64) << 20;

// Index 0 holds the magic, so the fields start at 1; kFileType is 9, the last of the ten values.
enum HeaderField { kSamplingRate = 1, kFrameSize, kWindowSize, kPartials, kFrames, kMaxAmplitude,
                   kMaxFrequency, kDuration, kFileType };

// What a file type holds per frame and per point.
struct ATSLayout {
    int doubles = 0;       // D: doubles per partial record
    int width = 3;         // values per point of the partials made
    // frameTime: each frame begins with one double, its time. recordTime: each record begins with
    // its own time. phase: record[2] is a phase. noise: kNoiseBytes follow each frame's records.
    // line: the log text, null for an unknown type.
    bool frameTime = false;
    bool recordTime = false;
    bool phase = false;
    bool noise = false;
    const char* line = nullptr;
};

// An unknown type gives the default layout: no doubles, no times and a null line. With partials it
// then fails the doubles check below; with no partials it reads no frames and succeeds.
ATSLayout LayoutOf(int type)
{
    switch (type) {
    case 1: return {2, 3, true, false, false, false, "ATS point format: amp,freq"};
    case 2: return {3, 4, true, false, true, false, "ATS point format: amp,freq,phase"};
    case 3: return {2, 4, true, false, false, true, "ATS point format: amp,freq + noise"};
    case 4: return {3, 5, true, false, true, true, "ATS point format: amp,freq,phase + noise"};
    case 5: return {3, 3, false, true, false, false, "ATS point format: time,amp,freq"};
    case 6: return {3, 4, false, true, false, true, "ATS point format: time,amp,freq + noise"};
    default: return {};
    }
}

// The integer part of a header count, or -1 when it is not a count at all.
int64_t HeaderCount(double value)
{
    // The negated test also rejects NaN. The bound keeps counts in the int32 range. For example
    // 12.7 gives 12, while -1 or NaN gives -1.
    if (!(value >= 0 && value < 2147483648.0))
        return -1;
    return int64_t(value);
}

// Brings a silent point's frequency next to its sounding neighbour's.
void MatchFrequency(float& silent, float neighbour)
{
    // With a neighbour at 440 Hz, a silent 0 becomes 440, a silent 300 stays (140 Hz away), and a
    // silent 3000 becomes 440.
    if (silent == 0 || std::fabs(double(silent) - double(neighbour)) > kMaxJump)
        silent = neighbour;
}

}

void SwapATSHeader(double header[10])
{
    for (int i = 0; i < kATSHeaderValues; ++i)
        header[i] = KoSwapped(header[i]);
}

int ReadATSFile(const char* path, Ko_ParSet& set)
{
    StFile file(std::fopen(path, "rb"));
    if (!file) {
        KoLog("ReadATSFile: failed to open file");
        return 0;
    }
    return ReadATSStream(file.Get(), KoFileSize(file.Get()), set);
}

int ReadATSStream(FILE* file, int64_t size, Ko_ParSet& set)
{
    double header[kATSHeaderValues];
    // A file shorter than the header fails here, before the magic is checked.
    if (std::fread(header, sizeof header, 1, file) != 1) {
        KoLog("Error reading header");
        return 0;
    }
    bool swap = false;
    // The magic is first read in host order. If only its byte-swapped value matches, the file has
    // the other byte order.
    if (header[0] != kATSMagic) {
        if (KoSwapped(header[0]) != kATSMagic) {
            KoLog("This does not appear to be a valid ATS file");
            return 0;
        }
        swap = true;
        SwapATSHeader(header);
    }
    const int64_t partialCount = HeaderCount(header[kPartials]);
    const int64_t frameCount = HeaderCount(header[kFrames]);
    if (partialCount < 0 || frameCount < 0) {
        KoLog("ATS header gives no valid counts: %g partials, %g frames", header[kPartials], header[kFrames]);
        return 0;
    }
    const double typeField = header[kFileType];
    // Types 1 to 6 are truncated to an integer. Anything else, NaN included, becomes 0, the
    // unknown layout.
    const int type = typeField >= 1 && typeField < 7 ? int(typeField) : 0;
    const ATSLayout layout = LayoutOf(type);
    if (layout.line)
        KoLog("%s", layout.line);

    // Bytes of one frame's records. For example, 10 partials of type 2 give 10 * 3 * 8 = 240.
    // Counts below 2^31 times at most 24 bytes stay well within int64.
    const int64_t recordBytes = partialCount * layout.doubles * int64_t(sizeof(double));
    const int64_t timeBytes = layout.frameTime ? int64_t(sizeof(double)) : 0;
    const int64_t noiseBytes = layout.noise ? kNoiseBytes : 0;
    if (frameCount > 0) {
        // Nothing larger than the file could hold is allocated.
        const int64_t left = size >= 0 ? KoBytesLeft(file, size) : kUnknownSizeFrameLimit;
        if (timeBytes > left) {
            KoLog("Error reading frame %d start time", 0);
            return 0;
        }
        // For example, type 1 with 10 partials needs 8 time bytes and then 160 record bytes in
        // what is left.
        if ((layout.doubles == 0 && partialCount > 0) || recordBytes > left - timeBytes) {
            KoLog("Error reading frame %d frame data", 0);
            return 0;
        }
    }
    // Frames without any bytes hold nothing; there is nothing to read.
    const int64_t framesToRead = timeBytes + recordBytes + noiseBytes > 0 ? frameCount : 0;

    std::vector<double> records;
    std::vector<par_stat> slots;
    if (framesToRead > 0) {
        try {
            // One frame's records are held and reused for every frame. Each slot starts dead, so
            // its first sounding point opens a partial.
            records.resize(size_t(partialCount) * size_t(layout.doubles));
            slots.resize(size_t(partialCount));
        } catch (const std::bad_alloc&) {
            KoLog("Error allocating temporary frame array");
            return 0;
        }
    }

    for (int64_t i = 0; i < framesToRead; ++i) {
        double frameTime = 0;
        if (layout.frameTime) {
            if (std::fread(&frameTime, sizeof frameTime, 1, file) != 1) {
                KoLog("Error reading frame %d start time", int(i));
                return 0;
            }
            if (swap)
                frameTime = KoSwapped(frameTime);
        }
        // With no partials recordBytes is 0 and no read is attempted.
        if (recordBytes > 0 && std::fread(records.data(), size_t(recordBytes), 1, file) != 1) {
            KoLog("Error reading frame %d frame data", int(i));
            return 0;
        }
        // The whole buffer is swapped every frame because each fread refills it in file order.
        if (swap) {
            for (double& value : records)
                value = KoSwapped(value);
        }
        // A false return from the progress call (a cancel) ends the read with 0.
        if (!SetReadProgress(i, frameCount, false))
            return 0;
        if (layout.noise && !KoSkipForward(file, kNoiseBytes)) {
            KoLog("Error skipping noise data in frame %d", int(i));
            return 0;
        }

        for (int64_t j = 0; j < partialCount; ++j) {
            const double* record = records.data() + j * layout.doubles;
            const double time = layout.recordTime ? record[0] : frameTime;
            if (!KoValidBreakpointTime(time, kATSReader))
                return 0;
            // With a per-record time, record[0] is the time and amplitude and frequency move up by
            // one.
            const int first = layout.recordTime ? 1 : 0;
            // Reorders the file's amplitude, frequency into the par_stat order of time, frequency,
            // amplitude, phase, noise.
            float q[5] = {float(time), float(record[first + 1]), float(record[first]),
                          layout.phase ? float(record[2]) : 0.0f, 0.0f};
            par_stat& r = slots[size_t(j)];

            Ko_Par* partial = nullptr;
            // The slot sounded last frame, so this point continues its partial, even when it is
            // silent; that silent point then closes the run.
            if (r.previous[kParAmplitude] != 0) {
                partial = set.Partial(r.index);
            } else if (q[kParAmplitude] == 0) {
                r.dead = true;
            } else if (r.dead) {
                partial = KoAppendNewPartial(set, layout.width);
                // In frame 0 there is no earlier point, so the partial starts on its first
                // sounding point.
                if (i > 0) {
                    float silent[5];
                    std::memcpy(silent, r.previous, sizeof silent);
                    MatchFrequency(silent[kParFrequency], q[kParFrequency]);
                    partial->AppendElem(silent, layout.width);
                }
                r.index = set.PartialCount() - 1;
                r.dead = false;
            } else {
                partial = set.Partial(r.index);
            }
            std::memcpy(r.previous, q, sizeof q);
            if (partial) {
                // A closing silent point takes the frequency of the partial's last point.
                if (q[kParAmplitude] == 0 && partial->PointCount() > 0)
                    MatchFrequency(q[kParFrequency], partial->Row(partial->PointCount() - 1)[kParFrequency]);
                partial->AppendElem(q, layout.width);
            }
        }
    }
    return 1;
}
