/*
 * Tests KoUndoManager against a Ko_ParSet: the fixture makes its manager current for each test,
 * and edits are wrapped in StartRecord and StopRecord groups, recording the undo side before the
 * change and the redo side after it. Tests compare snapshots of the set after undo and redo, and
 * check group counts, the bytes written to the cache files, calls to the data-change listener, log
 * lines, and how cache files are made and deleted. A last test builds a manager that cannot open
 * its cache files and checks that recording and undo then do nothing.
 */
#include "KoModelFixtures.h"
#include "KoTestCapture.h"

#include "model/KoUndoManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// A set with an undo manager made current, and edits recorded the way the
// document's commands record them.
class UndoFixture : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    // Split records nothing itself, so the set's own edit must find this manager as the current
    // one; TearDown clears it before the manager is destroyed.
    void SetUp() override { KoUndoManager::SetCurrentManager(&undo); }
    void TearDown() override { KoUndoManager::SetCurrentManager(nullptr); }

    void AddPartials(int count, int points = 10, int width = 4)
    {
        for (int i = 0; i < count; ++i)
            set.AppendElem(MakeRamp(points, 0.01f * float(i), 0.01f, 100.0f * float(i + 1), width).release());
        set.UpdateTimeSet();
    }

    void Select(int partial, uint32_t first, uint32_t end)
    {
        set.Partial(partial)->selection.AddRange(first, end);
        // The set's flag is kept in step with the partial's range by hand.
        set.hasSelection = true;
    }

    void Transpose(float k)
    {
        // The redo side is recorded in the reverse order of the undo side: selection then edit
        // before the change, edit then selection after it.
        undo.StartRecord();
        undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
        undo.DoRecordEditSelection(set, KoUndoManager::kUndoList);
        {
            // The lock is held only while partials change; the records are taken outside it.
            smLocker locker(set.accessLock);
            for (int32_t i = 0; i < set.PartialCount(); ++i)
                set.Partial(i)->FrequencyScaleSelected(k, 0);
        }
        undo.DoRecordEditSelection(set, KoUndoManager::kRedoList);
        undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
        undo.StopRecord();
    }

    void Split(Ko_ParSet* dst)
    {
        undo.StartRecord();
        set.SplitSelectionInto(dst);
        undo.StopRecord();
    }

    // The file position is the number of bytes written so far; -1 means the list has no cache
    // file.
    int64_t CacheBytes(int list) { return undo.GetCacheFile(list) ? std::ftell(undo.GetCacheFile(list)) : -1; }
};

struct SplitCase {
    const char* name;
    std::vector<std::tuple<int, uint32_t, uint32_t>> selected;  // partial, first, end
    enum { kClear, kSlice, kCut } operation;
};

class UndoSplit : public UndoFixture, public testing::WithParamInterface<SplitCase> {};

TEST_P(UndoSplit, UndoAndRedoRestoreEveryState)
{
    const SplitCase c = GetParam();
    AddPartials(4);
    for (const auto& [partial, first, end] : c.selected)
        Select(partial, first, end);
    const SetSnapshot before = Snapshot(set);

    Ko_ParSet clip(0, true);
    Split(c.operation == SplitCase::kClear ? nullptr : c.operation == SplitCase::kSlice ? &set : &clip);
    const SetSnapshot after = Snapshot(set);
    ASSERT_FALSE(before == after);

    // Two rounds check that the same group can be undone and redone more than once, and that undo
    // brings the selection back.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo.PerformUndo(set));
        EXPECT_EQ(Snapshot(set), before) << "undo, round " << round;
        EXPECT_TRUE(set.hasSelection);
        ASSERT_TRUE(undo.PerformRedo(set));
        EXPECT_EQ(Snapshot(set), after) << "redo, round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndoSplit,
    testing::Values(SplitCase{"clear middle", {{1, 3, 6}}, SplitCase::kClear},
                    SplitCase{"clear head and tail", {{0, 0, 2}, {2, 8, 10}}, SplitCase::kClear},
                    SplitCase{"clear whole partial", {{3, 0, 10}}, SplitCase::kClear},
                    SplitCase{"clear two runs", {{1, 1, 3}, {1, 5, 7}}, SplitCase::kClear},
                    SplitCase{"slice middle", {{1, 3, 6}}, SplitCase::kSlice},
                    SplitCase{"slice head and runs", {{0, 0, 2}, {0, 4, 6}, {2, 7, 9}}, SplitCase::kSlice},
                    SplitCase{"cut head", {{0, 0, 4}}, SplitCase::kCut},
                    SplitCase{"cut mixed", {{0, 0, 10}, {1, 2, 4}, {3, 6, 10}}, SplitCase::kCut},
                    // Partials taken out between partials cut short: the
                    // redo edits the short ones where the removals left them.
                    SplitCase{"cut heads between tails", {{0, 0, 3}, {1, 5, 10}, {2, 0, 10}, {3, 2, 4}},
                              SplitCase::kCut},
                    SplitCase{"clear heads between tails", {{0, 4, 10}, {1, 0, 10}, {2, 6, 8}, {3, 0, 2}},
                              SplitCase::kClear}),
    [](const auto& info) {
        // Test names may not hold spaces, so each becomes an underscore.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(UndoFixture, ClearOfAMiddleRunIsUndoneToOnePartialAtItsIndex)
{
    AddPartials(3);
    Select(1, 3, 6);
    Split(nullptr);
    // Clearing points 3 to 5 of a 10-point partial leaves a 3-point head at row 1 and a 4-point
    // tail added as row 3, so 3 partials become 4.
    ASSERT_EQ(set.PartialCount(), 4);
    EXPECT_EQ(set.Partial(1)->PointCount(), 3);
    EXPECT_EQ(set.Partial(3)->PointCount(), 4);
    ASSERT_TRUE(undo.PerformUndo(set));
    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(set.Partial(1)->PointCount(), 10);
}

TEST_F(UndoFixture, UndoTwiceRedoTwiceNewEditUndoThrice)
{
    AddPartials(3);
    Select(0, 0, 10);
    Select(2, 2, 5);
    std::vector<SetSnapshot> states{Snapshot(set)};
    Transpose(2);
    states.push_back(Snapshot(set));
    Transpose(0.5f);
    states.push_back(Snapshot(set));

    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), states[1]);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), states[0]);
    ASSERT_TRUE(undo.PerformRedo(set));
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(Snapshot(set), states[2]);

    // A new edit after redoing everything adds a third group, so three undos walk back through
    // states[2], states[1] and states[0].
    Transpose(3);
    const SetSnapshot third = Snapshot(set);
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(undo.PerformUndo(set));
        EXPECT_EQ(Snapshot(set), states[size_t(i)]) << "undo back to state " << i;
    }
    KoLogCapture log;
    // A fourth undo fails and logs that the location is at the beginning.
    EXPECT_FALSE(undo.PerformUndo(set));
    EXPECT_TRUE(log.Contains("Undo: location is at beginning"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(Snapshot(set), third);
    EXPECT_FALSE(undo.PerformRedo(set));
    EXPECT_TRUE(log.Contains("Redo: location is at end"));
}

TEST_F(UndoFixture, UndoThenANewEditDiscardsTheRedo)
{
    AddPartials(2);
    Select(0, 0, 10);
    Transpose(2);
    Transpose(2);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_TRUE(undo.RedoAvailable());
    Select(0, 0, 10);
    Transpose(3);
    EXPECT_FALSE(undo.RedoAvailable());
    // Two groups were recorded and one undone; the new edit drops the undone group and adds its
    // own, leaving 2.
    EXPECT_EQ(undo.GroupCount(), 2u);
    EXPECT_TRUE(undo.UndoAvailable());
}

TEST_F(UndoFixture, AnEditRecordsOnlyTheTouchedPartials)
{
    AddPartials(1000, 10, 4);
    Select(10, 0, 10);
    Select(500, 2, 4);
    Transpose(2);
    // One record is the header plus 10 points of 4 four-byte values, 160 bytes; two partials were
    // selected, so each list holds two records.
    const int64_t record = int64_t(kFlattenedHeaderSize) + 10 * 4 * 4;
    EXPECT_EQ(CacheBytes(KoUndoManager::kUndoList), 2 * record);
    EXPECT_EQ(CacheBytes(KoUndoManager::kRedoList), 2 * record);
}

// Every closed group that changed partials, every undo and every redo tells
// the listener (the document marks itself changed there); a group of
// selection records alone does not.
TEST_F(UndoFixture, TheListenerHearsOfEveryDataChangeAndNotOfSelections)
{
    AddPartials(2);
    int heard = 0;
    undo.SetDataChangeListener([&] { ++heard; });
    Select(0, 0, 10);
    undo.StartRecord();
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    undo.StopRecord();
    // The group held selection records only, so the listener was not called.
    EXPECT_EQ(heard, 0) << "a selection only";

    Transpose(2);
    EXPECT_EQ(heard, 1);
    undo.StopRecord();  // no group open: nothing closes
    EXPECT_EQ(heard, 1);
    // A dragged breakpoint records one partial.
    undo.StartRecord();
    undo.DoRecordEditPartial(set, 1, KoUndoManager::kUndoList);
    undo.DoRecordEditPartial(set, 1, KoUndoManager::kRedoList);
    undo.StopRecord();
    // Recording one partial's edit counts as a data change.
    EXPECT_EQ(heard, 2);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(heard, 3);
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(heard, 4);
}

TEST_F(UndoFixture, EmptyHistoryLeavesTheSelectionAlone)
{
    AddPartials(2);
    Select(1, 2, 4);
    KoLogCapture log;
    EXPECT_FALSE(undo.UndoAvailable());
    EXPECT_FALSE(undo.PerformUndo(set));
    EXPECT_FALSE(undo.PerformRedo(set));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Undo: list is empty", "Redo: list is empty"}));
    EXPECT_TRUE(set.Partial(1)->HasSelection());
}

TEST_F(UndoFixture, RecordingOutsideAGroupAndClearingInsideOneDoNothing)
{
    AddPartials(2);
    Select(0, 0, 10);
    // Without StartRecord nothing is written and no group is made.
    undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    EXPECT_EQ(CacheBytes(KoUndoManager::kUndoList), 0);
    EXPECT_EQ(undo.GroupCount(), 0u);

    undo.StartRecord();
    undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
    // Clear inside an open group leaves that group, and StopRecord still closes it as one group;
    // Clear after closing empties the history.
    undo.Clear();
    undo.StopRecord();
    EXPECT_EQ(undo.GroupCount(), 1u);
    EXPECT_TRUE(undo.UndoAvailable());
    undo.Clear();
    EXPECT_EQ(undo.GroupCount(), 0u);
    EXPECT_FALSE(undo.UndoAvailable());
}

TEST_F(UndoFixture, ASelectionThatNoLongerFitsIsNotRestored)
{
    AddPartials(1);
    Select(0, 5, 10);
    undo.StartRecord();
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.StopRecord();
    // Removing 4 of the 10 points leaves 6, so the recorded selection from 5 to 10 no longer fits.
    set.Partial(0)->RemoveElems(6, 4);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_FALSE(set.Partial(0)->HasSelection());
}

TEST_F(UndoFixture, CacheFilesAreUniqueAndDeletedWithTheirManager)
{
    std::string undoPath, redoPath;
    {
        KoUndoManager other(nullptr);
        undoPath = other.CachePath(KoUndoManager::kUndoList);
        redoPath = other.CachePath(KoUndoManager::kRedoList);
        EXPECT_NE(undoPath, undo.CachePath(KoUndoManager::kUndoList));
        EXPECT_NE(std::filesystem::path(undoPath).filename().string().find("KORVO_Undo_cache"), std::string::npos);
        EXPECT_NE(std::filesystem::path(redoPath).filename().string().find("KORVO_Redo_cache"), std::string::npos);
        struct stat info;
        ASSERT_EQ(stat(undoPath.c_str(), &info), 0);
        // No permission bits for group or others.
        EXPECT_EQ(info.st_mode & 077, 0u);  // private to the user
    }
    // Destroying the manager deletes both cache files.
    EXPECT_FALSE(std::filesystem::exists(undoPath));
    EXPECT_FALSE(std::filesystem::exists(redoPath));
}

TEST(KoUndoManager, WithoutCacheFilesNothingIsRecordedAndUndoFailsQuietly)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    // TMPDIR names a missing directory so the cache files cannot be made; it is put back right
    // after construction.
    setenv("TMPDIR", "/nonexistent/korvo", 1);
    KoLogCapture log;
    KoUndoManager undo(nullptr);
    saved ? setenv("TMPDIR", previous.c_str(), 1) : unsetenv("TMPDIR");

    EXPECT_TRUE(log.Contains("fdopen error: ")) << log.Joined();
    EXPECT_FALSE(undo.HasCacheFiles());
    Ko_ParSet set(0, true);
    set.AppendElem(MakeRamp(4).release());
    set.SelectAll();
    undo.StartRecord();
    undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
    undo.StopRecord();
    EXPECT_FALSE(undo.UndoAvailable());
    EXPECT_FALSE(undo.PerformUndo(set));
    // The failed undo leaves the selection as it was.
    EXPECT_TRUE(set.hasSelection);
}

}
