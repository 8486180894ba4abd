/*
 * Writes a partial set as text frames sampled every kFrameSpacing seconds, and reads such text
 * back into partials. Writing steps frame times from minTime, maps each to a slot of the set's
 * time index, interpolates every partial listed there, sorts the points by frequency and formats
 * the line with KoTextLine into a KoSafeFileWriter, which replaces the target only on Commit.
 * Reading checks the first line, then reads header lines with fgets until "frame-data":
 * "point-type" gives the column codes and "frame-count" gives the expected frame count used for
 * progress. ReadFrames then parses the rest of the same stream with KoTextScanner and appends each
 * entry to the partial keyed by its index.
 */
#include "formats/KoTextFrameFormat.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoFormatIO.h"
#include "formats/KoTextLine.h"
#include "formats/KoTextScanner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kTextFrameReader = "ReadTextFrameFormat";
// For example, minTime 0.5 and maxTime 1.234 give trunc(73.4), so 73 frames.
constexpr double kFrameSpacing = 0.01;  // seconds between exported frames

// Column codes of a "point-type" line.
enum PointType { kTypeIndex = -1, kTypeFrequency = 1, kTypeAmplitude = 2, kTypePhase = 3, kTypeNoise = 4,
                 kTypeOther = -2 };

// Exact, case-sensitive match; any unknown word becomes kTypeOther, which the reader skips as one
// word per point.
int PointTypeCode(const std::string& name)
{
    if (name == "index")
        return kTypeIndex;
    if (name == "frequency")
        return kTypeFrequency;
    if (name == "amplitude")
        return kTypeAmplitude;
    if (name == "phase")
        return kTypePhase;
    if (name == "noise")
        return kTypeNoise;
    return kTypeOther;
}

// Compares only the prefix's length, so the rest of the line is ignored.
bool StartsWith(const char* line, const char* prefix)
{
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Runs of space, tab, CR and LF separate words; a line of only white space gives an empty vector.
// For example, "point-type index frequency\n" gives three words, the keyword first.
std::vector<std::string> Words(const char* line)
{
    std::vector<std::string> words;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        if (p > start)
            words.emplace_back(start, p);
    }
    return words;
}

// One partial's values at a frame time, kept so the frame can be sorted by frequency.
struct FramePoint {
    int32_t index;
    float frequency;  // Hz
    float amplitude;
};

}

bool WriteTextFrameFormat(const char* path, Ko_ParSet& set)
{
    KoSafeFileWriter out(path);
    FILE* file = out.File();
    if (!file) {
        KoLog("WriteTextFrameFormat: failed to open file");
        return false;
    }
    const double frames = std::trunc((double(set.maxTime) - double(set.minTime)) / kFrameSpacing);
    // A negative or NaN span gives 0 frames (NaN > 0 is false); the cap keeps the "%d" below in
    // range.
    const int64_t frameCount = frames > 0 ? int64_t(std::min(frames, double(INT_MAX))) : 0;
    std::fprintf(file, "par-text-frame-format\n");
    std::fprintf(file, "point-type index frequency amplitude\n");
    std::fprintf(file, "partials-count %d\n", set.PartialCount());
    std::fprintf(file, "frame-count %d\n", int(frameCount));
    std::fprintf(file, "frame-data\n");

    // At least 1, so the buffer is never empty; otherwise the largest dataTypeCount of any
    // partial.
    int32_t widest = 1;
    for (int32_t p = 0; p < set.PartialCount(); ++p)
        widest = std::max(widest, set.Partial(p)->dataTypeCount);
    std::vector<float> values(static_cast<size_t>(widest));
    std::vector<FramePoint> points;
    KoTextLine line;
    const int64_t slots = int64_t(set.timeSet.size());

    for (int64_t i = 0; i < frameCount; ++i) {
        // A cancel returns before Commit, so an existing file at path stays as it was.
        if (!SetReadProgress(i, frameCount, false))
            return false;
        const double t = double(set.minTime) + kFrameSpacing * double(i);
        // For example, t 0.53 with 100 slots per second gives slot 53.
        const double slot = std::trunc(t * double(set.timeSlotsPerSecond));
        // Written as a negated test so that a NaN slot also ends the loop; no later frame is
        // written.
        if (!(slot >= 0 && slot < double(slots)))
            break;
        points.clear();
        // The slot lists partial numbers; any number at or past PartialCount is skipped.
        for (const uint32_t p : set.timeSet[size_t(slot)]) {
            if (p >= uint32_t(set.PartialCount()))
                continue;
            const Ko_Par& partial = *set.Partial(int32_t(p));
            // A partial for which InterpAllValues returns false is left out of this frame.
            if (!partial.InterpAllValues(float(t), values.data()))
                continue;
            const int32_t w = partial.dataTypeCount;
            // A partial with too few values per point gets 0 for frequency or amplitude instead of
            // reading past them.
            points.push_back({int32_t(p), w > 1 ? values[kParFrequency] : 0.0f, w > 2 ? values[kParAmplitude] : 0.0f});
        }
        // Stable, so partials with equal frequencies keep their order in the time slot.
        std::stable_sort(points.begin(), points.end(),
                         [](const FramePoint& a, const FramePoint& b) { return a.frequency < b.frequency; });
        line.Clear();
        line.Fixed(t);
        line.Char(' ');
        line.Int(int64_t(points.size()));
        for (const FramePoint& point : points) {
            line.Char(' ');
            line.Int(point.index);
            line.Char(' ');
            line.Fixed(point.frequency);
            line.Char(' ');
            line.Fixed(point.amplitude);
        }
        line.Char('\n');
        line.Write(file);
    }
    SetReadProgress(frameCount, frameCount, true);
    if (!out.Commit()) {
        KoLog("WriteTextFrameFormat: failed to write file %s: %s", path, out.Error().c_str());
        return false;
    }
    return true;
}

// Opens in binary mode and delegates the parsing to ReadTextFrameStream.
bool ReadTextFrameFormat(const char* path, Ko_ParSet& set)
{
    KoLog("REQUEST TO IMPORT %s", path);
    StFile file(std::fopen(path, "rb"));
    if (!file) {
        KoLog("ReadTextFrameFormat: failed to open file");
        return false;
    }
    return ReadTextFrameStream(file.Get(), set);
}

namespace {

// The frame lines, once "frame-data" was met.
bool ReadFrames(FILE* file, const std::vector<int>& columns, int64_t expectedFrames, Ko_ParSet& set)
{
    KoTextScanner scan(file);
    KoPartialIndexMap partials;
    // Minus infinity, so the first frame's time always passes the order check.
    float previous = -std::numeric_limits<float>::infinity();
    for (int64_t frame = 0;; ++frame) {
        // As fscanf("%f %d"): the end before the first number ends the data.
        if (!scan.SkipSpace())
            break;
        float time = 0;
        int64_t count = 0;
        int got = 0;
        // got is 0 when no time was read, 1 for a time alone and 2 for a time followed by a count.
        if (scan.ReadFloat(time))
            got = scan.ReadInt(count) ? 2 : 1;
        // An earlier time ends the data and returns success with what was read; for example, times
        // 0.5 then 0.4 stop at 0.4.
        if (got >= 1 && time < previous) {
            KoLog("frame time is less than previous time, out of order frames!");
            break;
        }
        if (got < 2) {
            KoLog("frame time/count fscanf error");
            return false;
        }
        if (!KoValidBreakpointTime(time, kTextFrameReader))
            return false;
        previous = time;
        if (!SetReadProgress(frame, expectedFrames, false))
            return false;

        // A negative count reads no points.
        for (int64_t n = 0; n < count; ++n) {
            int64_t index = -1;
            float point[3] = {time, 0, 0};
            for (const int column : columns) {
                bool ok = true;
                float value = 0;
                switch (column) {
                case kTypeIndex:
                    ok = scan.ReadInt(index);
                    break;
                case kTypeFrequency:
                case kTypeAmplitude:
                    // column is 1 or 2 here, the frequency or amplitude slot of point.
                    ok = scan.ReadFloat(point[column]);
                    break;
                case kTypePhase:
                // Phase and noise must parse as floats but are not stored.
                case kTypeNoise:
                    ok = scan.ReadFloat(value);
                    break;
                default:
                    ok = scan.SkipWord();
                    break;
                }
                if (!ok) {
                    KoLog("point index/freq/amp fscanf error");
                    return false;
                }
            }
            // index is still -1 when no index column is present; when the index column repeats,
            // the last value read wins.
            if (!KoValidPartialIndex(double(index), kTextFrameReader))
                return false;
            // The first appearance of an index appends a new partial of 3 values per point, so the
            // set's partials follow the order of first appearance.
            Ko_Par* partial = partials.Find(int32_t(index));
            if (!partial) {
                partial = KoAppendNewPartial(set, 3);
                partials.Insert(int32_t(index), partial);
            }
            partial->AppendElem(point, 3);
        }
    }
    SetReadProgress(expectedFrames, expectedFrames, true);
    return true;
}

}

bool ReadTextFrameStream(FILE* file, Ko_ParSet& set)
{
    // A header line longer than the buffer is read in pieces, each tested as a line of its own.
    char line[1024];
    if (!std::fgets(line, sizeof line, file) || !StartsWith(line, "par-text-frame-format")) {
        KoLog("does not appear to be korvo-text-frame-format");
        return false;
    }
    std::vector<int> columns;
    bool specAccepted = false;
    // The progress denominator when no frame-count line comes before frame-data.
    int64_t expectedFrames = 100;
    for (;;) {
        if (!std::fgets(line, sizeof line, file)) {
            KoLog("fgets error");
            return false;
        }
        // Only the first point-type line is used; any later one matches none of the branches and
        // is ignored.
        if (StartsWith(line, "point-type") && !specAccepted) {
            const std::vector<std::string> words = Words(line);
            if (words.empty()) {
                KoLog("point spec parse error");
                return false;
            }
            KoLog("typesVec size %d", int(words.size() - 1));
            bool index = false, frequency = false, amplitude = false;
            for (size_t w = 1; w < words.size(); ++w) {
                const int code = PointTypeCode(words[w]);
                KoLog("type: %s", words[w].c_str());
                KoLog("type: %d", code);
                columns.push_back(code);
                index |= code == kTypeIndex;
                frequency |= code == kTypeFrequency;
                amplitude |= code == kTypeAmplitude;
            }
            // For example, "point-type index frequency amplitude phase" gives columns -1, 1, 2, 3
            // and passes.
            if (!(index && frequency && amplitude)) {
                KoLog("Point spec must have index, freq and amplitude");
                return false;
            }
            specAccepted = true;
        } else if (StartsWith(line, "frame-count")) {
            const std::vector<std::string> words = Words(line);
            if (words.size() < 2) {
                KoLog("frame count parse error");
                return false;
            }
            // A word that is not a number gives 0.
            expectedFrames = std::strtoll(words[1].c_str(), nullptr, 10);
        } else if (StartsWith(line, "frame-data")) {
            if (!specAccepted) {
                KoLog("Point spec must have index, freq and amplitude");
                return false;
            }
            // The stream stands just after the frame-data line, where the scanner starts.
            return ReadFrames(file, columns, expectedFrames, set);
        }
    }
}
