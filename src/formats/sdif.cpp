/*
 * Reads and writes SDIF files over stdio: the global header, frame and matrix headers, and matrix
 * data. Values go from big-endian file order to host order in place, and the same swap serves for
 * writing. Results are SDIFresult codes, given as text by SDIF_GetErrorString. Matrix data is
 * padded to a multiple of 8 bytes, and sizes are computed in 128 bits so no dimensions can
 * overflow them. The SDIFmem functions keep frames and matrices in linked lists drawn from the
 * allocator set by SDIFmem_Init. ReadFrameIntoExistingMemFrame reuses the lists and buffers of an
 * earlier frame and grows a buffer only when a matrix needs more.
 */
#include "formats/sdif.h"

#include "formats/KoByteOrder.h"
#include "formats/KoStreamIO.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The one table of messages, indexed by result code. Code 6 has no message.
const char* const kErrorStrings[kSDIFResultCount] = {
    "Everything's cool",
    "This program should display strerror(errno) instead of this string",
    "Bad SDIF header",
    "Frame header's size is too low for time tag and stream ID",
    "fseek() failed while skipping over data",
    "Unknown matrix data type.",
    "",
    "End of data",
    "Bad SDIF matrix header",
    "Obsolete SDIF file from an old version of SDIF",
    "Obsolete version of the standard SDIF frame and matrix types",
    "I/O error: couldn't write",
    "I/O error: couldn't read",
    "Out of memory",
    "Frame has two matrices with the same MatrixType",
};

// Null until SDIFmem_Init; while null, Allocate returns null, so every creating function reports
// out of memory.
SDIFmem_Allocator gAllocate = nullptr;
SDIFmem_Deallocator gRelease = nullptr;

void* Allocate(int64_t bytes)
{
    return gAllocate ? gAllocate(bytes) : nullptr;
}

void Release(void* memory, int64_t bytes)
{
    if (memory && gRelease)
        gRelease(memory, bytes);
}

// The element size is the low byte of the data type: a type whose low byte is 8 has 8-byte
// elements.
int ElementSize(const SDIF_MatrixHeader* header)
{
    return header->matrixDataType & 0xff;
}

// rows x columns x element size without padding; -1 when it cannot be held.
int64_t RawDataSize(const SDIF_MatrixHeader* header)
{
    if (header->rowCount < 0 || header->columnCount < 0)
        return -1;
    // For example, 3 rows by 5 columns of 4-byte elements give 60 bytes.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(header->rowCount)
        * static_cast<unsigned __int128>(header->columnCount)
        * static_cast<unsigned __int128>(ElementSize(header));
    // Room for the padding as well.
    if (bytes > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max() - 8))
        return -1;
    return static_cast<int64_t>(bytes);
}

// Applied in place right after fread.
void HeaderToHost(SDIF_FrameHeader* header)
{
    header->size = KoFromBigEndian(header->size);
    header->time = KoFromBigEndian(header->time);
    header->streamID = KoFromBigEndian(header->streamID);
    header->matrixCount = KoFromBigEndian(header->matrixCount);
}

void HeaderToHost(SDIF_MatrixHeader* header)
{
    header->matrixDataType = KoFromBigEndian(header->matrixDataType);
    header->rowCount = KoFromBigEndian(header->rowCount);
    header->columnCount = KoFromBigEndian(header->columnCount);
}

// Converts n elements of `size` bytes in place between host and file order
// (the conversion is its own inverse).
void SwapElements(unsigned char* bytes, int64_t n, int size)
{
    // On a big-endian host the file order is the host order.
    if (!kKoHostIsLittleEndian)
        return;
    switch (size) {
    case 2:
        for (int64_t i = 0; i < n; ++i)
            KoSwapInPlace<uint16_t>(bytes + 2 * i);
        break;
    case 4:
        for (int64_t i = 0; i < n; ++i)
            KoSwapInPlace<uint32_t>(bytes + 4 * i);
        break;
    case 8:
        for (int64_t i = 0; i < n; ++i)
            KoSwapInPlace<uint64_t>(bytes + 8 * i);
        break;
    default:
        break;  // single bytes, or element sizes no data type of the layer uses
    }
}

}

SDIFresult SDIF_Init()
{
    return ESDIF_SUCCESS;
}

const char* SDIF_GetErrorString(int code)
{
    // Reads errno as it stands now, so it must be called before anything else changes it.
    if (code == ESDIF_SEE_ERRNO)
        return std::strerror(errno);
    if (code < 0 || code >= kSDIFResultCount)
        return "Unknown SDIF error code";
    return kErrorStrings[code];
}

void SDIF_FillGlobalHeader(SDIF_GlobalHeader* header)
{
    // Size 8 and versions 3 and 1 are the lowest values SDIF_BeginRead accepts.
    SDIF_Copy4Bytes(header->SDIF, "SDIF");
    header->size = 8;
    header->SDIFversion = 3;
    header->SDIFStandardTypesVersion = 1;
}

SDIFresult SDIF_WriteGlobalHeader(const SDIF_GlobalHeader* header, FILE* file)
{
    // Converted on a copy, so the caller's header stays in host order.
    SDIF_GlobalHeader out = *header;
    out.size = KoToBigEndian(out.size);
    out.SDIFversion = KoToBigEndian(out.SDIFversion);
    out.SDIFStandardTypesVersion = KoToBigEndian(out.SDIFStandardTypesVersion);
    return std::fwrite(&out, kSDIFGlobalHeaderSize, 1, file) == 1 ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
}

SDIFresult SDIF_BeginWrite(FILE* file)
{
    SDIF_GlobalHeader header;
    SDIF_FillGlobalHeader(&header);
    return SDIF_WriteGlobalHeader(&header, file);
}

SDIFresult SDIF_OpenWrite(const char* path, FILE** out)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return ESDIF_SEE_ERRNO;
    const SDIFresult r = SDIF_BeginWrite(file);
    if (r != ESDIF_SUCCESS) {
        std::fclose(file);
        return r;
    }
    *out = file;
    return ESDIF_SUCCESS;
}

SDIFresult SDIF_CloseWrite(FILE* file)
{
    // Both steps are always tried; either failure gives ESDIF_SEE_ERRNO.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return flushed && closed ? ESDIF_SUCCESS : ESDIF_SEE_ERRNO;
}

SDIFresult SDIF_OpenRead(const char* path, FILE** out)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return ESDIF_SEE_ERRNO;
    const SDIFresult r = SDIF_BeginRead(file);
    if (r != ESDIF_SUCCESS) {
        std::fclose(file);
        return r;
    }
    *out = file;
    return ESDIF_SUCCESS;
}

// Checks the magic, a size that is at least 8 and a multiple of 8, a file version of at least 3
// and a types version of at least 1; header bytes past the first 8 are skipped, so a size of 16
// skips 8.
SDIFresult SDIF_BeginRead(FILE* file)
{
    char magic[4];
    if (SDIF_Read1(magic, 4, file) != ESDIF_SUCCESS)
        return ESDIF_READ_FAILED;
    if (!SDIF_Char4Eq(magic, "SDIF"))
        return ESDIF_BAD_SDIF_HEADER;
    sdif_int32 numbers[3];
    if (SDIF_Read4(&numbers[0], 1, file) != ESDIF_SUCCESS)
        return ESDIF_READ_FAILED;
    const sdif_int32 size = numbers[0];
    // The size is checked before the two version numbers are read.
    if (size < 8 || size % 8 != 0)
        return ESDIF_BAD_SDIF_HEADER;
    if (SDIF_Read4(&numbers[1], 2, file) != ESDIF_SUCCESS)
        return ESDIF_READ_FAILED;
    if (numbers[1] < 3)
        return ESDIF_OBSOLETE_FILE_VERSION;
    if (numbers[2] < 1)
        return ESDIF_OBSOLETE_TYPES_VERSION;
    if (size > 8 && SkipBytes(file, size - 8) != ESDIF_SUCCESS)
        return ESDIF_BAD_SDIF_HEADER;
    return ESDIF_SUCCESS;
}

SDIFresult SDIF_CloseRead(FILE* file)
{
    return std::fclose(file) == 0 ? ESDIF_SUCCESS : ESDIF_SEE_ERRNO;
}

SDIFresult SDIF_ReadFrameHeader(SDIF_FrameHeader* header, FILE* file)
{
    static_assert(sizeof(SDIF_FrameHeader) == kSDIFFrameHeaderSize, "frame header is 24 bytes");
    // Read byte by byte count, so that zero bytes at the end give ESDIF_END_OF_DATA while a
    // partial header gives ESDIF_READ_FAILED.
    const size_t got = std::fread(header, 1, kSDIFFrameHeaderSize, file);
    if (got != size_t(kSDIFFrameHeaderSize))
        return got == 0 && std::feof(file) ? ESDIF_END_OF_DATA : ESDIF_READ_FAILED;
    HeaderToHost(header);
    return ESDIF_SUCCESS;
}

SDIFresult SDIF_WriteFrameHeader(const SDIF_FrameHeader* header, FILE* file)
{
    SDIF_FrameHeader out = *header;
    HeaderToHost(&out);  // the conversion is symmetric
    return std::fwrite(&out, kSDIFFrameHeaderSize, 1, file) == 1 ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
}

SDIFresult SDIF_ReadMatrixHeader(SDIF_MatrixHeader* header, FILE* file)
{
    static_assert(sizeof(SDIF_MatrixHeader) == kSDIFMatrixHeaderSize, "matrix header is 16 bytes");
    if (std::fread(header, kSDIFMatrixHeaderSize, 1, file) != 1)
        return ESDIF_READ_FAILED;
    HeaderToHost(header);
    // Negative dimensions stop here, so later size computations start from valid counts.
    if (header->rowCount < 0 || header->columnCount < 0)
        return ESDIF_BAD_MATRIX_HEADER;
    return ESDIF_SUCCESS;
}

SDIFresult SDIF_WriteMatrixHeader(const SDIF_MatrixHeader* header, FILE* file)
{
    SDIF_MatrixHeader out = *header;
    HeaderToHost(&out);
    return std::fwrite(&out, kSDIFMatrixHeaderSize, 1, file) == 1 ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
}

int64_t SDIF_GetMatrixDataSize(const SDIF_MatrixHeader* header)
{
    const int64_t raw = RawDataSize(header);
    // Rounds up to 8: raw 60 gives 64.
    return raw < 0 ? -1 : (raw + 7) / 8 * 8;
}

int SDIF_PaddingRequired(const SDIF_MatrixHeader* header)
{
    const int64_t raw = RawDataSize(header);
    // Raw 60 needs 4 bytes of padding; raw 64 needs none.
    return raw < 0 ? 0 : int((8 - raw % 8) % 8);
}

SDIFresult SDIF_ReadMatrixData(void* buffer, FILE* file, const SDIF_MatrixHeader* header)
{
    const int64_t raw = RawDataSize(header);
    if (raw < 0)
        return ESDIF_BAD_MATRIX_HEADER;
    // With no data no read is made, so buffer may be null.
    if (raw > 0 && std::fread(buffer, 1, size_t(raw), file) != size_t(raw))
        return ESDIF_READ_FAILED;
    const int size = ElementSize(header);
    // An element size of 0 is skipped so that raw / size is never taken.
    if (size > 0)
        SwapElements(static_cast<unsigned char*>(buffer), raw / size, size);
    char padding[8];
    const int pad = SDIF_PaddingRequired(header);
    // The padding is read into scratch space and dropped.
    if (pad > 0 && std::fread(padding, 1, size_t(pad), file) != size_t(pad))
        return ESDIF_READ_FAILED;
    return ESDIF_SUCCESS;
}

SDIFresult SDIF_WriteMatrixData(FILE* file, const SDIF_MatrixHeader* header, const void* data)
{
    const int64_t raw = RawDataSize(header);
    if (raw < 0)
        return ESDIF_BAD_MATRIX_HEADER;
    const int size = ElementSize(header);
    if (raw > 0) {
        if (kKoHostIsLittleEndian && (size == 2 || size == 4 || size == 8)) {
            // Converted in blocks so the caller's data stays untouched.
            constexpr int64_t kBlock = 1 << 16;
            unsigned char block[kBlock];
            const unsigned char* from = static_cast<const unsigned char*>(data);
            // kBlock is a multiple of 2, 4 and 8, and raw is a multiple of size, so each block
            // holds whole elements.
            for (int64_t done = 0; done < raw; done += kBlock) {
                const int64_t n = std::min(kBlock, raw - done);
                std::memcpy(block, from + done, size_t(n));
                SwapElements(block, n / size, size);
                if (std::fwrite(block, 1, size_t(n), file) != size_t(n))
                    return ESDIF_WRITE_FAILED;
            }
        } else if (std::fwrite(data, 1, size_t(raw), file) != size_t(raw)) {
            return ESDIF_WRITE_FAILED;
        }
    }
    return SDIF_WriteMatrixPadding(file, SDIF_PaddingRequired(header));
}

SDIFresult SDIF_WriteMatrixPadding(FILE* file, int bytes)
{
    // Up to 8 zero bytes; SDIF_PaddingRequired gives 0 to 7.
    static const char kZeros[8] = {};
    if (bytes <= 0)
        return ESDIF_SUCCESS;
    return std::fwrite(kZeros, 1, size_t(bytes), file) == size_t(bytes) ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
}

bool SDIF_Char4Eq(const char* a, const char* b)
{
    return std::memcmp(a, b, 4) == 0;
}

void SDIF_Copy4Bytes(char* dst, const char* src)
{
    std::memcpy(dst, src, 4);
}

SDIFresult SDIF_Write1(const void* data, size_t n, FILE* file)
{
    return std::fwrite(data, 1, n, file) == n ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
}

SDIFresult SDIF_Read1(void* buffer, size_t n, FILE* file)
{
    return std::fread(buffer, 1, n, file) == n ? ESDIF_SUCCESS : ESDIF_READ_FAILED;
}

SDIFresult SDIF_Read4(void* buffer, size_t n, FILE* file)
{
    if (std::fread(buffer, 4, n, file) != n)
        return ESDIF_READ_FAILED;
    // Each 4-byte value is converted to host order.
    SwapElements(static_cast<unsigned char*>(buffer), int64_t(n), 4);
    return ESDIF_SUCCESS;
}

SDIFresult SkipBytes(FILE* file, int64_t n)
{
    if (n < 0)
        return ESDIF_SKIP_FAILED;
    return KoSkipForward(file, n) ? ESDIF_SUCCESS : ESDIF_SKIP_FAILED;
}

SDIFresult SDIFmem_Init(SDIFmem_Allocator allocate, SDIFmem_Deallocator release)
{
    gAllocate = allocate;
    gRelease = release;
    return ESDIF_SUCCESS;
}

SDIFmem_Matrix SDIFmem_CreateEmptyMatrix()
{
    // Type -1 with no rows gives a data size of 0, so freeing a matrix that was never filled
    // releases no data.
    auto* matrix = static_cast<SDIFmem_Matrix>(Allocate(sizeof(SDIFmemMatrixStruct)));
    if (!matrix)
        return nullptr;
    std::memset(matrix->header.matrixType, 0, 4);
    matrix->header.matrixDataType = -1;
    matrix->header.rowCount = 0;
    matrix->header.columnCount = 0;
    matrix->data = nullptr;
    matrix->next = nullptr;
    return matrix;
}

void SDIFmem_FreeMatrix(SDIFmem_Matrix matrix)
{
    if (!matrix)
        return;
    // The data is released with the size its current header gives.
    Release(matrix->data, SDIF_GetMatrixDataSize(&matrix->header));
    Release(matrix, sizeof(SDIFmemMatrixStruct));
}

void SDIFmem_FreeFrame(SDIFmem_Frame frame)
{
    if (!frame)
        return;
    SDIFmem_Matrix matrix = frame->matrices;
    while (matrix) {
        SDIFmem_Matrix next = matrix->next;
        SDIFmem_FreeMatrix(matrix);
        matrix = next;
    }
    Release(frame, sizeof(SDIFmemFrameStruct));
}

// Releases only the list nodes, not the buffers they point to.
void SDIFmem_FreeMatrixInfo(SDIFmemMatrixInfo* list)
{
    while (list) {
        SDIFmemMatrixInfo* next = list->next;
        Release(list, sizeof(SDIFmemMatrixInfo));
        list = next;
    }
}

// Walks the frame's matrix list and the info list in step, creating any missing node; nodes left
// over from a larger earlier frame stay untouched.
SDIFresult SDIFmem_ReadFrameIntoExistingMemFrame(const SDIF_FrameHeader* header, FILE* file,
                                                  int64_t fileSize, SDIFmem_Frame* frame,
                                                  SDIFmemMatrixInfo** info)
{
    if (!*frame) {
        auto* created = static_cast<SDIFmem_Frame>(Allocate(sizeof(SDIFmemFrameStruct)));
        if (!created)
            return ESDIF_OUT_OF_MEMORY;
        created->matrices = nullptr;
        created->prev = nullptr;
        created->next = nullptr;
        *frame = created;
    }
    SDIFmem_Frame f = *frame;
    // The matrices follow the frame header in the stream, so the header must have been read just
    // before this call.
    f->header = *header;

    SDIFmem_Matrix* matrixLink = &f->matrices;
    SDIFmemMatrixInfo** infoLink = info;
    for (sdif_int32 m = 0; m < header->matrixCount; ++m) {
        if (!*matrixLink) {
            SDIFmem_Matrix matrix = SDIFmem_CreateEmptyMatrix();
            if (!matrix)
                return ESDIF_OUT_OF_MEMORY;
            *matrixLink = matrix;
        }
        if (!*infoLink) {
            auto* node = static_cast<SDIFmemMatrixInfo*>(Allocate(sizeof(SDIFmemMatrixInfo)));
            if (!node)
                return ESDIF_OUT_OF_MEMORY;
            node->buffer = nullptr;
            node->size = 0;
            node->next = nullptr;
            *infoLink = node;
        }
        SDIFmem_Matrix matrix = *matrixLink;
        SDIFmemMatrixInfo* node = *infoLink;

        const SDIFresult r = SDIF_ReadMatrixHeader(&matrix->header, file);
        if (r != ESDIF_SUCCESS)
            return r;
        const int64_t need = SDIF_GetMatrixDataSize(&matrix->header);
        if (need < 0)
            return ESDIF_BAD_MATRIX_HEADER;
        if (!matrix->data || node->size < need) {
            // A matrix's data and its info node's buffer are expected to be the same block.
            if (matrix->data != node->buffer)
                return ESDIF_OUT_OF_MEMORY;
            // No buffer larger than what the stream can still deliver: a
            // damaged count must not exhaust memory.
            const long position = std::ftell(file);
            // For example, fileSize 1000 at position 900 with need 200 fails before anything is
            // allocated.
            if (position < 0 || need > fileSize - position)
                return ESDIF_READ_FAILED;
            // The old buffer is released before the new one is allocated, so only one is held.
            Release(node->buffer, node->size);
            matrix->data = node->buffer = nullptr;
            node->size = 0;
            // With need 0 the data stays null, and SDIF_ReadMatrixData reads no bytes for it.
            if (need > 0) {
                node->buffer = Allocate(need);
                if (!node->buffer)
                    return ESDIF_OUT_OF_MEMORY;
                node->size = need;
                matrix->data = node->buffer;
            }
        }
        const SDIFresult d = SDIF_ReadMatrixData(matrix->data, file, &matrix->header);
        if (d != ESDIF_SUCCESS)
            return d;
        // Advances both links so the next matrix reuses the next nodes.
        matrixLink = &matrix->next;
        infoLink = &node->next;
    }
    return ESDIF_SUCCESS;
}
