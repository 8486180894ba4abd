/*
 * Exercises MDataArray, a store of rows that each hold a fixed number of floats. The tests read
 * storageCount and data directly to see when insertion grows storage, when removal shrinks or
 * frees it, and when SetStorage resizes it. FindElemIndex and element access are checked as well.
 * Rows fills every input so that each value tells where it came from, which shows whether rows
 * landed in the right place.
 */
#include "model/MDataArray.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Gives n rows of width values counting up from first, so row r, column c holds first + r * width
// + c; Rows(2, 2, 1000) is 1000, 1001, 1002, 1003.
std::vector<float> Rows(int n, int width = 1, float first = 0)
{
    std::vector<float> values(size_t(n * width));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// A width of zero or below is stored as one, and a capacity of zero allocates nothing, so data
// stays null.
TEST(MDataArray, NonPositiveWidthBecomesOne)
{
    for (int width : {0, -3}) {
        MDataArray<float> array(width, 0);
        EXPECT_EQ(array.GetDataTypeCount(), 1);
        EXPECT_EQ(array.data, nullptr);
    }
}

// The initialRows rows must fit in capacityBefore without growing it, as the assert in the test
// requires.
struct GrowthCase {
    int initialRows;  // appended one by one first
    int capacityBefore;
    int added;
    int capacityAfter;
};

class MDataArrayGrowth : public testing::TestWithParam<GrowthCase> {};

TEST_P(MDataArrayGrowth, GrowsToTwiceOrToWhatIsNeeded)
{
    const GrowthCase c = GetParam();
    MDataArray<float> array(2, c.capacityBefore);
    const auto initial = Rows(c.initialRows, 2);
    array.AddElems(initial.data(), 2, c.initialRows, 0);
    ASSERT_EQ(array.storageCount, c.capacityBefore);

    const auto added = Rows(c.added, 2, 1000);
    EXPECT_EQ(array.AddElems(added.data(), 2, c.added, array.ElemCount()), c.initialRows);
    EXPECT_EQ(array.storageCount, c.capacityAfter);
    EXPECT_EQ(array.ElemCount(), c.initialRows + c.added);
    // The first added row starts at 1000 and the last old row still ends at 2 * initialRows - 1,
    // so growing kept the old rows and put the new ones after them.
    EXPECT_EQ(array.Row(c.initialRows)[0], 1000);
    if (c.initialRows > 0) {
        EXPECT_EQ(array.Row(c.initialRows - 1)[1], float(2 * c.initialRows - 1));
    }
}

// Full storage of 8 plus one row doubles to 16. Adding 20 rows needs 28, more than 16, so storage
// grows to exactly 28. Empty storage plus one row gets 1, and 3 rows plus 5 still fit in 8.
INSTANTIATE_TEST_SUITE_P(Table, MDataArrayGrowth,
                         testing::Values(GrowthCase{8, 8, 1, 16}, GrowthCase{8, 8, 20, 28},
                                         GrowthCase{0, 0, 1, 1}, GrowthCase{3, 8, 5, 8}));

// Capacity 16 takes the three rows in place, while capacity 4 must grow to hold seven; either way
// they land between 1 and 5, and position 2 is returned.
TEST(MDataArray, InsertsInTheMiddleInPlaceAndWhenGrowing)
{
    for (int capacity : {16, 4}) {
        MDataArray<float> array(1, capacity);
        const auto outer = std::vector<float>{0, 1, 5, 6};
        const auto inner = std::vector<float>{2, 3, 4};
        array.AddElems(outer.data(), 1, 4, 0);
        EXPECT_EQ(array.AddElems(inner.data(), 1, 3, 2), 2);
        EXPECT_EQ(std::vector<float>(array.data, array.data + 7), Rows(7)) << "capacity " << capacity;
    }
}

// In an empty array, position 99 is clamped to the end, 0. Position -5 is clamped to the front, so
// the row starting at 2 becomes row 0. A width of 3 against the array's 2 returns -1 and adds
// nothing.
TEST(MDataArray, PositionIsClampedAndWidthMustMatch)
{
    MDataArray<float> array(2, 0);
    const auto rows = Rows(2, 2);
    EXPECT_EQ(array.AddElem(rows.data(), 2, 99), 0);
    EXPECT_EQ(array.AddElem(rows.data() + 2, 2, -5), 0);
    EXPECT_EQ(array.Row(0)[0], 2);
    EXPECT_EQ(array.AddElem(rows.data(), 3, 0), -1);
    EXPECT_EQ(array.ElemCount(), 2);
}

struct ShrinkCase {
    int rows;
    int removeAt;
    int removeCount;
    int expectedCount;
    int expectedStorage;
};

class MDataArrayShrink : public testing::TestWithParam<ShrinkCase> {};

TEST_P(MDataArrayShrink, ReallocatesBelowHalfAndFreesWhenEmpty)
{
    const ShrinkCase c = GetParam();
    MDataArray<float> array(1, c.rows);
    const auto rows = Rows(c.rows);
    array.AddElems(rows.data(), 1, c.rows, 0);
    array.RemoveElems(c.removeAt, c.removeCount);
    EXPECT_EQ(array.ElemCount(), c.expectedCount);
    EXPECT_EQ(array.storageCount, c.expectedStorage);
    EXPECT_EQ(array.data == nullptr, c.expectedStorage == 0);
    // The rows after the removed ones moved down.
    if (c.expectedCount > c.removeAt && c.removeAt >= 0 && c.removeCount > 0) {
        EXPECT_EQ(array.Row(c.removeAt)[0], float(c.removeAt + std::min(c.removeCount, c.rows - c.removeAt)));
    }
}

// Removing 51 of 100 leaves 49, under half, so storage is cut to 49; removing 50 leaves exactly
// half and keeps 100. Removing all frees data. A count of 500 at 90 removes only the 10 rows
// there. A zero count, a start of -1 or a start at the end changes nothing.
INSTANTIATE_TEST_SUITE_P(Table, MDataArrayShrink,
                         testing::Values(ShrinkCase{100, 10, 51, 49, 49}, ShrinkCase{100, 10, 50, 50, 100},
                                         ShrinkCase{100, 0, 100, 0, 0}, ShrinkCase{100, 90, 500, 90, 100},
                                         ShrinkCase{10, 0, 0, 10, 10}, ShrinkCase{10, -1, 3, 10, 10},
                                         ShrinkCase{10, 10, 3, 10, 10}));

TEST(MDataArray, AppendAfterRemovingEverythingAllocatesOneRow)
{
    MDataArray<float> array(3, 4);
    const auto rows = Rows(4, 3);
    array.AddElems(rows.data(), 3, 4, 0);
    array.RemoveElems(0, 4);
    ASSERT_EQ(array.data, nullptr);
    array.AppendElem(rows.data(), 3);
    EXPECT_EQ(array.storageCount, 1);
}

TEST(MDataArray, SetStorageRules)
{
    MDataArray<float> array(1, 4);
    const auto rows = Rows(3);
    array.AddElems(rows.data(), 1, 3, 0);
    // Storage below the 3 rows held is refused; the current size and exactly the row count are
    // accepted, and the rows survive the shrink.
    EXPECT_FALSE(array.SetStorage(2));
    EXPECT_TRUE(array.SetStorage(4));
    EXPECT_TRUE(array.SetStorage(3));
    EXPECT_EQ(array.storageCount, 3);
    EXPECT_EQ(array.Row(2)[0], 2);

    MDataArray<float> empty(1, 5);
    EXPECT_FALSE(empty.SetStorage(0));
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.storageCount, 0);
}

struct SearchCase {
    float key;
    bool found;
    int index;
};

class MDataArraySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(MDataArraySearch, FindsExactMatchesOrTheInsertionIndex)
{
    MDataArray<float> array(2, 0);
    const std::vector<float> rows{0.5f, 9, 1.0f, 9, 1.5f, 9, 2.0f, 9, 3.0f, 9};
    array.AddElems(rows.data(), 2, 5, 0);
    const SearchCase c = GetParam();
    int32_t index = -7;
    EXPECT_EQ(array.FindElemIndex(c.key, 0, &index), c.found);
    EXPECT_EQ(index, c.index);
}

// 1.2 falls between 1.0 at index 1 and 1.5 at index 2, so it gives false and index 2; 7.0, past
// every key, gives the row count, 5.
INSTANTIATE_TEST_SUITE_P(Table, MDataArraySearch,
                         testing::Values(SearchCase{0.1f, false, 0}, SearchCase{0.5f, true, 0},
                                         SearchCase{1.2f, false, 2}, SearchCase{2.0f, true, 3},
                                         SearchCase{2.5f, false, 4}, SearchCase{3.0f, true, 4},
                                         SearchCase{7.0f, false, 5}));

// Among equal times the search gives the first, so a walk forward from it
// (a region selection, the hit test) meets every one of them.
TEST(MDataArray, SearchGivesTheFirstOfEqualRows)
{
    MDataArray<float> array(1, 0);
    const std::vector<float> rows{0, 1, 1, 1, 1, 1, 1, 2};
    array.AddElems(rows.data(), 1, int32_t(rows.size()), 0);
    int32_t index = -1;
    EXPECT_TRUE(array.FindElemIndex(1.0f, 0, &index));
    EXPECT_EQ(index, 1);
}

TEST(MDataArray, SearchOfAnEmptyArrayGivesZero)
{
    MDataArray<float> array(3, 0);
    int32_t index = -1;
    EXPECT_FALSE(array.FindElemIndex(1.0f, 0, &index));
    EXPECT_EQ(index, 0);
}

// With one row, indices 1 and -1 leave out and the row untouched; only index 0 is read or written.
TEST(MDataArray, ElementAccessIgnoresIndicesOutOfRange)
{
    MDataArray<float> array(2, 0);
    const std::vector<float> row{1, 2};
    array.AppendElem(row.data(), 2);
    float out[2] = {7, 7};
    array.GetElemData(1, out);
    array.GetElemData(-1, out);
    EXPECT_EQ(out[0], 7);
    const float replacement[2] = {5, 6};
    array.SetElemData(3, replacement);
    array.SetElemData(0, replacement);
    array.GetElemData(0, out);
    EXPECT_EQ(out[1], 6);
}

}
