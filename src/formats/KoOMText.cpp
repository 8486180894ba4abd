/*
 * Reads two text formats of partial data from a stream and writes one of them. Both readers pass
 * their text through Tokenize, which hands a per-format lambda one token at a time together with
 * the separator that ended it. Each lambda keeps a small state machine, tracking the line or entry
 * start and the position within the current group. It appends (time, frequency, amplitude) points
 * to partials that it creates when first needed. The OM writer sweeps the set on a frame grid
 * through KoSweepFrames and formats each frame as one line that the OM reader accepts back.
 */
#include "formats/KoOMText.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoFormatIO.h"
#include "formats/KoTextLine.h"
#include "formats/KoTextScanner.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A token of 32 or more characters reaches the readers as null and is passed over. 31 leaves room
// for the terminating zero in Tokenize's buffer.
constexpr size_t kMaxToken = 31;
// The OM reader's progress runs over 30 seconds of partial time.
constexpr int64_t kOMProgressMillis = 30000;

// Splits a character stream into tokens of at most kMaxToken characters and
// hands each completed token, with the separator that ended it, to `take`.
// A token still open at the end of the file is not taken. `take` returns
// false to stop; Tokenize returns whether it ran to the end.
template <typename IsSeparator, typename Take>
bool Tokenize(KoTextScanner& scan, IsSeparator isSeparator, Take take)
{
    char token[kMaxToken + 1];
    size_t length = 0;
    bool overlong = false;
    for (int c = scan.GetChar(); c != EOF; c = scan.GetChar()) {
        if (!isSeparator(c)) {
            if (length < kMaxToken)
                token[length++] = char(c);
            else
                overlong = true;
            continue;
        }
        // A run of separators still calls take, with a null token, so the readers see every line
        // end or semicolon. An overlong token is reported as null in the same way.
        const bool complete = length > 0 && !overlong;
        // Here length is at most kMaxToken, so the terminator always fits the buffer.
        token[length] = '\0';
        length = 0;
        overlong = false;
        if (!take(complete ? token : nullptr, c))
            return false;
    }
    // A last token with no separator after it is lost. For example, an OM file ending in "0.5 3"
    // with no newline drops the index 3, and with it the whole group.
    return true;
}

// A decimal integer as atoi reads it; out-of-range values saturate.
int64_t ToInteger(const char* token)
{
    return std::strtoll(token, nullptr, 10);
}

}

bool ReadOMTextFormat(const char* path, Ko_ParSet& set)
{
    KoLog("ReadOMTextFormat: %s", path);
    StFile file(std::fopen(path, "rb"));
    if (!file) {
        KoLog("ReadOMTextFormat: failed to open file");
        return false;
    }
    return ReadOMTextStream(file.Get(), set);
}

bool ReadOMTextStream(FILE* file, Ko_ParSet& set)
{
    char magic[4];
    // The four magic bytes are consumed here, so the scanner starts right after them. The newline
    // the writer puts after "omTr" is then an ordinary separator.
    if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, "omTr", 4) != 0) {
        KoLog("Does not appear to be OM Text format");
        return false;
    }
    KoTextScanner scan(file);
    KoPartialIndexMap partials;
    bool lineStart = true;
    bool lineHadToken = false;
    int group = 0;  // position of the next token in its group of four
    float time = 0, frequency = 0, amplitude = 0;

    const auto take = [&](const char* token, int separator) {
        if (token) {
            lineHadToken = true;
            // The first token of each line is its time in seconds. Reading it also resets the
            // group, so a group the previous line left unfinished is dropped.
            if (lineStart) {
                const double t = std::atof(token);
                if (!KoValidBreakpointTime(t, "ReadOMTextFormat"))
                    return false;
                time = float(t);
                // Progress is the time in milliseconds out of 30 s: a breakpoint at 12.5 s reports
                // 12500 of 30000. A false return aborts the read.
                if (!SetReadProgress(int64_t(t * 1000.0), kOMProgressMillis, false))
                    return false;
                lineStart = false;
                group = 0;
            } else if (group == 0) {
                frequency = float(std::atof(token));
                group = 1;
            } else if (group == 1) {
                amplitude = float(std::atof(token));
                group = 2;
            } else if (group == 2) {
                group = 3;
            } else {
                // The fourth value names the partial. File indices map to partials created in
                // order of first appearance. For example, "0.1 440 0.5 0 7 880 0.2 0 2" creates
                // the partial for index 7 and then the one for index 2, each with one point at 0.1
                // s.
                const int64_t index = ToInteger(token);
                if (!KoValidPartialIndex(double(index), "ReadOMTextFormat"))
                    return false;
                Ko_Par* partial = partials.Find(int32_t(index));
                if (!partial) {
                    partial = KoAppendNewPartial(set, 3);
                    partials.Insert(int32_t(index), partial);
                }
                const float point[3] = {time, frequency, amplitude};
                partial->AppendElem(point, 3);
                group = 0;
            }
        }
        // A line counts as ended only if it held a token. Blank lines, and the '\n' of a "\r\n"
        // pair, therefore change nothing.
        if ((separator == '\n' || separator == '\r') && lineHadToken) {
            lineStart = true;
            lineHadToken = false;
        }
        return true;
    };
    return Tokenize(scan, [](int c) { return KoIsSpace(c); }, take);
}

bool ReadCollTextFormat(const char* path, Ko_ParSet& set)
{
    KoLog("ReadCollTextFormat: %s", path);
    StFile file(std::fopen(path, "rb"));
    if (!file) {
        KoLog("ReadCollTextFormat: failed to open file");
        return false;
    }
    return ReadCollTextStream(file.Get(), set);
}

bool ReadCollTextStream(FILE* file, Ko_ParSet& set)
{
    // Only the first byte is checked. It is then pushed back, so the frame number it begins is
    // read in full.
    const int first = std::fgetc(file);
    if (first != '0' && first != ' ') {
        KoLog("Does not appear to be coll format");
        return false;
    }
    std::ungetc(first, file);
    KoTextScanner scan(file);
    bool entryStart = true;
    bool tokenSinceSemicolon = false;
    bool haveFrequency = false;
    int32_t pair = 0;  // k: the pair of the entry that comes next
    float time = 0, frequency = 0;

    const auto take = [&](const char* token, int separator) {
        if (token) {
            tokenSinceSemicolon = true;
            // An entry's first token is its frame number, at 50 frames per second: frame 150 gives
            // 0.02 * 150 = 3.0 s. Text that is not a number reads as 0, which gives time 0.
            if (entryStart) {
                const double t = 0.02 * double(ToInteger(token));
                KoLog("Frame time %f", t);
                if (!KoValidBreakpointTime(t, "ReadCollTextFormat"))
                    return false;
                time = float(t);
                pair = 0;
                // Clearing haveFrequency drops any frequency the previous entry left without an
                // amplitude.
                haveFrequency = false;
                entryStart = false;
            } else {
                char* end = nullptr;
                const double value = std::strtod(token, &end);
                // Tokens that are not numbers are skipped without upsetting the
                // frequency/amplitude alternation.
                if (end != token) {
                    if (!haveFrequency) {
                        frequency = float(value);
                        haveFrequency = true;
                    } else {
                        // Pair k goes to the set's partial k, so partials are appended up to k as
                        // needed. For example, "1, 440 0.5 880 0.25;" gives partial 0 the point
                        // (0.02, 440, 0.5) and partial 1 the point (0.02, 880, 0.25).
                        while (set.PartialCount() <= pair)
                            KoAppendNewPartial(set, 3);
                        const float point[3] = {time, frequency, float(value)};
                        set.Partial(pair)->AppendElem(point, 3);
                        haveFrequency = false;
                        ++pair;
                    }
                }
            }
        }
        // A ';' with no token since the last one ends nothing, so ";;" does not start an empty
        // entry.
        if (separator == ';' && tokenSinceSemicolon) {
            entryStart = true;
            tokenSinceSemicolon = false;
        }
        return true;
    };
    return Tokenize(scan, [](int c) { return KoIsSpace(c) || c == ',' || c == ';'; }, take);
}

bool WriteOMTextFormat(const char* path, const Ko_ParSet& set, const KoExportOptions& options)
{
    constexpr const char* kOMTextWriter = "WriteOMTextFormat";
    const double rate = options.frameRate;
    // Both checks run before the output is opened, so a rejected set or rejected options never
    // reach the file writer.
    if (!KoValidExportOptions(options, kOMTextWriter) || !KoExportableSet(set, kOMTextWriter))
        return false;
    KoSafeFileWriter out(path);
    FILE* file = out.File();
    if (!file) {
        KoLog("%s: failed to open file %s: %s", kOMTextWriter, path, out.Error().c_str());
        return false;
    }
    // This header line carries the four bytes ReadOMTextStream checks, and its newline acts as a
    // separator for the reader.
    std::fputs("omTr\n", file);
    KoTextLine line;
    const auto writeFrame = [&](int64_t frame, const std::vector<KoFrameRow>& rows) {
        line.Clear();
        // The line layout mirrors the reader: the time comes first, then groups of four. In each
        // group the reader discards the third member (phase) and reads the fourth (the position)
        // back as the partial index.
        line.Float(float(KoFrameTime(frame, rate)));
        for (const KoFrameRow& row : rows) {
            line.Char(' ');
            line.Float(row.frequency);
            line.Char(' ');
            line.Float(row.amplitude);
            line.Char(' ');
            line.Float(row.phase);
            line.Char(' ');
            line.Int(row.partial);
        }
        line.Char('\n');
        if (line.Write(file))
            return true;
        KoLog("%s: failed to write file %s", kOMTextWriter, path);
        return false;
    };
    // A false return from writeFrame ends the sweep. The writer is then destroyed without Commit.
    if (!KoSweepFrames(set, rate, false, writeFrame))
        return false;
    if (!out.Commit()) {
        KoLog("%s: failed to write file %s: %s", kOMTextWriter, path, out.Error().c_str());
        return false;
    }
    return true;
}
