/*
 * Builds test inputs byte by byte for the SDIF, ATS and SNDAN readers, opens byte vectors as
 * read-only streams, and reads SDIF files back frame by frame through the SDIF byte layer. It also
 * creates partials and sets, and reads their points back for comparison. Frame builders serialise
 * the matrices into a separate body first, because the frame header carries the body's size. Sets
 * take ownership of the partials passed to them.
 */
#include "KoFormatsTestUtil.h"

#include "formats/sdif.h"

#include <cstring>

KoMemoryFile KoOpenMemory(const std::vector<char>& bytes)
{
    // An empty vector may have a null data(), so a static one-byte buffer gives fmemopen a real
    // pointer with size 0. The caller's bytes must outlive the stream; the const_cast is only read
    // through, since the mode is "rb".
    static char empty[1];
    void* buffer = bytes.empty() ? static_cast<void*>(empty) : const_cast<char*>(bytes.data());
    // fclose is the deleter, so the stream closes when the handle is destroyed; a failed fmemopen
    // yields a null handle.
    return KoMemoryFile(fmemopen(buffer, bytes.size(), "rb"), &std::fclose);
}

KoBytes KoSDIFHeader(int32_t size, int32_t version, int32_t typesVersion)
{
    KoBytes bytes;
    // The size field counts the bytes after it. The default 8 covers the version fields, and 16
    // adds 8 zero bytes.
    bytes.Raw("SDIF").Big(size).Big(version).Big(typesVersion);
    if (size > 8)
        bytes.Zeros(size_t(size - 8));
    return bytes;
}

namespace {

int64_t Padded(int64_t n)
{
    // Rounds up to a multiple of 8: 0→0, 12→16, 16→16.
    return (n + 7) / 8 * 8;
}

KoBytes MatrixBytes(const KoTestMatrix& m)
{
    KoBytes bytes;
    bytes.Raw(m.type.substr(0, 4)).Big(m.dataType).Big(m.rows).Big(m.columns);
    int64_t raw = 0;
    // Any data type besides 0x0004 and 0x0008 is written as the raw bytes of text, as with 0x0301
    // in the seed corpus.
    if (m.dataType != 0x0004 && m.dataType != 0x0008) {
        bytes.Raw(m.text);
        raw = int64_t(m.text.size());
    } else {
        for (double v : m.values) {
            if (m.dataType == 0x0008)
                bytes.Big(v);
            else
                bytes.Big(float(v));
        }
        // The low byte of the data type is the element size, so 3 float32 values give 12 bytes
        // plus 4 padding zeros, and 6 float64 values give 48 bytes with no padding. The size comes
        // from values.size(), not from rows times columns.
        raw = int64_t(m.values.size()) * (m.dataType & 0xff);
    }
    bytes.Zeros(size_t(Padded(raw) - raw));
    return bytes;
}

}

void KoAppendSDIFFrame(KoBytes& bytes, const std::string& type, double time, int32_t stream,
                       const std::vector<KoTestMatrix>& matrices)
{
    KoBytes body;
    for (const auto& m : matrices)
        body.Append(MatrixBytes(m));
    // The 16 covers time (8), stream (4) and matrix count (4). For example, one matrix with a
    // 16-byte header and 12 data bytes padded to 16 gives a 32-byte body and a size of 48.
    bytes.Raw(type.substr(0, 4)).Big(int32_t(16 + body.Size())).Big(time).Big(stream).Big(int32_t(matrices.size()));
    bytes.Append(body);
}

void KoAppendRows(KoBytes& bytes, const std::string& type, double time, int32_t stream, int32_t columns,
                  const std::vector<double>& values)
{
    // Rows come from integer division: 16 values at 8 columns make 2 rows.
    KoAppendSDIFFrame(bytes, type, time, stream,
                      {{type, 0x0004, int32_t(values.size() / size_t(columns)), columns, values, {}}});
}

std::vector<KoSDIFFrameDump> KoDumpSDIF(const std::string& path)
{
    std::vector<KoSDIFFrameDump> frames;
    FILE* file = nullptr;
    if (SDIF_OpenRead(path.c_str(), &file) != ESDIF_SUCCESS)
        return frames;
    SDIF_FrameHeader header;
    while (SDIF_ReadFrameHeader(&header, file) == ESDIF_SUCCESS) {
        KoSDIFFrameDump dump{std::string(header.frameType, 4), header.time, header.streamID, 0, 0, {}};
        // A failed matrix read ends the matrix loop, but the frame is still recorded with whatever
        // was read.
        for (int32_t m = 0; m < header.matrixCount; ++m) {
            SDIF_MatrixHeader matrix;
            if (SDIF_ReadMatrixHeader(&matrix, file) != ESDIF_SUCCESS)
                break;
            std::vector<char> data(size_t(SDIF_GetMatrixDataSize(&matrix)) + 8);
            if (SDIF_ReadMatrixData(data.data(), file, &matrix) != ESDIF_SUCCESS)
                break;
            // Only the first matrix fills the dump, and values are copied only for float32 data;
            // any other type leaves them empty.
            if (m == 0) {
                dump.rows = matrix.rowCount;
                dump.columns = matrix.columnCount;
                if (matrix.matrixDataType == 0x0004) {
                    dump.values.resize(size_t(matrix.rowCount) * size_t(matrix.columnCount));
                    std::memcpy(dump.values.data(), data.data(), dump.values.size() * sizeof(float));
                }
            }
        }
        frames.push_back(std::move(dump));
    }
    // If SDIF_OpenRead fails, an empty vector is returned without a close.
    SDIF_CloseRead(file);
    return frames;
}

KoBytes KoATSFile(int type, int partials, const std::vector<KoATSFrame>& frames, bool bigEndian)
{
    KoBytes bytes;
    const auto put = [&](double v) {
        if (bigEndian)
            bytes.Big(v);
        else
            bytes.Little(v);
    };
    // Ten doubles: the partial count at position 4, the frame count at 5, the last frame's time (0
    // with no frames) at 8, and the type at 9; the rest are fixed.
    const double header[10] = {123.0, 44100, 441, 1024, double(partials), double(frames.size()), 1.0, 5000,
                               frames.empty() ? 0.0 : frames.back().time, double(type)};
    for (double v : header)
        put(v);
    for (const auto& frame : frames) {
        // Types 1 to 4 write one time per frame; types 5 and 6 instead write the time before each
        // partial's record.
        if (type >= 1 && type <= 4)
            put(frame.time);
        for (int j = 0; j < partials; ++j) {
            // Partials beyond the frame's slots get zeros; a given slot must hold at least two
            // values.
            const std::vector<double> slot = j < int(frame.slots.size()) ? frame.slots[size_t(j)]
                                                                        : std::vector<double>{0, 0, 0};
            if (type >= 5)
                put(frame.time);
            put(slot[0]);
            put(slot[1]);
            if (type == 2 || type == 4)
                put(slot.size() > 2 ? slot[2] : 0.0);
        }
        // Types 3, 4 and 6 append 25 values per frame: 0, 0.001, up to 0.024.
        if (type == 3 || type == 4 || type == 6) {
            for (int b = 0; b < 25; ++b)
                put(0.001 * b);
        }
    }
    return bytes;
}

KoBytes KoSNDANFile(const KoSNDANHeader& h)
{
    KoBytes bytes;
    // Ten NUL-terminated strings: two fixed, five empty, the type, then two empty.
    bytes.CString("A. Performer").CString("oboe");
    for (int i = 2; i < 7; ++i)
        bytes.CString("");
    bytes.CString(h.type).CString("").CString("");
    bytes.Big(1.0f).Big(h.srate).Big(2.0f).Big(h.smax).Big(h.fa).Big(h.dt);
    bytes.Big(h.fftlen).Big(h.nhar).Big(int32_t(0)).Big(h.npts);
    return bytes;
}

KoSNDANHeader KoANHeader(const std::string& type, int32_t harmonics, int32_t frames, int32_t fftlen)
{
    KoSNDANHeader header;
    header.type = type;
    header.nhar = harmonics;
    header.npts = frames;
    header.fftlen = fftlen;
    return header;
}

std::unique_ptr<Ko_Par> KoMakePartial(int32_t width, const std::vector<std::vector<float>>& points)
{
    auto partial = std::make_unique<Ko_Par>(width, 0);
    for (auto point : points) {
        // The copied point is padded with zeros or cut to width, so {0.03, 300, 0.1} at width 5
        // becomes {0.03, 300, 0.1, 0, 0}.
        point.resize(size_t(width), 0.0f);
        partial->AppendElem(point.data(), width);
    }
    partial->UpdateStats();
    return partial;
}

std::unique_ptr<Ko_ParSet> KoMakeSet(std::vector<std::unique_ptr<Ko_Par>> partials)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    for (auto& partial : partials)
        set->AppendElem(partial.release());
    set->UpdateTimeSet();
    return set;
}

std::unique_ptr<Ko_Par> KoMakeRamp(int32_t width, int n, float start, float step, float f)
{
    std::vector<std::vector<float>> points;
    for (int i = 0; i < n; ++i)
        points.push_back({start + step * float(i), f + float(i), 0.1f, 0.5f, 0.25f});
    return KoMakePartial(width, points);
}

std::vector<std::vector<float>> KoPointsOf(const Ko_Par& partial)
{
    std::vector<std::vector<float>> points;
    // Each point copies dataTypeCount floats, starting at Row(i).
    for (int32_t i = 0; i < partial.PointCount(); ++i)
        points.emplace_back(partial.Row(i), partial.Row(i) + partial.dataTypeCount);
    return points;
}

std::vector<std::vector<std::vector<float>>> KoPointsOf(const Ko_ParSet& set)
{
    std::vector<std::vector<std::vector<float>>> all;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        all.push_back(KoPointsOf(*set.Partial(i)));
    return all;
}
