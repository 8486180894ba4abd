/*
 * Reads SNDAN MQ and AN analysis files into a partial set. rdat reads the header both formats
 * share (ten NUL-terminated strings through gstring, then forty big-endian bytes) and checks that
 * its rate, FFT length and frame spacing are plausible. The MQ reader then follows each peak's
 * link from frame to frame, keeping two maps from peak index to partial that are swapped after
 * each frame. The AN reader skips the initial phases and decodes fixed-size frames in one of four
 * layouts, with one partial per harmonic. Both readers advance time by header.dt per frame and
 * return 0 as soon as SetReadProgress reports a cancel.
 */
#include "formats/KoSNDANMQFile.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoByteOrder.h"
#include "formats/KoFormatIO.h"
#include "model/KoPhase.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// gstring fails once a string reaches this many characters without its NUL.
constexpr size_t kMaxString = 512;
constexpr int64_t kPeakBytes = 14;  // amplitude, frequency, phase (float32), link (int16)
// Bounds nhar so that the partial vector and the frame sizes derived from it stay bounded.
constexpr int32_t kMaxHarmonics = 65536;

// Opens `path` for binary reading and hands the stream to `read`; returns 0 when the file cannot
// be opened.
int OpenAndRead(const char* path, Ko_ParSet& set, int (*read)(FILE*, Ko_ParSet&))
{
    StFile file(std::fopen(path, "rb"));
    if (!file) {
        KoLog("can't open file %s", path);
        return 0;
    }
    return read(file.Get(), set);
}

void LogHeader(const HEADER& header)
{
    KoLog("Performer is %s", header.strings[0].c_str());
    KoLog("Instrument is a %s", header.strings[1].c_str());
    KoLog("Type is a %s", header.strings[7].c_str());
    KoLog("Analysis reinterp factor %.6f", double(header.interpolation));
    KoLog("Tone length is %.6f", double(header.tl));
    KoLog("maxamp is %.6f", double(header.smax));
    KoLog("Original time between frames is %.6f", double(header.dt));
    KoLog("analysis fftlen %d", header.fftlen);
}

float BigFloat(const unsigned char* at)
{
    return KoReadBigEndian<float>(at);
}

}

// A zero-byte request returns 0 without calling fread, so callers that compare the result with the
// count treat an empty read as complete.
size_t tread(FILE* file, void* buffer, size_t bytes)
{
    return bytes == 0 ? 0 : std::fread(buffer, 1, bytes, file);
}

// 1.9025 is 1 + 0.95² and 1.9 is 2 · 0.95, which makes this |1 - 0.95 e^(-jω)|. For example, f = 0
// gives sqrt(0.0025) = 0.05, and f = r/2 gives sqrt(3.8025) = 1.95.
double deemp(double f, double r)
{
    constexpr double kEE = 1.9025;
    constexpr double kEM = 1.9;
    return std::sqrt(kEE - kEM * std::cos(kKoTwoPi * f / r));
}

// Reads one byte at a time. The length is checked before each append, so the result never exceeds
// kMaxString, and EOF before the NUL fails.
std::optional<std::string> gstring(FILE* file)
{
    std::string text;
    for (;;) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            KoLog("read error while reading string, probably not SNDAN file");
            return std::nullopt;
        }
        if (c == '\0')
            return text;
        if (text.size() == kMaxString) {
            KoLog("End of string not found, probably not SNDAN file");
            return std::nullopt;
        }
        text.push_back(char(c));
    }
}

int rdat(FILE* file, HEADER& header, const char* type)
{
    // Measures the file, then rewinds. The smallest possible header is ten empty strings (10
    // bytes) plus 40 value bytes, which is 50 bytes, so 49 or fewer cannot hold one.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        KoLog("fseek failed");
        return 0;
    }
    const long size = std::ftell(file);
    if (size <= 49) {
        KoLog("Bad file size");
        return 0;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        KoLog("Rewind error");
        return 0;
    }
    // Kept so that the frame readers can compare each read with the bytes left in the file.
    header.fileSize = size;
    for (std::string& text : header.strings) {
        auto read = gstring(file);
        if (!read)
            return 0;
        text = std::move(*read);
    }
    // The MQ reader requires "MQ" here; the AN reader passes null and dispatches on strings[7]
    // itself.
    if (type && header.strings[7] != type) {
        KoLog("Invalid file type");
        return 0;
    }
    unsigned char values[40];
    if (tread(file, values, sizeof values) != sizeof values) {
        KoLog("read error while reading header values, probably not SNDAN file");
        return 0;
    }
    header.interpolation = BigFloat(values);
    header.srate = BigFloat(values + 4);
    header.tl = BigFloat(values + 8);
    header.smax = BigFloat(values + 12);
    header.fa = BigFloat(values + 16);
    header.dt = BigFloat(values + 20);
    header.fftlen = KoReadBigEndian<int32_t>(values + 24);
    header.nhar = KoReadBigEndian<int32_t>(values + 28);
    header.unused = KoReadBigEndian<int32_t>(values + 32);
    header.npts = KoReadBigEndian<int32_t>(values + 36);
    // The comparisons are written as negations so that a NaN rate or dt fails the check too.
    if (!(header.srate > 0 && header.srate < 32000000)) {
        KoLog("sampling rate appears to be out of range");
        return 0;
    }
    if (header.fftlen < 1 || header.fftlen > 16777215) {
        KoLog("fftlen appears to be out of range");
        return 0;
    }
    if (!(header.dt > 0 && header.dt < 32)) {
        KoLog("dt appears to be out of range");
        return 0;
    }
    return 1;
}

int ReadSNDAN_MQFormat(const char* path, Ko_ParSet& set)
{
    return OpenAndRead(path, set, ReadSNDAN_MQStream);
}

int ReadSNDAN_MQStream(FILE* file, Ko_ParSet& set)
{
    HEADER header;
    if (!rdat(file, header, "MQ"))
        return 0;
    LogHeader(header);
    const int32_t frames = header.npts;
    KoLog("Number of frames to read is %d", frames);

    // Peak index in this frame -> the partial it continues, and the same for
    // the next frame.
    std::unordered_map<int32_t, Ko_Par*> current, next;
    std::vector<unsigned char> peaks;
    double time = 0;  // seconds
    for (int32_t i = 0; i < frames; ++i) {
        if (!SetReadProgress(i, frames, false))
            return 0;
        unsigned char countBytes[2];
        // A file that ends before npts frames stops the loop but still returns 1 with what was
        // read.
        if (tread(file, countBytes, 2) < 2) {
            KoLog("file ended early on frame %d, expected %d!", i + 1, frames);
            break;
        }
        const int16_t count = KoReadBigEndian<int16_t>(countBytes);
        if (count < 0) {
            KoLog("invalid peak count detected");
            return 0;
        }
        // The count is at most 32767, so bytes stays under 460 KB, and it is checked against the
        // bytes left before the buffer grows.
        const int64_t bytes = count * kPeakBytes;
        const int64_t left = KoBytesLeft(file, header.fileSize);
        if (bytes > left) {
            KoLog("failed reading peak buffer rcount %d != bytes %d", int(left), int(bytes));
            return 0;
        }
        peaks.resize(size_t(bytes));
        const size_t got = tread(file, peaks.data(), size_t(bytes));
        if (got != size_t(bytes)) {
            KoLog("failed reading peak buffer rcount %d != bytes %d", int(got), int(bytes));
            return 0;
        }
        for (int32_t k = 0; k < count; ++k) {
            const unsigned char* peak = peaks.data() + k * kPeakBytes;
            const float amplitude = BigFloat(peak);
            const float frequency = BigFloat(peak + 4);
            const float phase = BigFloat(peak + 8);
            const int16_t link = KoReadBigEndian<int16_t>(peak + 12);
            if (!KoValidBreakpointTime(time, "ReadSNDAN_MQFormat"))
                return 0;
            // Amplitude is divided by 32768 and by the pre-emphasis gain, and phase is negated. At
            // 0 Hz the gain is 0.05, so a raw 32768 becomes 20.
            const float point[4] = {float(time), frequency,
                                    float(amplitude / (32768.0 * deemp(frequency, header.srate))), -phase};
            Ko_Par* partial = nullptr;
            // A peak that no peak of the previous frame linked to starts a new partial of 4 values
            // per point.
            const auto found = current.find(k);
            if (found != current.end()) {
                partial = found->second;
            } else {
                partial = KoAppendNewPartial(set, 4);
            }
            partial->AppendElem(point, 4);
            // The link is a 1-based peak index in the next frame, and 0 or a negative value ends
            // the partial. When two peaks name the same index, the later one wins.
            if (link > 0)
                next[link - 1] = partial;
        }
        // After the swap, `current` holds the links for the coming frame; the clear then empties
        // the stale map.
        current.swap(next);
        next.clear();
        time += header.dt;
    }
    SetReadProgress(frames, frames, true);
    return 1;
}

int ReadSNDAN_ANFormat(const char* path, Ko_ParSet& set)
{
    return OpenAndRead(path, set, ReadSNDAN_ANStream);
}

int ReadSNDAN_ANStream(FILE* file, Ko_ParSet& set)
{
    HEADER header;
    if (!rdat(file, header, nullptr))
        return 0;
    LogHeader(header);
    const std::string& type = header.strings[7];
    enum { kFull, kCompressed, kSimple, kCompact } layout;
    if (type == "full")
        layout = kFull;
    else if (type == "compressed")
        layout = kCompressed;
    else if (type == "simple")
        layout = kSimple;
    else if (type == "compact")
        layout = kCompact;
    else {
        KoLog("Unknown AN type!");
        return 0;
    }
    const int32_t harmonics = header.nhar;
    // A negative count or one beyond kMaxHarmonics is rejected before any vector is sized from it.
    if (harmonics < 0 || harmonics > kMaxHarmonics) {
        KoLog("invalid partial count detected");
        return 0;
    }
    // "full" keeps harmonic j at values 4j and 4j + 1 of a frame of fftlen.
    if (layout == kFull && harmonics > 0 && int64_t(4) * harmonics + 1 >= header.fftlen) {
        KoLog("%d harmonics do not fit a full frame of %d values", harmonics, header.fftlen);
        return 0;
    }
    const int64_t size = header.fileSize;

    // Initial phases are skipped unread: fftlen/2 floats for "full" (fftlen 1024 gives 2048 bytes)
    // and one float per harmonic otherwise.
    const int64_t phaseBytes = 4 * int64_t(layout == kFull ? header.fftlen / 2 : harmonics);
    if (phaseBytes > KoBytesLeft(file, size) || !KoSkipForward(file, phaseBytes)) {
        KoLog("Cannot read initial phases");
        return 0;
    }

    // "full" frames hold fftlen values. The other layouts hold an amplitude and a frequency
    // deviation per harmonic, as 2-byte codes in "compact" and as float32 elsewhere. For example,
    // 10 compact harmonics make 20 values, which is 40 bytes.
    const int64_t frameValues = layout == kFull ? header.fftlen : 2 * int64_t(harmonics);
    const int64_t frameBytes = frameValues * (layout == kCompact ? 2 : 4);
    // For fftlen 1024 the full and compressed divisor is 0.54 · 0.5 · 1024 = 276.48; "compact"
    // scales its codes by smax.
    const double scale = layout == kFull || layout == kCompressed ? 1.0 / (0.54 * 0.5 * header.fftlen)
                       : layout == kSimple                        ? 1.0
                                                                  : double(header.smax);
    // With fa = 440, one code step is 440 / 32768 ≈ 0.0134 Hz, multiplied by the harmonic number
    // below.
    const double step = header.fa != 0 ? double(header.fa) / 32768.0 : 0.125;  // Hz per compact code

    std::vector<Ko_Par*> partials(size_t(harmonics), nullptr);
    std::vector<unsigned char> frame;
    double time = 0;  // seconds
    const int32_t frames = header.npts;
    // Frames of no bytes hold nothing: there is nothing to read.
    for (int64_t i = 0; frameBytes > 0 && (i < frames || frameBytes <= KoBytesLeft(file, size)); ++i) {
        // A partial last frame ends the reading but keeps the earlier frames.
        if (frameBytes > KoBytesLeft(file, size)) {
            KoLog("Cannot read frame %d", int(i));
            break;
        }
        frame.resize(size_t(frameBytes));
        if (tread(file, frame.data(), size_t(frameBytes)) != size_t(frameBytes)) {
            KoLog("Cannot read frame %d", int(i));
            break;
        }
        if (!SetReadProgress(file, size, false))
            return 0;
        // No partials are created when there are no harmonics, so the time check is skipped as
        // well.
        if (harmonics > 0 && !KoValidBreakpointTime(time, "ReadSNDAN_ANFormat"))
            return 0;
        for (int32_t j = 1; j <= harmonics; ++j) {
            double amplitude = 0, frequency = 0;
            const unsigned char* values = frame.data();
            switch (layout) {
            case kFull:
                // Harmonic j's amplitude is at byte 16j and its deviation from j · fa at byte 16j
                // + 4; for j = 2 these are bytes 32 and 36.
                amplitude = scale * BigFloat(values + 4 * (4 * int64_t(j))) / 32768.0;
                frequency = double(header.fa) * j + BigFloat(values + 4 * (4 * int64_t(j) + 1));
                break;
            case kCompressed:
            case kSimple:
                // These layouts pack the pairs from value 0, so harmonic j starts at value 2(j -
                // 1).
                amplitude = scale * BigFloat(values + 4 * (2 * int64_t(j - 1))) / 32768.0;
                frequency = double(header.fa) * j + BigFloat(values + 4 * (2 * int64_t(j - 1) + 1));
                break;
            case kCompact: {
                const uint16_t a = KoReadBigEndian<uint16_t>(values + 2 * (2 * int64_t(j - 1)));
                const uint16_t f = KoReadBigEndian<uint16_t>(values + 2 * (2 * int64_t(j - 1) + 1));
                amplitude = scale * a / 32768.0;
                // Code 32768 means exactly j · fa. With fa = 440, j = 2 and f = 33768, the
                // frequency is 880 + 0.0134 · 2 · 1000 ≈ 906.9 Hz.
                frequency = double(header.fa) * j + step * j * (double(f) - 32768.0);
                break;
            }
            }
            // Each harmonic's partial, of 3 values per point, is created on the first frame, in
            // harmonic order.
            Ko_Par*& partial = partials[size_t(j - 1)];
            if (!partial)
                partial = KoAppendNewPartial(set, 3);
            const float point[3] = {float(time), float(frequency), float(amplitude)};
            partial->AppendElem(point, 3);
        }
        time += header.dt;
    }
    SetReadProgress(file, size, true);
    return 1;
}
