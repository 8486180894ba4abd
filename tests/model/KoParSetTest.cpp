/*
 * Tests for Ko_ParSet: the per-slot time index built from its partials, selecting all and none,
 * copying partials in from another set, splitting a selection into the same set, another set or
 * nowhere, the access lock, and removing or inserting several rows in one call. Partials come from
 * the fixture helpers and are handed to the set as raw pointers through release(). Tests call
 * UpdateTimeSet before reading timeSet, minTime or maxTime, unless the call under test rebuilds
 * the index itself.
 */
#include "KoModelFixtures.h"
#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Returns slot k of the index, or an empty list past its end, so a test can probe slots the index
// may not have.
std::vector<uint32_t> Slot(const Ko_ParSet& set, size_t k)
{
    return k < set.timeSet.size() ? set.timeSet[k] : std::vector<uint32_t>{};
}

// Each partial's index, in append order, is listed in every slot its time span covers; slots
// between partials stay empty.
TEST(KoParSet, TimeSetEntersEveryPartialInTheSlotsItTouches)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(3, 0.30f, 0.1f).release());   // 0.30 .. 0.50 s: slots 2, 3, 4
    set.AppendElem(MakeRamp(2, 0.0f, 0.05f).release());   // 0 .. 0.05 s: slot 0
    set.AppendElem(MakeRamp(2, 1.9f, 0.1f).release());    // 1.9 .. 2.0 s: slots 15, 16
    set.UpdateTimeSet();

    // The index holds enough slots for its last one to contain maxTime, 2.0 s.
    EXPECT_EQ(set.timeSet.size(), 17u);
    EXPECT_EQ(Slot(set, 0), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(Slot(set, 1).empty());
    for (size_t k : {2, 3, 4})
        EXPECT_EQ(Slot(set, k), (std::vector<uint32_t>{0})) << "slot " << k;
    EXPECT_TRUE(Slot(set, 5).empty());
    EXPECT_EQ(Slot(set, 16), (std::vector<uint32_t>{2}));
    EXPECT_FLOAT_EQ(set.minTime, 0);
    EXPECT_FLOAT_EQ(set.maxTime, 2.0f);

    // Losing the longest partial keeps the slots, now empty.
    delete set.TakePartial(2);
    // The rebuild takes maxTime from the remaining partials: partial 0 ends at 0.30 + 2 × 0.1 =
    // 0.5 s.
    set.UpdateTimeSet();
    EXPECT_EQ(set.timeSet.size(), 17u);
    EXPECT_TRUE(Slot(set, 16).empty());
    EXPECT_FLOAT_EQ(set.maxTime, 0.5f);
}

// A partial spanning 1e30 to 3e38 s must not make the index try to hold a slot for every step of
// that span.
TEST(KoParSet, AbsurdTimesDoNotExhaustMemory)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakePartial({{1e30f, 1, 1}, {3e38f, 1, 1}}).release());
    set.UpdateTimeSet();
    // 2^24 is 16,777,216 slots.
    EXPECT_LE(set.timeSet.size(), size_t(1) << 24);
}

// SelectAll on an empty set selects nothing. On a filled set it selects every point, and the set's
// bounds run from the earliest start to the latest end.
TEST(KoParSet, SelectAllAndNone)
{
    Ko_ParSet empty(0, true);
    empty.SelectAll();
    EXPECT_FALSE(empty.hasSelection);

    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(4, 1.0f, 0.5f).release());
    set.AppendElem(MakeRamp(3, 0.5f, 0.5f).release());
    set.UpdateTimeSet();
    set.SelectAll();
    EXPECT_TRUE(set.hasSelection);
    // Partial 1 starts at 0.5; partial 0 ends at 1.0 + 3 × 0.5 = 2.5.
    EXPECT_EQ(set.selMinTime, 0.5f);
    EXPECT_EQ(set.selMaxTime, 2.5f);
    // A selection maps each range's first point to its exclusive end, so a wholly selected 4-point
    // partial holds one range ending at 4.
    EXPECT_EQ(set.Partial(0)->selection.begin()->second, 4u);
    set.SelectNone();
    EXPECT_FALSE(set.hasSelection);
    EXPECT_FALSE(set.Partial(1)->HasSelection());
    EXPECT_EQ(set.selMaxTime, 0);
}

TEST(KoParSet, CopyFromMovesSelectsAndConvertsWidths)
{
    Ko_ParSet source(0, true);
    source.AppendElem(MakeRamp(3, 1.0f, 0.5f, 100, 4).release());
    source.AppendElem(MakeRamp(3, 2.0f, 0.5f, 200, 4).release());
    source.minTimeSpan = 0.5f;
    source.UpdateTimeSet();

    Ko_ParSet empty(0, true);
    empty.CopyFrom(source, false, true, true, 5.0f, true);
    ASSERT_EQ(empty.PartialCount(), 2);
    EXPECT_EQ(empty.Partial(0)->dataTypeCount, 4);
    EXPECT_EQ(empty.Partial(0)->startTime, 5.0f);
    EXPECT_EQ(empty.Partial(1)->startTime, 6.0f);
    EXPECT_TRUE(empty.hasSelection);
    EXPECT_EQ(empty.selMinTime, 5.0f);
    EXPECT_EQ(empty.selMaxTime, 7.0f);
    // The spacing comes over from the source.
    EXPECT_EQ(empty.minTimeSpan, 0.5f);
    EXPECT_FALSE(empty.timeSet.empty());

    Ko_ParSet narrow(0, true);
    narrow.AppendElem(MakeRamp(2, 0, 1, 50, 3).release());
    narrow.minTimeSpan = 1.0f;
    source.Partial(1)->selection.AddRange(1, 3);
    // Only source partial 1's selected run, points 1 and 2, is copied. It arrives at narrow's
    // width 3, unshifted, starting at point 1's time 2.0 + 0.5 = 2.5. Source partial 0 has no
    // selection and adds nothing.
    narrow.CopyFrom(source, true, false, false, 0, false);
    ASSERT_EQ(narrow.PartialCount(), 2);
    EXPECT_EQ(narrow.Partial(1)->dataTypeCount, 3);
    EXPECT_EQ(narrow.Partial(1)->startTime, 2.5f);
    EXPECT_EQ(narrow.minTimeSpan, 0.5f);  // the copies bring a closer spacing
    EXPECT_TRUE(narrow.timeSet.empty());  // no rebuild asked for
    // maxTime is the copy's end, 2.0 + 2 × 0.5 = 3.0, and is set even though the index is not
    // rebuilt.
    EXPECT_EQ(narrow.maxTime, 3.0f);
}

// Splitting into nothing deletes partial 1's selected points 3 to 5. The head, points 0 to 2,
// stays in place; the tail, points 6 to 9, is appended and starts at point 6's time, 0.06 s with
// the ramp's default spacing.
TEST(KoParSet, ClearSplitsAroundTheSelection)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(4).release());
    set.AppendElem(MakeRamp(10).release());
    set.Partial(1)->selection.AddRange(3, 6);
    set.hasSelection = true;
    set.SplitSelectionInto(nullptr);

    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(set.Partial(1)->PointCount(), 3);
    EXPECT_EQ(set.Partial(2)->PointCount(), 4);
    EXPECT_FLOAT_EQ(set.Partial(2)->startTime, 0.06f);
    EXPECT_FALSE(set.hasSelection);
    EXPECT_FALSE(set.Partial(1)->HasSelection());
}

// When a partial is wholly selected and sliced into its own set, it stays one piece of 5 points,
// still fully selected.
TEST(KoParSet, SliceOfAWholePartialChangesNothingButKeepsItSelected)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(5).release());
    set.SelectAll();
    set.SplitSelectionInto(&set);
    ASSERT_EQ(set.PartialCount(), 1);
    EXPECT_EQ(set.Partial(0)->PointCount(), 5);
    EXPECT_EQ(set.Partial(0)->selection.begin()->second, 5u);
    EXPECT_TRUE(set.hasSelection);
}

// The selected middle [3, 6) becomes its own partial at index 1, starting at point 3's 0.03 s and
// still selected. The head stays at index 0 and the tail is appended, both unselected.
TEST(KoParSet, SliceOfAMiddleMakesThreeParts)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(10).release());
    set.Partial(0)->selection.AddRange(3, 6);
    set.hasSelection = true;
    set.SplitSelectionInto(&set);
    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(set.Partial(0)->PointCount(), 3);
    EXPECT_FALSE(set.Partial(0)->HasSelection());
    EXPECT_EQ(set.Partial(1)->PointCount(), 3);
    EXPECT_FLOAT_EQ(set.Partial(1)->startTime, 0.03f);
    EXPECT_EQ(set.Partial(1)->selection.begin()->second, 3u);
    EXPECT_EQ(set.Partial(2)->PointCount(), 4);
    EXPECT_FALSE(set.Partial(2)->HasSelection());
    EXPECT_TRUE(set.hasSelection);
}

// MakeRamp gives frequencies 100 + i and 300 + i, so each piece can be told apart by its minFreq.
TEST(KoParSet, CutIntoAnEmptySetMovesPiecesWithoutSelection)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(6, 0, 0.01f, 100, 4).release());
    set.AppendElem(MakeRamp(6, 0, 0.01f, 300, 4).release());
    set.minTimeSpan = 0.01f;
    set.Partial(0)->selection.AddRange(0, 2);   // head: the partial itself moves
    set.Partial(1)->selection.AddRange(2, 4);   // middle
    set.hasSelection = true;

    Ko_ParSet clip(0, true);
    set.SplitSelectionInto(&clip);
    EXPECT_EQ(clip.minTimeSpan, 0.01f);
    ASSERT_EQ(clip.PartialCount(), 2);
    EXPECT_EQ(clip.Partial(0)->minFreq, 302);  // partial 1 is handled first
    // Partial 0's selected head is points 0 and 1 (frequencies 100, 101). Because the head is the
    // partial itself, that object moves to clip, and its tail from point 2 stays behind.
    EXPECT_EQ(clip.Partial(1)->PointCount(), 2);
    EXPECT_EQ(clip.Partial(1)->minFreq, 100);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(clip.Partial(i)->HasSelection());
    // clip's latest point is partial 1's point 3, at 3 × 0.01 s.
    EXPECT_FLOAT_EQ(clip.maxTime, 0.03f);

    // Left: partial 1's head, its tail, then partial 0's tail (all appended).
    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(set.Partial(0)->PointCount(), 2);
    EXPECT_EQ(set.Partial(0)->minFreq, 300);
    EXPECT_EQ(set.Partial(1)->minFreq, 304);
    EXPECT_EQ(set.Partial(2)->minFreq, 102);
    EXPECT_FALSE(set.hasSelection);
}

// Whole partials cut into a set whose partial has width 3 leave the source empty. They arrive
// converted to width 3 with all 4 points.
TEST(KoParSet, CutIntoANarrowerSetConvertsWidths)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(4, 0, 0.01f, 100, 5).release());
    set.SelectAll();
    Ko_ParSet clip(0, true);
    clip.AppendElem(MakeRamp(2, 0, 0.01f, 50, 3).release());
    set.SplitSelectionInto(&clip);
    EXPECT_EQ(set.PartialCount(), 0);
    ASSERT_EQ(clip.PartialCount(), 2);
    EXPECT_EQ(clip.Partial(1)->dataTypeCount, 3);
    EXPECT_EQ(clip.Partial(1)->PointCount(), 4);
}

// The lock is reentrant: the holding thread can take it twice. Another thread's try_lock fails
// until both holds are released.
TEST(KoParSet, AccessLockIsReentrantAndTryFailsFromAnotherThreadWhileHeld)
{
    Ko_ParSet set(0, true);
    // Runs try_lock on a fresh thread and joins it, releasing the lock again if it got it, so each
    // probe leaves the lock as it found it.
    const auto tryFromAnotherThread = [&set] {
        std::atomic<bool> got{false};
        std::thread([&] {
            if (set.accessLock.try_lock()) {
                got = true;
                set.accessLock.unlock();
            }
        }).join();
        return got.load();
    };
    {
        smLocker outer(set.accessLock);
        {
            smLocker inner(set.accessLock);
            EXPECT_FALSE(tryFromAnotherThread());
        }
        EXPECT_FALSE(tryFromAnotherThread());  // still held once
    }
    EXPECT_TRUE(tryFromAnotherThread());
}

}

namespace {

using Markers = std::vector<std::unique_ptr<Ko_Par>>;

// The rows of a set of unowned markers, read back as marker numbers.
std::vector<int> RowValues(const Ko_ParSet& set, const Markers& markers)
{
    std::vector<int> values;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        for (size_t m = 0; m < markers.size(); ++m) {
            // Rows are matched to markers by pointer identity, so the result lists marker numbers
            // in row order.
            if (markers[m].get() == set.Partial(i))
                values.push_back(int(m));
        }
    }
    return values;
}

// RemoveRows takes a strictly ascending index list and must give the order that taking the rows
// one at a time from the highest index would give. InsertRows with (index, pointer) pairs must
// then undo it.
TEST(KoParSet, RowsRemovedAndInsertedInOnePassLandWhereOneAtATimeWould)
{
    struct Case {
        const char* name;
        int count;                    // rows 0 .. count - 1 before
        std::vector<int32_t> indices;  // strictly ascending
    };
    const Case cases[] = {
        {"none", 5, {}},
        {"first", 5, {0}},
        {"last", 5, {4}},
        {"every other", 8, {0, 2, 4, 6}},
        {"a run and a straggler", 9, {2, 3, 4, 8}},
        {"all", 4, {0, 1, 2, 3}},
    };
    Markers markers;
    // Sixteen markers cover the largest case of nine rows.
    for (int i = 0; i < 16; ++i)
        markers.push_back(std::make_unique<Ko_Par>(1, 0));
    for (const Case& c : cases) {
        Ko_ParSet set(0, false);
        Ko_ParSet oneByOne(0, false);
        for (int i = 0; i < c.count; ++i) {
            set.AppendElem(markers[size_t(i)].get());
            oneByOne.AppendElem(markers[size_t(i)].get());
        }
        set.RemoveRows(c.indices);
        // Descending order keeps lower indices valid. From 9 rows, removing 8, then 4, 3 and 2
        // leaves 0, 1, 5, 6, 7.
        for (auto i = c.indices.rbegin(); i != c.indices.rend(); ++i)
            oneByOne.TakePartial(*i);
        EXPECT_EQ(RowValues(set, markers), RowValues(oneByOne, markers)) << c.name;

        // Putting them back at their indices (as undo does) restores 0 .. count - 1.
        std::vector<std::pair<int32_t, Ko_Par*>> back;
        for (const int32_t i : c.indices)
            back.emplace_back(i, markers[size_t(i)].get());
        // Each index is the row's final position. Inserting at 2, 3, 4, then 8 into 0, 1, 5, 6, 7
        // gives 0 to 8.
        set.InsertRows(back);
        std::vector<int> all(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            all[size_t(i)] = i;
        EXPECT_EQ(RowValues(set, markers), all) << c.name;
    }
}

}
