/*
 * Reads and writes SDIF partial files through the SDIF library and its memory layer. Reading walks
 * the frames in order, and the first partial frame fixes which stream is kept. Each kept frame is
 * loaded into one reused in-memory frame and passed to a handler, either for indexed rows (1TRC,
 * 1HRM, RBEP) or for spectra (1STF, 1GB0). The handlers append points through a ReadState shared
 * across frames. The first 1NVT frame fills the name/value table, and at the end the partials are
 * put in index order. Writing emits a 1NVT frame of the table, then RBEP frames packed from the
 * set's time slots so that no frame holds two rows of one partial.
 */
#include "formats/KoSDIFFile.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoFormatIO.h"
#include "model/KoPhase.h"

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr const char* kSDIFReader = "Read1TRCFile";

// With no known file size, no single matrix may claim more than this.
constexpr int64_t kUnknownSizeMatrixLimit = int64_t(64) << 20;

// This allocator is handed to SDIFmem. It returns null for zero, negative or unaddressable sizes
// and, through nothrow new, when memory runs out, rather than throwing.
void* My_Malloc(int64_t bytes)
{
    if (bytes <= 0 || uint64_t(bytes) > std::numeric_limits<size_t>::max())
        return nullptr;
    return new (std::nothrow) char[size_t(bytes)];
}

// The size is ignored, since the pointer came from My_Malloc's new[].
void My_Free(void* memory, int64_t)
{
    delete[] static_cast<char*>(memory);
}

// A four-character code as a printable C string.
struct Char4Text {
    // SDIF codes are four bytes with no terminator, so they are copied out before being printed
    // with %s.
    explicit Char4Text(const char* code)
    {
        std::memcpy(text, code, 4);
        text[4] = '\0';
    }
    char text[5];
};

bool IsType(const char* code, const char* type)
{
    return SDIF_Char4Eq(code, type);
}

// Frames of these types become partials. Every other type is skipped, apart from the first 1NVT
// frame.
bool IsPartialFrameType(const char* code)
{
    return IsType(code, "1TRC") || IsType(code, "1HRM") || IsType(code, "RBEP") || IsType(code, "1STF")
        || IsType(code, "1GB0");
}

// Frees the reused frame and its info list on every way out of the loop.
struct MemFrameHolder {
    SDIFmem_Frame frame = nullptr;
    SDIFmemMatrixInfo* info = nullptr;
    ~MemFrameHolder()
    {
        SDIFmem_FreeFrame(frame);
        SDIFmem_FreeMatrixInfo(info);
    }
};

// Element (row, column) of a float matrix, narrowed to float.
inline float MatrixValue(const SDIFmem_Matrix matrix, int64_t row, int column)
{
    // Storage is row-major: row 2 of a 4-column matrix starts at element 8. CheckFloatMatrix must
    // have passed first, because any data type other than float64 is read as float32.
    const int64_t at = row * matrix->header.columnCount + column;
    if (matrix->header.matrixDataType == SDIF_FLOAT64)
        return float(static_cast<const double*>(matrix->data)[at]);
    return static_cast<const float*>(matrix->data)[at];
}

// A failed check skips only this matrix. The handlers return true, so the read continues with the
// next frame.
bool CheckFloatMatrix(const SDIFmem_Matrix matrix, const char* frameType)
{
    const sdif_int32 dataType = matrix->header.matrixDataType;
    if (dataType != SDIF_FLOAT32 && dataType != SDIF_FLOAT64) {
        KoLog("matrix data type 0x%x not allowed in a %s matrix", unsigned(dataType), frameType);
        return false;
    }
    if (matrix->header.columnCount < 2) {
        KoLog("Required column(s) missing");
        return false;
    }
    return true;
}

// Per-file state of the reader.
struct ReadState {
    Ko_ParSet& set;
    KoPartialIndexMap partials;
    int32_t width = 0;  // E: values per breakpoint, fixed by the first partial matrix
    // Partials before firstNew were in the set before this read, and they keep their places.
    int32_t firstNew = 0;  // the set's first partial made by this read
    std::vector<std::pair<int32_t, Ko_Par*>> made;  // (file index, partial) of 1TRC/1HRM/RBEP partials
    bool spectra = false;  // 1STF/1GB0 frames fed partials by bin
};

// Puts the partials made from indexed rows in the order of their indices, as
// they stood in the set that was saved (partials appear in the file in the
// order of their first breakpoints). Spectra number partials by bin instead,
// so a file that holds them keeps the order of appearance.
void OrderByIndex(ReadState& state)
{
    Ko_ParSet& set = state.set;
    // Partials are reordered only when every partial this read added came from an indexed row. For
    // example, three partials made from indices 5, 1 and 3 end up as 1, 3, 5, after the partials
    // that were already there.
    if (state.spectra || state.made.size() != size_t(set.PartialCount() - state.firstNew))
        return;
    std::stable_sort(state.made.begin(), state.made.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < state.made.size(); ++i)
        set.data[size_t(state.firstNew) + i] = state.made[i].second;
    set.changes.LoseTrack();
}

// 1TRC, 1HRM, RBEP. False only for a value no partial can hold.
bool SDIFHandle1TRCFrame(const SDIFmem_Frame frame, const SDIFmem_Matrix matrix, const char* frameType,
                         ReadState& state)
{
    if (!CheckFloatMatrix(matrix, frameType))
        return true;
    const int columns = matrix->header.columnCount;
    // The first matrix fixes the width for every partial of the read. Two or three columns give 3
    // values per point (time, frequency, amplitude). Four columns give 4, adding phase. Five or
    // more give 5, also taking column 4.
    if (state.width == 0)
        state.width = columns < 4 ? 3 : columns == 4 ? 4 : 5;
    const bool rbep = IsType(frameType, "RBEP");
    // RBEP rows carry their time offset in column 5 and a drop flag in column 6. The other types
    // carry them one column later. A matrix with fewer columns has no offset or no flag.
    const int offsetColumn = rbep ? 5 : 6;
    const int dropColumn = rbep ? 6 : 7;
    const int used = std::min(columns, 8);
    const double frameTime = frame->header.time;

    float values[8];
    for (int64_t row = 0; row < matrix->header.rowCount; ++row) {
        for (int c = 0; c < used; ++c)
            values[c] = MatrixValue(matrix, row, c);
        // Rows whose flag is nonzero are left out entirely.
        if (dropColumn < used && values[dropColumn] != 0)
            continue;
        double time = frameTime;
        // For example, an RBEP row with offset 0.0025 in a frame at 1.0 s gets time 1.0025. The
        // sum is computed in double and narrowed to float when stored.
        if (offsetColumn < used) {
            const float offset = values[offsetColumn];
            time += offset;
            if (offset < 0)
                KoLog("Negative time offset frame time %f, offset %f, freq %f", frameTime, double(offset),
                      double(values[1]));
        }
        // A row that fails either check aborts the whole read, not only that row.
        if (!KoValidPartialIndex(values[0], kSDIFReader) || !KoValidBreakpointTime(time, kSDIFReader))
            return false;
        // Missing columns take defaults: amplitude 1, phase 0 and fifth value 0. Column 0 is the
        // file's partial index and is not stored.
        const float point[5] = {float(time), values[1], used > 2 ? values[2] : 1.0f, used > 3 ? values[3] : 0.0f,
                                used > 4 ? values[4] : 0.0f};
        const int32_t index = int32_t(values[0]);
        Ko_Par* partial = state.partials.Find(index);
        if (!partial) {
            partial = KoAppendNewPartial(state.set, state.width);
            state.partials.Insert(index, partial);
            state.made.emplace_back(index, partial);
        }
        // Each call appends dataTypeCount values of point. Every partial in the map was made by
        // this read, so that count is at most 5.
        partial->AppendElem(point, partial->dataTypeCount);
    }
    return true;
}

// 1STF, 1GB0: bin i >= 1 feeds the set's partial i - 1. False only for a
// time no partial can hold.
bool SDIFHandle1STFFrame(const SDIFmem_Frame frame, const SDIFmem_Matrix matrix, const char* frameType,
                         ReadState& state)
{
    if (!CheckFloatMatrix(matrix, frameType))
        return true;
    if (state.width == 0)
        state.width = 4;
    state.spectra = true;
    Ko_ParSet& set = state.set;
    const int64_t rows = matrix->header.rowCount;
    // Bins are taken to run from 0 to half of 44100 Hz in rows - 1 steps. For example, 513 rows
    // give 44100 / 1024 ≈ 43.07 Hz per bin, so bin 10 lies near 430.7 Hz. A matrix of one row or
    // none adds nothing, because the loop starts at 1.
    const double binSpacing = 44100.0 / (2.0 * double(rows - 1));  // Hz; 44100 Hz assumed
    for (int64_t i = 1; i < rows; ++i) {
        const float re = MatrixValue(matrix, i, 0);
        const float im = MatrixValue(matrix, i, 1);
        double t = frame->header.time;
        if (!KoValidBreakpointTime(t, kSDIFReader))
            return false;
        const float frequency = float(double(i) * binSpacing);
        const float amplitude = std::sqrt(re * re + im * im);
        const float phase = std::atan2(im, re);

        // Bin i feeds the set's partial i - 1, whether this read made it or it was already there.
        // Missing partials are appended in bin order, one per bin.
        Ko_Par* partial = i - 1 < set.PartialCount() ? set.Partial(int32_t(i - 1)) : KoAppendNewPartial(set, 4);
        const int32_t width = std::min<int32_t>(partial->dataTypeCount, 5);
        const int32_t count = partial->PointCount();
        // When a partial has two or more points and a positive step h, a time that jumps more than
        // 8 h ahead, or goes back, is replaced by last + h. For example, after points at 1.00 and
        // 1.01, a spectrum at 1.5 s is placed at 1.02.
        if (count >= 2) {
            const double last = partial->Time(count - 1);
            const double h = last - partial->Time(count - 2);
            if (h > 0 && (t - last > 8 * h || t < last))
                t = last + h;
            if (!KoValidBreakpointTime(t, kSDIFReader))
                return false;
        }
        // When the partial stores phase, the previous point's frequency is corrected by the phase
        // advance, wrapped to [-pi, pi]. A wrapped advance of pi/2 over 0.01 s adds (pi/2) / (2 pi
        // * 0.01) = 25 Hz.
        if (count >= 1 && width > kParPhase) {
            float* lastPoint = partial->Row(count - 1);
            const double dt = t - double(lastPoint[kParTime]);
            // Two spectra at one time give no frequency correction (it would
            // divide by zero).
            if (dt > 0) {
                const double d = std::remainder(double(phase) - double(lastPoint[kParPhase]), kKoTwoPi);
                lastPoint[kParFrequency] = float(lastPoint[kParFrequency] + d / (kKoTwoPi * dt));
            }
        }
        // Slots beyond the four named ones are zero, so a fifth value, where the partial has one,
        // is 0.
        float point[8] = {float(t), frequency, amplitude, phase, 0.0f};
        partial->AppendElem(point, partial->dataTypeCount);
    }
    return true;
}

// Returns the first matrix of the given type. The loop stops at the declared count or at the end
// of the list, whichever comes first.
SDIFmem_Matrix FindMatrix(const SDIFmem_Frame frame, const char* type)
{
    SDIFmem_Matrix matrix = frame->matrices;
    for (sdif_int32 m = 0; m < frame->header.matrixCount && matrix; ++m, matrix = matrix->next) {
        if (IsType(matrix->header.matrixType, type))
            return matrix;
    }
    return nullptr;
}

}

bool KoInitSDIF()
{
    // Only a full success is remembered, so the next caller retries a failed initialisation.
    static bool done = false;
    if (done)
        return true;
    SDIFresult r = SDIF_Init();
    if (r != ESDIF_SUCCESS) {
        KoLog("Error initializing SDIF: %s", SDIF_GetErrorString(r));
        return false;
    }
    r = SDIFmem_Init(My_Malloc, My_Free);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error initializing SDIFmem: %s", SDIF_GetErrorString(r));
        return false;
    }
    done = true;
    return true;
}

// Skips a frame one matrix at a time, reading each header to learn the size of its data. A
// negative data size is reported as a bad header.
int SafeSDIF_SkipFrame(const SDIF_FrameHeader* header, FILE* file)
{
    for (sdif_int32 m = 0; m < header->matrixCount; ++m) {
        SDIF_MatrixHeader matrix;
        SDIFresult r = SDIF_ReadMatrixHeader(&matrix, file);
        if (r != ESDIF_SUCCESS)
            return r;
        const int64_t size = SDIF_GetMatrixDataSize(&matrix);
        if (size < 0)
            return ESDIF_BAD_MATRIX_HEADER;
        r = SkipBytes(file, size);
        if (r != ESDIF_SUCCESS)
            return r;
    }
    return ESDIF_SUCCESS;
}

void Parse1NVTFrame(SDIFmem_Frame frame, KoNameValueTable& table)
{
    if (!frame || !IsType(frame->header.frameType, "1NVT"))
        return;
    using Tokenizer = boost::tokenizer<boost::char_separator<char>>;
    // No character is dropped. Tab and newline come back as tokens of their own, and an empty
    // token appears between adjacent delimiters. A well-formed record is therefore exactly four
    // tokens: key, tab, value, newline.
    const boost::char_separator<char> separators("", "\t\n", boost::keep_empty_tokens);
    SDIFmem_Matrix matrix = frame->matrices;
    for (sdif_int32 m = 0; m < frame->header.matrixCount && matrix; ++m, matrix = matrix->next) {
        if (!IsType(matrix->header.matrixType, "1NVT") || matrix->header.matrixDataType != SDIF_UTF8)
            continue;
        // The text is rowCount * columnCount bytes of UTF-8, the layout Write1NVTData produces
        // with one column and one row per byte.
        const int64_t bytes = int64_t(matrix->header.rowCount) * matrix->header.columnCount;
        const std::string text(static_cast<const char*>(matrix->data), matrix->data ? size_t(bytes) : 0);
        const Tokenizer tokens(text, separators);
        std::vector<std::string> record;
        for (const std::string& token : tokens) {
            record.push_back(token);
            if (record.size() < 4)
                continue;
            // The first record that breaks the key/tab/value/newline shape ends parsing of this
            // matrix. Records before it are kept, and text after the last complete record is
            // ignored.
            if (record[1] != "\t" || record[3] != "\n")
                break;
            // emplace keeps the first value of a repeated key. The value is stored as text, and
            // KoNameValueNumber converts it when asked.
            if (!record[0].empty())
                table.emplace(record[0], record[2]);
            record.clear();
        }
    }
}

bool Read1TRCData(FILE* file, Ko_ParSet& set, int64_t fileSize, KoNameValueTable& table)
{
    // firstNew is the set's size before the read, so partials that were already there stay out of
    // the reordering.
    ReadState state{set, {}, 0, set.PartialCount(), {}, false};
    MemFrameHolder mem;
    bool streamChosen = false;
    sdif_int32 stream = 0;
    bool nvtRead = false;
    // Without a size, bound each matrix from the current position instead.
    const auto sizeLimit = [&]() {
        if (fileSize >= 0)
            return fileSize;
        const long position = std::ftell(file);
        // For example, with no size known and the file at position 1000, a matrix may claim up to
        // 1000 + 64 MiB.
        return int64_t(std::max(0L, position)) + kUnknownSizeMatrixLimit;
    };

    for (int frameNumber = 1;; ++frameNumber) {
        SDIF_FrameHeader header;
        // The loop ends only here, apart from the failure returns below. A failed frame header,
        // whether at the end of data or not, finishes the read successfully with the partials read
        // so far, after putting them in index order.
        const SDIFresult r = SDIF_ReadFrameHeader(&header, file);
        if (r != ESDIF_SUCCESS) {
            if (r != ESDIF_END_OF_DATA)
                KoLog("Error did not reach end of data: %s", SDIF_GetErrorString(r));
            OrderByIndex(state);
            return true;
        }
        // Progress follows the file position, with an unknown size passed as 0. A false return
        // makes the read fail.
        if (!SetReadProgress(file, std::max<int64_t>(fileSize, 0), false))
            return false;
        const Char4Text type(header.frameType);
        if (frameNumber <= 4)
            KoLog("Frame type is %s streamId is %d", type.text, header.streamID);

        // The stream of the first partial frame becomes the only one read. Partial frames of other
        // streams are skipped, so a file with two streams yields only the first stream's partials.
        bool skip = true;
        if (IsPartialFrameType(header.frameType)) {
            if (!streamChosen) {
                streamChosen = true;
                stream = header.streamID;
            }
            if (header.streamID == stream) {
                skip = false;
                // Every kept frame is read into the same memory frame. sizeLimit() bounds what its
                // matrices may claim.
                const SDIFresult m = SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, sizeLimit(), &mem.frame,
                                                                          &mem.info);
                if (m != ESDIF_SUCCESS) {
                    KoLog("Error %d reading frame contents: %s", int(m), SDIF_GetErrorString(m));
                    return false;
                }
                const SDIFmem_Matrix matrix = FindMatrix(mem.frame, header.frameType);
                // A frame without a matrix of its own type is logged and passed over, and the read
                // continues.
                if (!matrix) {
                    KoLog("%s frame (time %f, streamID %d) has no %s matrix!", type.text, header.time,
                          header.streamID, type.text);
                } else {
                    const bool spectrum = IsType(header.frameType, "1STF") || IsType(header.frameType, "1GB0");
                    const bool ok = spectrum ? SDIFHandle1STFFrame(mem.frame, matrix, type.text, state)
                                             : SDIFHandle1TRCFrame(mem.frame, matrix, type.text, state);
                    if (!ok)
                        return false;
                }
            }
        } else if (IsType(header.frameType, "1NVT") && !nvtRead) {
            // Only the first 1NVT frame is parsed. Later ones fall through to the skip below, like
            // unknown frames.
            skip = false;
            const SDIFresult m = SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, sizeLimit(), &mem.frame,
                                                                      &mem.info);
            if (m != ESDIF_SUCCESS) {
                KoLog("Error %d skipping frame %d: %s", int(m), frameNumber, SDIF_GetErrorString(m));
                return false;
            }
            Parse1NVTFrame(mem.frame, table);
            nvtRead = true;
        }
        if (skip) {
            const int s = SafeSDIF_SkipFrame(&header, file);
            if (s != ESDIF_SUCCESS) {
                KoLog("Error %d skipping frame %d: %s", s, frameNumber, SDIF_GetErrorString(s));
                return false;
            }
        }
    }
}

// name is used only in the log message. A negative size means unknown and counts as 0 for
// progress. The final progress report is made only on success.
bool Read1TRCStream(FILE* file, int64_t size, const char* name, Ko_ParSet& set, KoNameValueTable& table)
{
    if (!KoInitSDIF())
        return false;
    const SDIFresult r = SDIF_BeginRead(file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Couldn't open SDIF file %s: %s", name, SDIF_GetErrorString(r));
        return false;
    }
    const bool ok = Read1TRCData(file, set, size, table);
    if (ok)
        SetReadProgress(file, std::max<int64_t>(size, 0), true);
    return ok;
}

bool Read1TRCFile(const char* path, Ko_ParSet& set, KoNameValueTable& table)
{
    if (!KoInitSDIF())
        return false;
    FILE* opened = nullptr;
    const SDIFresult r = SDIF_OpenRead(path, &opened);
    if (r != ESDIF_SUCCESS) {
        KoLog("Couldn't open SDIF file %s: %s", path, SDIF_GetErrorString(r));
        return false;
    }
    StFile file(opened);
    // A size that cannot be found is kept as -1. Read1TRCData then bounds each matrix from its
    // current position instead.
    int64_t size = KoFileSize(opened);
    if (size < 0) {
        KoLog("Stat failed!!!!!!!!!!!!!!!!");
        size = -1;
    }
    const bool ok = Read1TRCData(opened, set, size, table);
    if (ok)
        SetReadProgress(opened, std::max<int64_t>(size, 0), true);
    // The stream is detached from its holder and closed by the library, so it is closed exactly
    // once. A close error is logged but does not change the result.
    const SDIFresult c = SDIF_CloseRead(file.Detach());
    if (c != ESDIF_SUCCESS)
        KoLog("error closing \"%s\": %s", path, SDIF_GetErrorString(c));
    return ok;
}

std::string KoNameValueText(const KoNameValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    const double number = std::get<double>(value);
    char buffer[32];
    // A number is written with the fewest of 15, 16 or 17 significant digits that read back as the
    // same double: 0.1 comes out as "0.1" and 44100 as "44100". NaN and infinities stop at the
    // first try.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
        if (std::strtod(buffer, nullptr) == number || !std::isfinite(number))
            break;
    }
    return buffer;
}

bool WriteSDIFFrame(FILE* file, SDIF_MatrixHeader* matrixHeader, SDIF_FrameHeader* frameHeader,
                    const float* data, int64_t valueCount, float frameTime)
{
    // A column count below 1 is treated as 1 for this division only. The row count is the number
    // of whole rows: 10 values in 4 columns give 2.
    const sdif_int32 columns = std::max<sdif_int32>(matrixHeader->columnCount, 1);
    const int64_t rows = valueCount / columns;
    // Both the row count and the frame size must fit the header's 32-bit fields, or nothing is
    // written.
    if (rows > std::numeric_limits<sdif_int32>::max())
        return false;
    matrixHeader->rowCount = sdif_int32(rows);
    const int64_t frameSize = SDIF_GetMatrixDataSize(matrixHeader) + 32;
    if (frameSize > std::numeric_limits<sdif_int32>::max())
        return false;
    frameHeader->size = sdif_int32(frameSize);
    frameHeader->time = frameTime;

    SDIFresult r = SDIF_WriteFrameHeader(frameHeader, file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteFrameHeader: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    r = SDIF_WriteMatrixHeader(matrixHeader, file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteMatrixHeader: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    r = SDIF_WriteMatrixData(file, matrixHeader, data);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteMatrixData: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    return true;
}

bool WriteSDIFFloatFrame(FILE* file, const char* type, int32_t columns, const float* data, int64_t valueCount,
                         float frameTime)
{
    SDIF_FrameHeader frame;
    // Frames written here are on stream 0 and hold a single matrix of the frame's own type, which
    // is the matrix FindMatrix looks for when reading.
    SDIF_Copy4Bytes(frame.frameType, type);
    frame.streamID = 0;
    frame.matrixCount = 1;
    SDIF_MatrixHeader matrix;
    SDIF_Copy4Bytes(matrix.matrixType, type);
    matrix.matrixDataType = SDIF_FLOAT32;
    matrix.columnCount = columns;
    return WriteSDIFFrame(file, &matrix, &frame, data, valueCount, frameTime);
}

bool Write1NVTData(FILE* file, const KoNameValueTable& table)
{
    std::string text;
    // The map supplies key order. Each entry becomes one "key\ttext\n" record, the shape
    // Parse1NVTFrame reads back.
    for (const auto& [key, value] : table)
        text += key + "\t" + KoNameValueText(value) + "\n";
    if (text.size() > size_t(std::numeric_limits<sdif_int32>::max() - 64))
        return false;

    SDIF_FrameHeader frame;
    SDIF_Copy4Bytes(frame.frameType, "1NVT");
    // Minus infinity is below any breakpoint time.
    frame.time = -std::numeric_limits<double>::infinity();
    frame.streamID = 0;
    frame.matrixCount = 1;
    SDIF_MatrixHeader matrix;
    SDIF_Copy4Bytes(matrix.matrixType, "1NVT");
    matrix.matrixDataType = SDIF_UTF8;
    // With one byte per row in a single column, the matrix holds exactly the text's length.
    matrix.rowCount = sdif_int32(text.size());
    matrix.columnCount = 1;
    frame.size = sdif_int32(SDIF_GetMatrixDataSize(&matrix) + 32);

    SDIFresult r = SDIF_WriteFrameHeader(&frame, file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteFrameHeader: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    r = SDIF_WriteMatrixHeader(&matrix, file);
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteMatrixHeader: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    r = SDIF_WriteMatrixData(file, &matrix, text.data());
    if (r != ESDIF_SUCCESS) {
        KoLog("Error %d SDIF_WriteMatrixData: %s", int(r), SDIF_GetErrorString(r));
        return false;
    }
    return true;
}

namespace {

// One candidate row of the RBEP writer.
struct file_point {
    float index;  // partial index
    float time;   // seconds
    float frequency;
    float amplitude;
    float phase;
    float noise;
};

// A strict comparison under stable_sort keeps breakpoints of equal time in the order their
// partials were listed.
bool ptimecomp(const file_point& a, const file_point& b)
{
    return a.time < b.time;
}

constexpr int kRBEPColumns = 6;

// The float offset from a frame at `frameTime` from which a reader (the frame
// time as a double plus the offset, narrowed to float) gets exactly `time`
// back. The plain float difference misses by one step of the time now and
// then, and for some pairs no float offset reaches `time` at all: then false.
bool ExactOffset(float frameTime, float time, float& offset)
{
    // The reader adds the float offset to the frame's double time and narrows the sum to float.
    // Each candidate is tested the same way, and the first that lands exactly on time is used.
    const float nearest = float(double(time) - double(frameTime));
    for (const float candidate : {nearest, std::nextafter(nearest, -INFINITY), std::nextafter(nearest, INFINITY)}) {
        if (float(double(frameTime) + double(candidate)) == time) {
            offset = candidate;
            return true;
        }
    }
    return false;
}

// The RBEP frame being filled: at most one row per partial.
class PendingFrame {
public:
    // Each partial has one stamp. Stamps start at 0 while the generation starts at 1, so at first
    // no partial counts as held.
    explicit PendingFrame(int32_t partials) : mStamp(size_t(partials), 0) {}

    bool Empty() const { return mRows == 0; }
    int32_t Rows() const { return mRows; }
    float Time() const { return mTime; }
    bool Holds(int32_t partial) const { return mStamp[size_t(partial)] == mGeneration; }

    // Adds the row unless the frame already has one of its partial or its
    // time cannot be written exactly as an offset from the frame's time.
    bool Add(int32_t partial, const file_point& c)
    {
        float offset = 0;
        // The first row sets the frame's time and keeps offset 0, and later rows need an exact
        // offset. Rows are index, frequency, amplitude, phase, noise and offset. That makes six
        // columns, so the RBEP reader finds the offset in column 5 and no drop column.
        if (Holds(partial) || (mRows > 0 && !ExactOffset(mTime, c.time, offset)))
            return false;
        if (mRows == 0)
            mTime = c.time;
        mStamp[size_t(partial)] = mGeneration;
        mValues.insert(mValues.end(), {c.index, c.frequency, c.amplitude, c.phase, c.noise, offset});
        ++mRows;
        return true;
    }

    // Writes the first `rows` rows and empties the frame.
    bool Write(FILE* file, int32_t rows)
    {
        // Rows past the first rows are discarded with the rest, and the caller adds them again
        // from its candidate list. Bumping the generation empties the frame for all partials at
        // once, without touching the stamps.
        const bool ok = WriteSDIFFloatFrame(file, "RBEP", kRBEPColumns, mValues.data(), int64_t(rows) * kRBEPColumns,
                                            mTime);
        mValues.clear();
        mRows = 0;
        if (++mGeneration == 0) {  // stamps wrapped: forget them all
            std::fill(mStamp.begin(), mStamp.end(), 0);
            mGeneration = 1;
        }
        return ok;
    }

private:
    std::vector<float> mValues;
    std::vector<uint32_t> mStamp;  // == mGeneration: the partial has a row here
    uint32_t mGeneration = 1;
    int32_t mRows = 0;
    float mTime = 0;  // seconds, time of the first row
};

}

bool WriteRBEPData(FILE* file, const Ko_ParSet& set)
{
    const int32_t partialCount = set.PartialCount();
    // A document without partials is still a document: it has no frames.
    if (partialCount == 0)
        return true;
    // The first partial's width decides the layout. Fewer than 3 values per point, which means no
    // amplitude, cannot be written.
    const int32_t width = set.Partial(0)->dataTypeCount;
    if (width <= 2)
        return false;

    const int64_t slots = int64_t(set.timeSet.size());
    std::vector<int32_t> cursor(size_t(partialCount), 0);
    // -2 never equals j - 1, so a partial's first listing always scans from its first point.
    std::vector<int64_t> listedIn(size_t(partialCount), -2);  // last slot that listed the partial
    std::vector<file_point> candidates;
    PendingFrame pending(partialCount);
    float latest = -std::numeric_limits<float>::infinity();

    for (int64_t j = 0; j < slots; ++j) {
        SetReadProgress(j, slots, false);
        // Slot j collects breakpoints earlier than (j + 1) / timeSlotsPerSecond seconds. For
        // example, with 100 slots per second, slot 3 ends at 0.04 s.
        const double slotEnd = double(j + 1) / double(set.timeSlotsPerSecond);
        candidates.clear();
        for (const uint32_t listed : set.timeSet[size_t(j)]) {
            // Listings beyond the partial count are ignored.
            if (listed >= uint32_t(partialCount))
                continue;
            const int32_t p = int32_t(listed);
            const Ko_Par& partial = *set.Partial(p);
            const int32_t w = partial.dataTypeCount;
            // A partial listed in the previous slot continues from where that scan stopped.
            // Otherwise its scan restarts at its first point.
            int32_t k = listedIn[size_t(p)] == j - 1 ? cursor[size_t(p)] : 0;
            for (; k < partial.PointCount() && double(partial.Time(k)) < slotEnd; ++k) {
                const float* v = partial.Row(k);
                candidates.push_back({float(p), v[kParTime], w > 1 ? v[kParFrequency] : 0.0f,
                                      w > 2 ? v[kParAmplitude] : 0.0f, w > 3 ? v[kParPhase] : 0.0f,
                                      w > 4 ? v[kParNoise] : 0.0f});
            }
            cursor[size_t(p)] = k;
            listedIn[size_t(p)] = j;
        }
        std::stable_sort(candidates.begin(), candidates.end(), ptimecomp);

        // Frames are cut only where the time changes, so breakpoints sharing a
        // time stay together; the rows after the cut are packed again.
        size_t cut = 0;
        // The start of each slot counts as a cut. If an Add fails before the time changes, the
        // rows carried over from earlier slots are written on their own.
        int32_t cutSize = pending.Rows();
        for (size_t i = 0; i < candidates.size();) {
            const file_point& c = candidates[i];
            // Trace: pending holds partials 0 and 1 at 1.00 s. A candidate of partial 0 at 1.01 s
            // sets the cut at itself, with cutSize 2. Its Add fails because partial 0 is already
            // held, so the two rows are written and scanning resumes at 1.01 s in a new frame.
            // latest carries over between slots.
            if (c.time > latest) {
                latest = c.time;
                cut = i;
                cutSize = pending.Rows();
            }
            if (pending.Add(int32_t(c.index), c)) {
                ++i;
            } else if (cutSize == 0) {
                // Every pending row shares this time (so its offset is 0) and
                // the partial has two breakpoints at it: close the frame here
                // and start the next one with this breakpoint, at the same
                // time.
                if (!pending.Write(file, pending.Rows()))
                    return false;
                cut = i;
                cutSize = 0;
            } else {
                if (!pending.Write(file, cutSize))
                    return false;
                i = cut;
                cutSize = 0;
            }
        }
    }
    // Rows still pending when the slots run out form the last frame.
    if (!pending.Empty()) {
        KoLog("matrixVec leftover points %d, frameStartTime %f", pending.Rows(), double(pending.Time()));
        if (!pending.Write(file, pending.Rows()))
            return false;
    }
    SetReadProgress(slots, slots, true);
    return true;
}

bool Write1TRCFile(const char* path, const Ko_ParSet& set, const KoNameValueTable& table)
{
    if (!KoInitSDIF())
        return false;
    KoSafeFileWriter out(path);
    if (!out.File()) {
        KoLog("Couldn't open SDIF file %s: %s", path, out.Error().c_str());
        return false;
    }
    const SDIFresult r = SDIF_BeginWrite(out.File());
    if (r != ESDIF_SUCCESS) {
        KoLog("Couldn't open SDIF file %s: %s", path, SDIF_GetErrorString(r));
        return false;
    }
    // The table frame goes first, ahead of every RBEP frame.
    Write1NVTData(out.File(), table);
    if (!WriteRBEPData(out.File(), set))
        return false;
    // Only a successful Commit completes the file.
    if (!out.Commit()) {
        KoLog("error closing \"%s\": %s", path, out.Error().c_str());
        return false;
    }
    return true;
}
