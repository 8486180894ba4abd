/*
 * Tests for Ko_Par: interpolating every value or a fast subset at a time, the smallest spacing
 * between points, cached start, end and frequency bounds, selection times, copying rows between
 * widths, and writing and reading binary records. A record, as the sizes checked here show, is a
 * 32-byte header followed by count × width four-byte floats. Reading a corrupt, short or oversized
 * record returns -1 and logs the reason.
 */
#include "KoModelFixtures.h"
#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Three points of width 4 from 1.0 to 2.0 s. Frequency, value 2 and value 3 all rise, except value
// 2, which falls at the end.
std::unique_ptr<Ko_Par> ThreePoints()
{
    return MakePartial({{1.0f, 100, 0.2f, 0.5f}, {1.5f, 200, 0.4f, 1.5f}, {2.0f, 300, 0.0f, 2.5f}});
}

// Outside [startTime, endTime] the call returns false and writes nothing. Inside, each value is
// linear between the neighbouring points. At 1.25, halfway from point 0 to point 1: 100 → 200
// gives 150, 0.2 → 0.4 gives 0.3, and 0.5 → 1.5 gives 1.0.
TEST(KoPar, InterpolatesAllValuesInsideTheSpanOnly)
{
    auto partial = ThreePoints();
    float out[4] = {-1, -1, -1, -1};

    EXPECT_FALSE(partial->InterpAllValues(0.999f, out));
    EXPECT_FALSE(partial->InterpAllValues(2.001f, out));
    EXPECT_EQ(out[0], -1);

    ASSERT_TRUE(partial->InterpAllValues(1.0f, out));
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1.0f, 100, 0.2f, 0.5f}));

    ASSERT_TRUE(partial->InterpAllValues(1.25f, out));
    EXPECT_FLOAT_EQ(out[0], 1.25f);
    EXPECT_FLOAT_EQ(out[1], 150);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    ASSERT_TRUE(partial->InterpAllValues(2.0f, out));
    EXPECT_EQ(out[1], 300);
}

// Between points, only values 1, 2 and 4 are written, and values 0 and 3 keep their -1. Landing
// exactly on a point copies its whole row.
TEST(KoPar, FastInterpolationWritesOnlyFrequencyAmplitudeAndNoise)
{
    auto partial = MakePartial({{0.0f, 100, 0.2f, 0.5f, 0.0f}, {1.0f, 200, 0.4f, 1.5f, 1.0f}});
    float out[5] = {-1, -1, -1, -1, -1};
    ASSERT_TRUE(partial->FastInterpAllValues(0.5f, out, false));
    EXPECT_EQ(out[0], -1);
    EXPECT_FLOAT_EQ(out[1], 150);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    EXPECT_EQ(out[3], -1);
    EXPECT_FLOAT_EQ(out[4], 0.5f);

    ASSERT_TRUE(partial->FastInterpAllValues(1.0f, out, false));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[3], 1.5f);
}

// When only selected points may be used, the point at or after t must be selected. At 0.5 the next
// point is 1, which is selected; at 1.5 it is 2, which is not; at 1.0 and 2.0 the point itself
// decides.
TEST(KoPar, FastInterpolationOfSelectedPointsNeedsTheNextPointSelected)
{
    auto partial = MakeRamp(5, 0, 1);
    partial->selection.AddRange(1, 2);  // only point 1
    float out[3];
    EXPECT_TRUE(partial->FastInterpAllValues(0.5f, out, true));   // next point 1 selected
    EXPECT_FALSE(partial->FastInterpAllValues(1.5f, out, true));  // previous selected, next not
    EXPECT_TRUE(partial->FastInterpAllValues(1.0f, out, true));   // exactly on point 1
    EXPECT_FALSE(partial->FastInterpAllValues(2.0f, out, true));
    EXPECT_TRUE(partial->FastInterpAllValues(1.5f, out, false));
}

// The gaps are 0.01, 0 and 0.005. With true the smallest nonzero gap, 0.005, is returned; with
// false the result is 0.01. A lone point yields 0.
TEST(KoPar, MinTimeSpanSkipsZeroSpacings)
{
    auto partial = MakePartial({{0.0f, 1, 1}, {0.01f, 1, 1}, {0.01f, 1, 1}, {0.015f, 1, 1}});
    EXPECT_FLOAT_EQ(partial->UpdateMinTimeSpan(true), 0.015f - 0.01f);
    EXPECT_FLOAT_EQ(partial->UpdateMinTimeSpan(false), 0.01f);
    EXPECT_EQ(MakePartial({{0.5f, 1, 1}})->UpdateMinTimeSpan(true), 0);
}

// Without points UpdateStats leaves the cached values alone. Filled, the bounds come from all
// points, whatever their frequency order.
TEST(KoPar, StatisticsOfEmptyAndFilledPartials)
{
    Ko_Par empty(3, 0);
    empty.minFreq = 7;
    empty.UpdateStats();
    EXPECT_EQ(empty.startTime, 0);
    EXPECT_EQ(empty.minFreq, 7);  // nothing to recompute from

    auto partial = MakePartial({{1, 300, 1}, {2, 100, 1}, {3, 200, 1}});
    EXPECT_EQ(partial->startTime, 1);
    EXPECT_EQ(partial->endTime, 3);
    EXPECT_EQ(partial->minFreq, 100);
    EXPECT_EQ(partial->maxFreq, 300);
}

// Without a selection the outputs are untouched. With ranges [2, 4) and [6, 9) the times are point
// 2's and point 8's, the last point before the exclusive end 9.
TEST(KoPar, SelectionTimesComeFromTheFirstAndLastSelectedPoints)
{
    auto partial = MakeRamp(10, 0, 1);
    float tmin = -1, tmax = -1;
    partial->GetSelectionMinMaxTime(&tmin, &tmax);
    EXPECT_EQ(tmin, -1);
    partial->selection.AddRange(2, 4);
    partial->selection.AddRange(6, 9);
    partial->GetSelectionMinMaxTime(&tmin, &tmax);
    EXPECT_EQ(tmin, 2);
    EXPECT_EQ(tmax, 8);
}

struct CopyCase {
    int sourceWidth;
    int destinationWidth;
};

class KoParCopy : public testing::TestWithParam<CopyCase> {};

// Rows [1, 3) are copied. Time and frequency always come across. From value 3 on, a value is
// copied where the source has it and is 0 where only the destination has it. The scratch is filled
// with 99 so that none of it can pass for a copied value. For {3, 5}, values 3 and 4 become 0; for
// {4, 5}, value 3 is 1.0 and value 4 is 0.
TEST_P(KoParCopy, ConvertsBetweenWidths)
{
    const CopyCase c = GetParam();
    Ko_Par source(c.sourceWidth, 0);
    for (int i = 0; i < 4; ++i) {
        std::vector<float> point{float(i), 100.0f + float(i), 0.5f, 1.0f, 2.0f};
        source.AppendElem(point.data(), c.sourceWidth);
    }
    Ko_Par destination(c.destinationWidth, 0);
    std::vector<float> scratch(5, 99.0f);
    CopyPartialData(&destination, &source, 1, 3, c.destinationWidth, c.sourceWidth, scratch.data());
    ASSERT_EQ(destination.PointCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const float* point = destination.Row(i);
        EXPECT_EQ(point[0], float(i + 1));
        EXPECT_EQ(point[1], 101.0f + float(i));
        for (int j = 3; j < c.destinationWidth; ++j)
            EXPECT_EQ(point[j], j < c.sourceWidth ? (j == 3 ? 1.0f : 2.0f) : 0.0f) << "value " << j;
    }
}

// Narrowing, widening and equal widths, each with width 3, 4 or 5 on either side.
INSTANTIATE_TEST_SUITE_P(Table, KoParCopy,
                         testing::Values(CopyCase{4, 3}, CopyCase{3, 5}, CopyCase{4, 4}, CopyCase{5, 4},
                                         CopyCase{4, 5}));

// One file in a temporary directory. TearDown closes it if a test leaves it open.
class KoParFlatten : public testing::Test {
protected:
    KoTempDir dir;
    FILE* Open(const char* mode = "w+b") { return file = std::fopen(dir.File("records").c_str(), mode); }
    void TearDown() override
    {
        if (file)
            std::fclose(file);
    }
    FILE* file = nullptr;
};

TEST_F(KoParFlatten, RecordsRoundTripWithTheirIndexAndCachedValues)
{
    ASSERT_TRUE(Open());
    auto first = ThreePoints();
    first->minFreq = 42;  // cached values travel as they are, not recomputed
    Ko_Par empty(5, 0);
    ASSERT_TRUE(first->Flatten(7, file));
    ASSERT_TRUE(empty.Flatten(3, file));
    // 32 header bytes, then 3 points × 4 values × 4 bytes = 48, then the empty record's 32-byte
    // header: 112.
    EXPECT_EQ(std::ftell(file), long(32 + 3 * 4 * 4 + 32));

    std::rewind(file);
    // readBack starts at width 3 with a selection. The record supplies width 4, its stored index
    // 7, and the cached minFreq as written.
    Ko_Par readBack(3, 0);
    readBack.selection.AddRange(0, 1);
    EXPECT_EQ(readBack.UnFlatten(file), 7);
    EXPECT_EQ(PointsOf(readBack), PointsOf(*first));
    EXPECT_EQ(readBack.dataTypeCount, 4);
    EXPECT_EQ(readBack.minFreq, 42);
    EXPECT_EQ(readBack.endTime, 2.0f);
    EXPECT_TRUE(readBack.HasSelection());  // the record holds no selection

    EXPECT_EQ(readBack.UnFlatten(file), 3);
    EXPECT_EQ(readBack.PointCount(), 0);
    EXPECT_EQ(readBack.dataTypeCount, 5);
}

// Each header is eight int32s with the magic first and the point count and width last. Every
// rejection keeps the partial's old points. "count beyond the file" claims far more than 24 bytes.
// "short data" claims 3 × 3 × 4 = 36 bytes but holds 24.
TEST_F(KoParFlatten, CorruptRecordsAreRejected)
{
    struct Case {
        const char* name;
        uint32_t magic;
        int32_t count;
        int32_t width;
        size_t dataBytes;
        const char* log;
        bool partialUnchanged;
    } cases[] = {
        {"wrong magic", 0x12345678, 2, 3, 24, "PARTIAL DATA IS CORRUPT", true},
        {"count beyond the file", kFlattenedPartialMagic, 0x7fffffff, 5, 24, "PARTIAL DATA IS CORRUPT", true},
        {"negative count", kFlattenedPartialMagic, -4, 3, 24, "PARTIAL DATA IS CORRUPT", true},
        {"zero width", kFlattenedPartialMagic, 2, 0, 24, "PARTIAL DATA IS CORRUPT", true},
        {"short data", kFlattenedPartialMagic, 3, 3, 24, "PARTIAL DATA IS CORRUPT", true},
        {"short header", kFlattenedPartialMagic, 3, 3, 0, "fread error reading partial header", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open());
        const int32_t header[8] = {int32_t(c.magic), 1, 0, 0, 0, 0, c.count, c.width};
        // With no data bytes, only 20 of the header's 32 bytes are written, so the header read
        // itself fails.
        const size_t headerBytes = c.dataBytes == 0 ? 20 : 32;
        std::fwrite(header, 1, headerBytes, file);
        const std::vector<char> zeros(c.dataBytes, 0);
        if (!zeros.empty())
            std::fwrite(zeros.data(), 1, zeros.size(), file);
        std::rewind(file);

        auto partial = ThreePoints();
        const auto before = PointsOf(*partial);
        KoLogCapture log;
        EXPECT_EQ(partial->UnFlatten(file), -1);
        EXPECT_TRUE(log.Contains(c.log)) << log.Joined();
        if (c.partialUnchanged)
            EXPECT_EQ(PointsOf(*partial), before);
        else
            EXPECT_EQ(partial->PointCount(), 0);
        // Closed and cleared here so the next Open and TearDown see no stale stream.
        std::fclose(file);
        file = nullptr;
    }
}

// Records read in a run look at the file's size once and count down what
// each took: a second record claiming more points than are left is refused
// before anything is read or allocated, as a lone record would be.
TEST_F(KoParFlatten, ARunOfRecordsCountsDownWhatIsLeft)
{
    ASSERT_TRUE(Open());
    auto first = ThreePoints();
    ASSERT_TRUE(first->Flatten(2, file));
    // A second record claims 3 points × 4 values × 4 bytes = 48 bytes but carries only 24.
    const int32_t header[8] = {int32_t(kFlattenedPartialMagic), 5, 0, 0, 0, 0, 3, 4};
    std::fwrite(header, 1, sizeof header, file);
    const std::vector<char> half(24, 0);  // half of the 48 bytes claimed
    std::fwrite(half.data(), 1, half.size(), file);
    std::rewind(file);

    // 32 + 48 + 32 + 24 = 136 bytes. The first record takes its 80, leaving 56, of which the
    // second record needs 80.
    int64_t bytesLeft = KoFlattenedBytesLeft(file);
    EXPECT_EQ(bytesLeft, int64_t(32 + 48 + 32 + 24));
    Ko_Par readBack(3, 0);
    EXPECT_EQ(readBack.UnFlatten(file, bytesLeft), 2);
    EXPECT_EQ(PointsOf(readBack), PointsOf(*first));
    EXPECT_EQ(bytesLeft, int64_t(32 + 24));
    KoLogCapture log;
    EXPECT_EQ(readBack.UnFlatten(file, bytesLeft), -1);
    EXPECT_TRUE(log.Contains("PARTIAL DATA IS CORRUPT")) << log.Joined();
    EXPECT_EQ(PointsOf(readBack), PointsOf(*first)) << "refused before reading";
}

// 44 bytes: a header claiming 36 bytes of data, followed by only 12. The partial is emptied, and
// it keeps the header's width 3 rather than its own 4.
TEST_F(KoParFlatten, AShortReadFromAStreamLeavesThePartialEmpty)
{
    // A stream of unknown size: the shortfall shows only when reading.
    int32_t record[8 + 3] = {int32_t(kFlattenedPartialMagic), 1, 0, 0, 0, 0, 3, 3, 0, 0, 0};
    file = fmemopen(record, sizeof record, "rb");
    ASSERT_TRUE(file);
    auto partial = ThreePoints();
    KoLogCapture log;
    EXPECT_EQ(partial->UnFlatten(file), -1);
    EXPECT_TRUE(log.Contains("fread error reading partial data")) << log.Joined();
    EXPECT_EQ(partial->PointCount(), 0);
    EXPECT_EQ(partial->dataTypeCount, 3);
}

// Reopened read-only, so the first fwrite, for the header, fails and Flatten returns false.
TEST_F(KoParFlatten, WriteFailureIsLogged)
{
    ASSERT_TRUE(Open());
    std::fclose(file);
    ASSERT_TRUE(Open("rb"));  // a stream that refuses writes
    KoLogCapture log;
    EXPECT_FALSE(ThreePoints()->Flatten(0, file));
    EXPECT_TRUE(log.Contains("fwrite error writing partial header")) << log.Joined();
}

}
