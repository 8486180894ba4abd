/*
 * Tests Ko_ParSelection as an ordered set of half-open index ranges. It checks how internal_find
 * classifies an index against them and how AddRange merges and erase_range cuts. A long random run
 * then checks the ranges, contains, copies and moves against one flag per index. Make adds ranges
 * in the given order, and RangesOf reads them back as (first, end) pairs by iteration.
 */
#include "model/Ko_ParSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

Ko_ParSelection Make(const Ranges& ranges)
{
    Ko_ParSelection selection;
    for (const auto& [first, end] : ranges)
        selection.AddRange(first, end);
    return selection;
}

Ranges RangesOf(const Ko_ParSelection& selection)
{
    return Ranges(selection.begin(), selection.end());
}

struct FindCase {
    Ranges ranges;
    uint32_t index;
    int code;
    int rangeFirst;  // first of the designated range, -1 for end()
};

class RangeSetFind : public testing::TestWithParam<FindCase> {};

TEST_P(RangeSetFind, ClassifiesTheIndex)
{
    const FindCase c = GetParam();
    const Ko_ParSelection selection = Make(c.ranges);
    const auto [position, code] = selection.internal_find(c.index);
    EXPECT_EQ(code, c.code);
    if (c.rangeFirst < 0)
        EXPECT_TRUE(position == selection.end());
    else
        EXPECT_EQ(int(position->first), c.rangeFirst);
}

// Against [2, 5) and [6, 9), index 3 lies inside and gives 0 with [2, 5); 5 sits between both and
// gives 3 with [6, 9); 10 lies past both and gives 5 with end(). An empty set also gives 5 with
// end().
INSTANTIATE_TEST_SUITE_P(
    Table, RangeSetFind,
    testing::Values(FindCase{{{2, 5}, {6, 9}}, 3, 0, 2}, FindCase{{{2, 5}, {6, 9}}, 1, 1, 2},
                    FindCase{{{2, 5}, {6, 9}}, 5, 3, 6}, FindCase{{{2, 5}, {6, 9}}, 9, 2, 6},
                    FindCase{{{2, 5}, {6, 9}}, 0, 4, 2}, FindCase{{{2, 5}, {6, 9}}, 10, 5, -1},
                    FindCase{{{2, 5}, {8, 9}}, 5, 2, 2}, FindCase{{{2, 5}, {8, 9}}, 6, 6, 8},
                    FindCase{{{2, 5}, {8, 9}}, 7, 1, 8}, FindCase{{}, 0, 5, -1},
                    FindCase{{{0, 3}}, 0, 0, 0}, FindCase{{{0, 3}}, 2, 0, 0}));

struct RangeEditCase {
    Ranges before;
    bool add;
    uint32_t first, end;
    Ranges after;
};

class RangeSetEdit : public testing::TestWithParam<RangeEditCase> {};

TEST_P(RangeSetEdit, MergesTouchingRangesAndCutsErasedOnes)
{
    const RangeEditCase c = GetParam();
    Ko_ParSelection selection = Make(c.before);
    if (c.add)
        selection.AddRange(c.first, c.end);
    else
        selection.erase_range(c.first, c.end);
    EXPECT_EQ(RangesOf(selection), c.after);
}

// Adding [5, 6) fills the gap and joins [2, 5) with [6, 9). Adding [3, 12) swallows [8, 9) and
// touches [12, 14), giving [2, 14), while an empty [4, 4) changes nothing. Erasing [4, 11) trims
// the outer ranges and drops [6, 9); a reversed [6, 3) changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeSetEdit,
    testing::Values(
        // adding
        RangeEditCase{{{2, 5}, {6, 9}}, true, 5, 6, {{2, 9}}}, RangeEditCase{{}, true, 3, 4, {{3, 4}}},
        RangeEditCase{{{2, 5}}, true, 5, 7, {{2, 7}}}, RangeEditCase{{{2, 5}}, true, 0, 2, {{0, 5}}},
        RangeEditCase{{{2, 5}}, true, 7, 9, {{2, 5}, {7, 9}}}, RangeEditCase{{{2, 5}, {8, 9}, {12, 14}}, true, 3, 12, {{2, 14}}},
        RangeEditCase{{{2, 5}}, true, 3, 4, {{2, 5}}}, RangeEditCase{{{2, 5}}, true, 4, 4, {{2, 5}}},
        // erasing
        RangeEditCase{{{2, 9}}, false, 4, 6, {{2, 4}, {6, 9}}}, RangeEditCase{{{2, 9}}, false, 0, 4, {{4, 9}}},
        RangeEditCase{{{2, 9}}, false, 7, 20, {{2, 7}}}, RangeEditCase{{{2, 5}, {6, 9}}, false, 2, 9, {}},
        RangeEditCase{{{2, 5}, {6, 9}, {10, 12}}, false, 4, 11, {{2, 4}, {11, 12}}},
        RangeEditCase{{{2, 9}}, false, 2, 4, {{4, 9}}}, RangeEditCase{{{2, 9}}, false, 5, 5, {{2, 9}}},
        RangeEditCase{{{2, 9}}, false, 6, 3, {{2, 9}}}));

// Random adds and erases against one flag per index: the ranges are always
// the flags' runs, whether they are kept inline (one) or in a block (many),
// and copies and moves taken on the way stay equal to what they copied.
TEST(RangeSetRandom, KeepsTheRunsOfAFlagPerIndex)
{
    constexpr uint32_t kIndices = 40;
    // A fixed seed makes every run the same, so a reported step can be replayed.
    std::mt19937 random(26);
    // Both ends of 0 to kIndices can be drawn, so first may equal 40 and some ranges are empty.
    std::uniform_int_distribution<uint32_t> index(0, kIndices);
    std::uniform_int_distribution<int> action(0, 9);
    Ko_ParSelection selection;
    std::vector<bool> flags(kIndices, false);
    for (int step = 0; step < 20000; ++step) {
        uint32_t first = index(random);
        // Lengths run from 0 to 5 and are clamped at kIndices, so flags are never written past
        // their end.
        uint32_t end = std::min(kIndices, first + index(random) % 6);
        // One action in ten clears, four in ten add and five in ten erase.
        const int what = action(random);
        if (what == 0) {
            selection.clear();
            std::fill(flags.begin(), flags.end(), false);
        } else if (what < 5) {
            selection.AddRange(first, end);
            for (uint32_t i = first; i < end; ++i)
                flags[i] = true;
        } else {
            selection.erase_range(first, end);
            for (uint32_t i = first; i < end; ++i)
                flags[i] = false;
        }
        Ranges runs;
        // A set flag at 0 or after an unset one opens a run, and each further set flag extends the
        // last run.
        for (uint32_t i = 0; i < kIndices; ++i) {
            if (flags[i] && (i == 0 || !flags[i - 1]))
                runs.push_back({i, i + 1});
            else if (flags[i])
                runs.back().second = i + 1;
        }
        ASSERT_EQ(RangesOf(selection), runs) << "step " << step;
        // kIndices itself is probed too and must never be contained.
        for (uint32_t i = 0; i <= kIndices; ++i)
            ASSERT_EQ(selection.contains(i), i < kIndices && flags[i]) << "step " << step << " index " << i;
        // On every seventh step the moved-from copy must be empty, and copy-assigning and
        // move-assigning back must keep the ranges.
        if (step % 7 == 0) {
            Ko_ParSelection copy(selection);
            Ko_ParSelection moved(std::move(copy));
            ASSERT_TRUE(copy.empty());
            ASSERT_EQ(moved, selection);
            copy = moved;
            ASSERT_EQ(copy, selection);
            selection = std::move(moved);
            ASSERT_EQ(RangesOf(selection), runs);
        }
    }
}

}
