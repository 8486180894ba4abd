#pragma once

#include <cstdint>
#include <cstdio>

// The SDIF byte layer: file, frame and matrix headers, padded matrix data and
// in-memory frames that are read again and again into the same buffers. Plain
// C style: every operation that can fail returns an SDIFresult (0 = success)
// and SDIF_GetErrorString gives its message. All numbers in an SDIF file are
// big-endian; the layer converts them to and from host order. It knows nothing
// about partials. Main thread (no shared state besides the allocators).

typedef int32_t sdif_int32;
typedef float sdif_float32;
typedef double sdif_float64;

typedef enum {
    ESDIF_SUCCESS = 0,
    ESDIF_SEE_ERRNO = 1,
    ESDIF_BAD_SDIF_HEADER = 2,
    ESDIF_BAD_FRAME_HEADER = 3,
    ESDIF_SKIP_FAILED = 4,
    ESDIF_BAD_MATRIX_DATA_TYPE = 5,
    ESDIF_BAD_SIZEOF = 6,
    ESDIF_END_OF_DATA = 7,
    ESDIF_BAD_MATRIX_HEADER = 8,
    ESDIF_OBSOLETE_FILE_VERSION = 9,
    ESDIF_OBSOLETE_TYPES_VERSION = 10,
    ESDIF_WRITE_FAILED = 11,
    ESDIF_READ_FAILED = 12,
    ESDIF_OUT_OF_MEMORY = 13,
    ESDIF_DUPLICATE_MATRIX_TYPE_IN_FRAME = 14,
} SDIFresult;

// Number of result codes; codes are [0, kSDIFResultCount).
constexpr int kSDIFResultCount = 15;

// Matrix data types; the low byte is the size of one element in bytes.
enum : sdif_int32 {
    SDIF_FLOAT32 = 0x0004,
    SDIF_FLOAT64 = 0x0008,
    SDIF_UTF8 = 0x0301,
};

constexpr sdif_int32 kSDIFGlobalHeaderSize = 16;
constexpr sdif_int32 kSDIFFrameHeaderSize = 24;
constexpr sdif_int32 kSDIFMatrixHeaderSize = 16;

struct SDIF_GlobalHeader {
    char SDIF[4];                        // "SDIF"
    sdif_int32 size;                     // bytes of header after this field, a multiple of 8
    sdif_int32 SDIFversion;              // SDIF format version the file follows
    sdif_int32 SDIFStandardTypesVersion; // version of the standard types
};

struct SDIF_FrameHeader {
    char frameType[4];
    sdif_int32 size;        // bytes after this field: 16 + the matrices with headers and padding
    sdif_float64 time;      // seconds
    sdif_int32 streamID;
    sdif_int32 matrixCount;
};

struct SDIF_MatrixHeader {
    char matrixType[4];
    sdif_int32 matrixDataType;  // low byte: element size in bytes
    sdif_int32 rowCount;        // >= 0 once read from a file
    sdif_int32 columnCount;     // >= 0 once read from a file
};

// --- Stream layer ---

SDIFresult SDIF_Init();
// Never null; code 1 gives strerror(errno), an unknown code a fixed text.
const char* SDIF_GetErrorString(int code);

SDIFresult SDIF_OpenWrite(const char* path, FILE** out);
SDIFresult SDIF_BeginWrite(FILE* file);
SDIFresult SDIF_CloseWrite(FILE* file);
void SDIF_FillGlobalHeader(SDIF_GlobalHeader* header);
SDIFresult SDIF_WriteGlobalHeader(const SDIF_GlobalHeader* header, FILE* file);

SDIFresult SDIF_OpenRead(const char* path, FILE** out);
SDIFresult SDIF_BeginRead(FILE* file);
SDIFresult SDIF_CloseRead(FILE* file);

// 7 when the stream is at its end before the header, 12 on a partial header.
SDIFresult SDIF_ReadFrameHeader(SDIF_FrameHeader* header, FILE* file);
SDIFresult SDIF_WriteFrameHeader(const SDIF_FrameHeader* header, FILE* file);
// 12 on a short read; 8 when the row or column count is negative.
SDIFresult SDIF_ReadMatrixHeader(SDIF_MatrixHeader* header, FILE* file);
SDIFresult SDIF_WriteMatrixHeader(const SDIF_MatrixHeader* header, FILE* file);

// Bytes of rows x columns elements rounded up to a multiple of 8; -1 when a
// count is negative or the size does not fit in 63 bits.
int64_t SDIF_GetMatrixDataSize(const SDIF_MatrixHeader* header);
// Zero bytes (0 to 7) that follow the rows x columns elements.
int SDIF_PaddingRequired(const SDIF_MatrixHeader* header);

// Reads rows x columns elements into buffer (which holds at least
// SDIF_GetMatrixDataSize bytes), converting elements of 2, 4 or 8 bytes to
// host order, then drops the padding.
SDIFresult SDIF_ReadMatrixData(void* buffer, FILE* file, const SDIF_MatrixHeader* header);
// Writes rows x columns host-order elements in file order, then the padding.
SDIFresult SDIF_WriteMatrixData(FILE* file, const SDIF_MatrixHeader* header, const void* data);
SDIFresult SDIF_WriteMatrixPadding(FILE* file, int bytes);

bool SDIF_Char4Eq(const char* a, const char* b);
void SDIF_Copy4Bytes(char* dst, const char* src);

SDIFresult SDIF_Write1(const void* data, size_t n, FILE* file);
SDIFresult SDIF_Read1(void* buffer, size_t n, FILE* file);
SDIFresult SDIF_Read4(void* buffer, size_t n, FILE* file);  // n big-endian 4-byte numbers

// Moves n >= 0 bytes forward. As on a regular file, a target beyond the end
// of a stream that can seek is not an error: the next read meets the end.
SDIFresult SkipBytes(FILE* file, int64_t n);

// --- In-memory layer ---

typedef void* (*SDIFmem_Allocator)(int64_t bytes);
typedef void (*SDIFmem_Deallocator)(void* memory, int64_t bytes);

struct SDIFmemMatrixStruct {
    SDIF_MatrixHeader header;
    void* data;  // element bytes in host order, null when none
    SDIFmemMatrixStruct* next;
};
typedef SDIFmemMatrixStruct* SDIFmem_Matrix;

struct SDIFmemFrameStruct {
    SDIF_FrameHeader header;
    SDIFmem_Matrix matrices;  // first of a singly linked list
    SDIFmemFrameStruct* prev;
    SDIFmemFrameStruct* next;
};
typedef SDIFmemFrameStruct* SDIFmem_Frame;

// One per matrix position of a reused frame: the buffer allocated for that
// position and its size in bytes.
struct SDIFmemMatrixInfo {
    void* buffer;
    int64_t size;
    SDIFmemMatrixInfo* next;
};

SDIFresult SDIFmem_Init(SDIFmem_Allocator allocate, SDIFmem_Deallocator release);
SDIFmem_Matrix SDIFmem_CreateEmptyMatrix();
void SDIFmem_FreeMatrix(SDIFmem_Matrix matrix);
void SDIFmem_FreeFrame(SDIFmem_Frame frame);
void SDIFmem_FreeMatrixInfo(SDIFmemMatrixInfo* list);

// Reads the matrices of the frame whose header was just read, reusing the
// frame, matrices and buffers of earlier calls (created on first use and
// handed back through the in/out arguments). fileSize is the size of the
// whole stream in bytes: no matrix buffer larger than the bytes left in it is
// allocated (12 instead). The frame may keep more matrices in its list than
// header->matrixCount; walk only the first matrixCount.
SDIFresult SDIFmem_ReadFrameIntoExistingMemFrame(const SDIF_FrameHeader* header, FILE* file,
                                                  int64_t fileSize, SDIFmem_Frame* frame,
                                                  SDIFmemMatrixInfo** info);
