/*
 * Writes a KoTimbreEnvelope as the text format described in the header and reads it back. The
 * writer prints the header line, the frame count and one line per frame, taken from frameTimes,
 * frameStarts, knotHz and knotDb. The reader loads the whole file into memory and hands it to the
 * parser. The parser reads through a Words cursor, checks every count against the bytes left
 * before reserving anything, and checks the order and range of every value. It fills a local
 * envelope and moves it into the caller's only at the end, so a refusal leaves the caller's
 * envelope as it was.
 */
#include "timbre/KoEnvelopeFile.h"

#include "base/KoLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Compared with the whole first line once a trailing carriage return is cut, so extra text on that
// line refuses the file; the refusal message in the parser repeats this text.
constexpr const char* kHeader = "korvo-spectral-envelope 1";
// Limits of a level: far beyond any sound, well inside a float.
constexpr float kMaxAbsDb = 1000;
// Shortest text of a frame (time, count, newline) and of a knot (two numbers
// and their separators): the counts are checked against these before
// anything is reserved.
constexpr size_t kMinFrameBytes = 4;
constexpr size_t kMinKnotBytes = 4;

// Reads the words of the bytes one at a time: numbers in the C locale.
class Words {
public:
    // Holds only pointers into the caller's bytes, which must outlive it.
    Words(const char* data, size_t size) : mNext(data), mEnd(data + size) {}

    size_t Remaining() const { return size_t(mEnd - mNext); }

    // The rest of the current line, without its newline.
    std::string_view Line()
    {
        // Consumes the newline but does not return it, and cuts a trailing carriage return so CRLF
        // files read the same; at the end of the data it returns an empty line.
        const char* start = mNext;
        while (mNext < mEnd && *mNext != '\n')
            ++mNext;
        std::string_view line(start, size_t(mNext - start));
        if (mNext < mEnd)
            ++mNext;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    template <typename Number>
    bool Read(Number& value)
    {
        // Line ends count as blanks here, so a number may start on a later line; only the counts
        // of the header are held to their line, by a separate Words over that line.
        while (mNext < mEnd && (*mNext == ' ' || *mNext == '\t' || *mNext == '\n' || *mNext == '\r'))
            ++mNext;
        // from_chars refuses a leading plus, so it is stepped over; a minus still makes an
        // unsigned count fail rather than wrap.
        if (mNext < mEnd && *mNext == '+')
            ++mNext;
        const std::from_chars_result result = std::from_chars(mNext, mEnd, value);
        if (result.ec != std::errc() || result.ptr == mNext)
            return false;
        mNext = result.ptr;
        // The number must end at a blank or at the end: "1.5x" reads 1.5 but returns false, and
        // the caller refuses the file.
        return mNext == mEnd || *mNext == ' ' || *mNext == '\t' || *mNext == '\n' || *mNext == '\r';
    }

private:
    const char* mNext;
    const char* mEnd;
};

// Always returns false, so each check is a single return statement.
bool Refuse(const std::string& name, const char* why)
{
    KoLog("Cannot read the spectral envelope %s: %s.", name.c_str(), why);
    return false;
}

}

bool KoWriteSpectralEnvelope(const std::string& path, const KoTimbreEnvelope& envelope)
{
    // The unique_ptr closes the file on the early return; on the normal path release() hands it to
    // the checked fclose instead, so it is closed once.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file) {
        KoLog("Cannot write the spectral envelope %s: the file cannot be created.", path.c_str());
        return false;
    }
    bool written = std::fprintf(file.get(), "%s\nframes %zu\n", kHeader, envelope.FrameCount()) > 0;
    for (size_t k = 0; written && k < envelope.FrameCount(); ++k) {
        // frameStarts holds one entry more than there are frames: frame k's knots are the indices
        // from frameStarts[k] up to, but not including, frameStarts[k + 1].
        const uint32_t first = envelope.frameStarts[k], end = envelope.frameStarts[k + 1];
        // Nine significant digits bring a float back exactly; levels keep six, so -12.3456789 dB
        // reads back as -12.3457.
        written = std::fprintf(file.get(), "%.9g %u", double(envelope.frameTimes[k]), end - first) > 0;
        for (uint32_t i = first; written && i < end; ++i)
            written = std::fprintf(file.get(), " %.9g %.6g", double(envelope.knotHz[i]), double(envelope.knotDb[i])) > 0;
        written = written && std::fputc('\n', file.get()) != EOF;
    }
    // fclose flushes the buffer, so a full disk may show only here; it runs even after a failed
    // write so the file is always closed.
    if (std::fclose(file.release()) != 0 || !written) {
        KoLog("Cannot write the spectral envelope %s: the disk refused the data.", path.c_str());
        return false;
    }
    return true;
}

bool KoParseSpectralEnvelope(const char* data, size_t size, const std::string& name, KoTimbreEnvelope& envelope)
{
    // Checked here too because bytes may come from memory without passing through the file reader.
    if (size > kMaxEnvelopeFileBytes)
        return Refuse(name, "the file is larger than any envelope");
    Words words(data, size);
    if (words.Line() != kHeader)
        return Refuse(name, "it does not start with \"korvo-spectral-envelope 1\"");
    const std::string_view framesLine = words.Line();
    uint64_t frames = 0;
    // The count is read only from the rest of this line, after exactly one space.
    if (framesLine.substr(0, 7) != "frames "
        || !Words(framesLine.data() + 7, framesLine.size() - 7).Read(frames))
        return Refuse(name, "the second line is not \"frames N\"");
    if (frames == 0)
        return Refuse(name, "it has no frames");
    // Each frame takes at least kMinFrameBytes, so 40 bytes left allow at most 10 frames; dividing
    // instead of multiplying cannot overflow, and the reserve below stays within what the bytes
    // can hold.
    if (frames > words.Remaining() / kMinFrameBytes || frames > kMaxEnvelopeFrames)
        return Refuse(name, "it names more frames than it holds");

    KoTimbreEnvelope read;
    read.frameTimes.reserve(frames);
    read.frameStarts.reserve(frames + 1);
    read.frameStarts.push_back(0);
    for (uint64_t k = 0; k < frames; ++k) {
        float time = 0;
        uint64_t knots = 0;
        if (!words.Read(time) || !words.Read(knots))
            return Refuse(name, "a frame does not start with its time and knot count");
        // The first frame's time only has to be finite; each later one must be strictly greater
        // than the one before, so equal times are refused.
        if (!std::isfinite(time) || (!read.frameTimes.empty() && !(time > read.frameTimes.back())))
            return Refuse(name, "the frame times are not finite and increasing");
        // With 20 bytes left a frame may name at most 5 knots, which keeps a huge count from
        // running the loop below.
        if (knots == 0 || knots > words.Remaining() / kMinKnotBytes)
            return Refuse(name, "a frame names more knots than the file holds, or none");
        const size_t first = read.knotHz.size();
        for (uint64_t i = 0; i < knots; ++i) {
            float hz = 0, db = 0;
            if (!words.Read(hz) || !words.Read(db))
                return Refuse(name, "a knot is not two numbers");
            // The order check starts only after the frame's first knot, so each frame may begin
            // again at a low frequency.
            if (!std::isfinite(hz) || !(hz > 0) || (read.knotHz.size() > first && !(hz > read.knotHz.back())))
                return Refuse(name, "the frequencies of a frame are not positive and increasing");
            if (!std::isfinite(db) || std::fabs(db) > kMaxAbsDb)
                return Refuse(name, "a level is not a finite number of dB");
            read.knotHz.push_back(hz);
            read.knotDb.push_back(db);
        }
        read.frameTimes.push_back(time);
        // The file size limit keeps the total knot count far below the uint32_t range.
        read.frameStarts.push_back(uint32_t(read.knotHz.size()));
    }
    envelope = std::move(read);
    return true;
}

bool KoReadSpectralEnvelope(const std::string& path, KoTimbreEnvelope& envelope)
{
    // Binary mode keeps line ends as they are; the parser cuts carriage returns itself.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return Refuse(path, "the file cannot be opened");
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return Refuse(path, "the file cannot be read");
    // ftell returns -1 when the position cannot be told, which the next check refuses.
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return Refuse(path, "the file cannot be read");
    // Checked before the string is allocated, so an oversized file allocates nothing.
    if (size_t(size) > kMaxEnvelopeFileBytes)
        return Refuse(path, "the file is larger than any envelope");
    std::string bytes(size_t(size), '\0');
    // An empty file skips the read; the parser then refuses it because the header line does not
    // match.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return Refuse(path, "the file cannot be read");
    return KoParseSpectralEnvelope(bytes.data(), bytes.size(), path, envelope);
}
