/*
 * Checks the SDIF layer against byte images built with KoBytes and opened as a FILE through
 * KoOpenMemory: result-code messages, file header validation, matrix size and padding arithmetic,
 * a write-then-read round trip, reuse of one in-memory frame across several reads, and the size of
 * allocations made for hostile matrix headers. The SetUp fixture initializes SDIF and routes every
 * SDIFmem allocation through TestAllocate and TestRelease before each test. ReadFrame pairs a
 * frame header read with the fill of a reused SDIFmem_Frame, which is how the memory tests drive
 * the reader.
 */
#include "KoAllocationCounter.h"
#include "KoFormatsTestUtil.h"

#include "formats/sdif.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Allocation hook handed to SDIFmem_Init; it uses new[], so TestRelease must use delete[] to match
// it.
void* TestAllocate(int64_t bytes)
{
    return new char[size_t(bytes)];
}

void TestRelease(void* p, int64_t)
{
    delete[] static_cast<char*>(p);
}

class SDIFLayer : public ::testing::Test {
protected:
    // Runs before each test, so every case starts with SDIF initialized and SDIFmem using the
    // hooks above.
    void SetUp() override
    {
        SDIF_Init();
        SDIFmem_Init(TestAllocate, TestRelease);
    }
};

TEST_F(SDIFLayer, EveryResultCodeHasItsMessage)
{
    for (int code = 0; code < kSDIFResultCount; ++code) {
        const char* message = SDIF_GetErrorString(code);
        ASSERT_NE(message, nullptr) << code;
        // ESDIF_BAD_SIZEOF is the one code whose message may be empty; every other code in range
        // must have text.
        if (code != ESDIF_BAD_SIZEOF) {
            EXPECT_STRNE(message, "") << code;
        }
    }
    EXPECT_STREQ(SDIF_GetErrorString(0), "Everything's cool");
    EXPECT_STREQ(SDIF_GetErrorString(9), "Obsolete SDIF file from an old version of SDIF");
    EXPECT_STREQ(SDIF_GetErrorString(12), "I/O error: couldn't read");
    EXPECT_STREQ(SDIF_GetErrorString(14), "Frame has two matrices with the same MatrixType");
    // errno is set first because the ESDIF_SEE_ERRNO message is expected to be strerror of the
    // current errno.
    errno = ENOENT;
    EXPECT_STREQ(SDIF_GetErrorString(ESDIF_SEE_ERRNO), std::strerror(ENOENT));
    // Codes just outside the range, -1 and kSDIFResultCount, must still yield a non-null string.
    EXPECT_NE(SDIF_GetErrorString(-1), nullptr);
    EXPECT_NE(SDIF_GetErrorString(kSDIFResultCount), nullptr);
}

struct HeaderCase {
    const char* name;
    KoBytes bytes;
    SDIFresult expected;
};

TEST_F(SDIFLayer, BeginReadChecksTheFileHeader)
{
    // A header whose size field is 16 instead of 8, followed by a frame type that the end of this
    // test uses to see where reading resumes.
    KoBytes longer = KoSDIFHeader(16);
    longer.Raw("1TRC");
    // Sizes 12 and 0 are rejected as bad headers, old file or types versions get their own
    // obsolete codes, and empty or truncated input gives ESDIF_READ_FAILED rather than a header
    // error.
    const HeaderCase cases[] = {
        {"plain", KoSDIFHeader(), ESDIF_SUCCESS},
        {"size 16 skips 8 bytes", longer, ESDIF_SUCCESS},
        {"size 12", KoBytes().Raw("SDIF").Big(int32_t(12)).Big(int32_t(3)).Big(int32_t(1)).Zeros(4), ESDIF_BAD_SDIF_HEADER},
        {"size 0", KoBytes().Raw("SDIF").Big(int32_t(0)).Big(int32_t(3)).Big(int32_t(1)), ESDIF_BAD_SDIF_HEADER},
        {"version 2", KoSDIFHeader(8, 2), ESDIF_OBSOLETE_FILE_VERSION},
        {"types version 0", KoSDIFHeader(8, 3, 0), ESDIF_OBSOLETE_TYPES_VERSION},
        {"wrong magic", KoBytes().Raw("SDIX").Big(int32_t(8)).Big(int32_t(3)).Big(int32_t(1)), ESDIF_BAD_SDIF_HEADER},
        {"empty", KoBytes(), ESDIF_READ_FAILED},
        {"cut in the versions", KoBytes().Raw("SDIF").Big(int32_t(8)).Zeros(2), ESDIF_READ_FAILED},
    };
    for (const auto& c : cases) {
        auto file = KoOpenMemory(c.bytes.Data());
        ASSERT_TRUE(file);
        EXPECT_EQ(SDIF_BeginRead(file.get()), c.expected) << c.name;
    }
    // The 8 extra header bytes were skipped: the next thing read is the frame type.
    auto file = KoOpenMemory(longer.Data());
    ASSERT_EQ(SDIF_BeginRead(file.get()), ESDIF_SUCCESS);
    char type[4];
    ASSERT_EQ(SDIF_Read1(type, 4, file.get()), ESDIF_SUCCESS);
    EXPECT_TRUE(SDIF_Char4Eq(type, "1TRC"));
}

TEST_F(SDIFLayer, MatrixDataIsPaddedToEightBytes)
{
    // size is the padded byte count, or -1 for negative or overflowing dimensions; padding is what
    // rounds the raw bytes up to a multiple of 8.
    struct Case {
        int32_t type, rows, columns;
        int64_t size;
        int padding;
    } const cases[] = {
        {SDIF_FLOAT32, 3, 5, 64, 4},  {SDIF_FLOAT64, 3, 5, 120, 0}, {SDIF_UTF8, 13, 1, 16, 3},
        {SDIF_FLOAT32, 0, 6, 0, 0},   {SDIF_FLOAT32, -1, 6, -1, 0}, {SDIF_FLOAT32, 0x7fffffff, 6, 51539607528, 0},
        {SDIF_FLOAT64, 0x7fffffff, 0x7fffffff, -1, 0},
    };
    for (const auto& c : cases) {
        SDIF_MatrixHeader header{{'1', 'T', 'R', 'C'}, c.type, c.rows, c.columns};
        EXPECT_EQ(SDIF_GetMatrixDataSize(&header), c.size) << c.rows << "x" << c.columns;
        EXPECT_EQ(SDIF_PaddingRequired(&header), c.padding) << c.rows << "x" << c.columns;
    }
}

TEST_F(SDIFLayer, FramesAndMatricesRoundTripInBigEndian)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(SDIF_BeginWrite(file), ESDIF_SUCCESS);
    // Frame size 96 counts the 24-byte frame header less its 8 bytes of type and size, the 16-byte
    // matrix header and the 64 padded data bytes.
    SDIF_FrameHeader frame{{'1', 'T', 'R', 'C'}, 16 + 16 + 64, 1.25, 7, 1};
    SDIF_MatrixHeader matrix{{'1', 'T', 'R', 'C'}, SDIF_FLOAT32, 3, 5};
    float data[15];
    for (int i = 0; i < 15; ++i)
        data[i] = 0.5f * float(i) - 2.0f;
    ASSERT_EQ(SDIF_WriteFrameHeader(&frame, file), ESDIF_SUCCESS);
    ASSERT_EQ(SDIF_WriteMatrixHeader(&matrix, file), ESDIF_SUCCESS);
    ASSERT_EQ(SDIF_WriteMatrixData(file, &matrix, data), ESDIF_SUCCESS);
    // 16 file header + 24 frame header + 16 matrix header + 64 bytes for the 60 data bytes padded
    // to 8.
    EXPECT_EQ(std::ftell(file), 16 + 24 + 16 + 64);

    std::rewind(file);
    unsigned char head[8];
    ASSERT_EQ(std::fread(head, 1, 8, file), 8u);
    EXPECT_EQ(std::memcmp(head, "SDIF\0\0\0\x08", 8), 0);  // big-endian size 8
    std::rewind(file);
    ASSERT_EQ(SDIF_BeginRead(file), ESDIF_SUCCESS);
    SDIF_FrameHeader readFrame;
    ASSERT_EQ(SDIF_ReadFrameHeader(&readFrame, file), ESDIF_SUCCESS);
    EXPECT_TRUE(SDIF_Char4Eq(readFrame.frameType, "1TRC"));
    EXPECT_EQ(readFrame.size, frame.size);
    EXPECT_EQ(readFrame.time, 1.25);
    EXPECT_EQ(readFrame.streamID, 7);
    EXPECT_EQ(readFrame.matrixCount, 1);
    SDIF_MatrixHeader readMatrix;
    ASSERT_EQ(SDIF_ReadMatrixHeader(&readMatrix, file), ESDIF_SUCCESS);
    EXPECT_EQ(readMatrix.rowCount, 3);
    EXPECT_EQ(readMatrix.columnCount, 5);
    // Sized to the padded 64 bytes rather than the 60 of 15 floats; only those 60 are compared.
    float readData[16];
    ASSERT_EQ(SDIF_ReadMatrixData(readData, file, &readMatrix), ESDIF_SUCCESS);
    EXPECT_EQ(std::memcmp(readData, data, sizeof data), 0);
    // Exactly at the end: end of data, not a read error.
    EXPECT_EQ(SDIF_ReadFrameHeader(&readFrame, file), ESDIF_END_OF_DATA);
    std::fclose(file);

    // A frame header cut short is a read error.
    KoBytes cut = KoSDIFHeader();
    cut.Raw("1TRC").Big(int32_t(16));
    auto memory = KoOpenMemory(cut.Data());
    ASSERT_EQ(SDIF_BeginRead(memory.get()), ESDIF_SUCCESS);
    EXPECT_EQ(SDIF_ReadFrameHeader(&readFrame, memory.get()), ESDIF_READ_FAILED);
}

// Reads the frame at the stream's position into the reused frame.
SDIFresult ReadFrame(FILE* file, int64_t size, SDIFmem_Frame* frame, SDIFmemMatrixInfo** info)
{
    SDIF_FrameHeader header;
    const SDIFresult r = SDIF_ReadFrameHeader(&header, file);
    if (r != ESDIF_SUCCESS)
        return r;
    return SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, size, frame, info);
}

KoTestMatrix FloatMatrix(const char* type, int32_t rows, int32_t columns)
{
    return {type, SDIF_FLOAT32, rows, columns, std::vector<double>(size_t(rows * columns), 1.5), {}};
}

// Frame 1 has three matrices, frame 2 two and frame 3 one, all read into the same frame and info.
TEST_F(SDIFLayer, ReusedFrameKeepsItsMatricesAndGrowsItsBuffers)
{
    KoBytes bytes = KoSDIFHeader();
    KoAppendSDIFFrame(bytes, "1TRC", 0, 1, {FloatMatrix("1TRC", 2, 4), FloatMatrix("XTRA", 1, 2), FloatMatrix("MORE", 3, 2)});
    KoAppendSDIFFrame(bytes, "1TRC", 0.1, 1, {FloatMatrix("1TRC", 1, 4), FloatMatrix("XTRA", 1, 2)});
    KoAppendSDIFFrame(bytes, "1TRC", 0.2, 1, {FloatMatrix("1TRC", 10, 4)});
    auto file = KoOpenMemory(bytes.Data());
    ASSERT_EQ(SDIF_BeginRead(file.get()), ESDIF_SUCCESS);
    SDIFmem_Frame frame = nullptr;
    SDIFmemMatrixInfo* info = nullptr;

    ASSERT_EQ(ReadFrame(file.get(), int64_t(bytes.Size()), &frame, &info), ESDIF_SUCCESS);
    // Saved so the next read can be shown to leave the third matrix node and its data in place.
    void* third = frame->matrices->next->next->data;
    ASSERT_EQ(ReadFrame(file.get(), int64_t(bytes.Size()), &frame, &info), ESDIF_SUCCESS);
    EXPECT_EQ(frame->header.matrixCount, 2);
    ASSERT_NE(frame->matrices->next->next, nullptr);  // kept, unread
    EXPECT_EQ(frame->matrices->next->next->data, third);
    EXPECT_TRUE(SDIF_Char4Eq(frame->matrices->next->next->header.matrixType, "MORE"));
    // 32 is the 2x4 floats of frame 1; the smaller matrices of frame 2 don't shrink the buffer.
    EXPECT_EQ(info->size, 32);

    ASSERT_EQ(ReadFrame(file.get(), int64_t(bytes.Size()), &frame, &info), ESDIF_SUCCESS);
    EXPECT_EQ(info->size, 160);  // grown for 10 x 4 floats
    EXPECT_EQ(frame->matrices->data, info->buffer);
    EXPECT_EQ(static_cast<float*>(frame->matrices->data)[39], 1.5f);
    SDIFmem_FreeFrame(frame);
    SDIFmem_FreeMatrixInfo(info);
}

TEST_F(SDIFLayer, NoBufferLargerThanTheFileIsAllocated)
{
    // Every case declares far more data than the 64 bytes that follow, so no buffer as large as
    // the declared matrix should be allocated.
    struct Case {
        const char* name;
        int32_t rows, columns, type;
        SDIFresult expected;
    } const cases[] = {
        {"2^31 - 1 rows", 0x7fffffff, 6, SDIF_FLOAT32, ESDIF_READ_FAILED},
        {"rows x columns beyond 64 bits", 0x7fffffff, 0x7fffffff, 0x00ff, ESDIF_BAD_MATRIX_HEADER},
        {"negative rows", -1, 6, SDIF_FLOAT32, ESDIF_BAD_MATRIX_HEADER},
        {"negative columns", 4, int32_t(0x80000000), SDIF_FLOAT32, ESDIF_BAD_MATRIX_HEADER},
    };
    for (const auto& c : cases) {
        KoBytes bytes = KoSDIFHeader();
        // Frame header: size 32, time 0, stream 1, one matrix.
        bytes.Raw("1TRC").Big(int32_t(32)).Big(0.0).Big(int32_t(1)).Big(int32_t(1));
        bytes.Raw("1TRC").Big(c.type).Big(c.rows).Big(c.columns).Zeros(64);
        auto file = KoOpenMemory(bytes.Data());
        ASSERT_EQ(SDIF_BeginRead(file.get()), ESDIF_SUCCESS);
        SDIFmem_Frame frame = nullptr;
        SDIFmemMatrixInfo* info = nullptr;
        // Reset just before the read so the largest allocation seen is the reader's own.
        KoResetAllocationStats();
        EXPECT_EQ(ReadFrame(file.get(), int64_t(bytes.Size()), &frame, &info), c.expected) << c.name;
        EXPECT_LT(KoAllocationStatsNow().largest, 4096u) << c.name;
        SDIFmem_FreeFrame(frame);
        SDIFmem_FreeMatrixInfo(info);
    }
}

TEST_F(SDIFLayer, SkippingPastTheEndMeetsTheEndOfData)
{
    KoBytes bytes = KoSDIFHeader();
    // Four bytes after the header, too few for a frame header.
    bytes.Raw("XXXX");
    auto file = KoOpenMemory(bytes.Data());
    ASSERT_EQ(SDIF_BeginRead(file.get()), ESDIF_SUCCESS);
    // Skipping far beyond the end is still reported as success; the end shows up only at the next
    // header read.
    EXPECT_EQ(SkipBytes(file.get(), 1000), ESDIF_SUCCESS);
    SDIF_FrameHeader header;
    EXPECT_EQ(SDIF_ReadFrameHeader(&header, file.get()), ESDIF_END_OF_DATA);
    EXPECT_EQ(SkipBytes(file.get(), -1), ESDIF_SKIP_FAILED);
}

}
