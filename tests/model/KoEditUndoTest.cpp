#include "KoModelFixtures.h"
#include "KoTestCapture.h"

#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// Whether another thread (the audio thread's way: try only) could take the
// set's lock right now.
bool OtherThreadCanLock(Ko_ParSet& set)
{
    bool locked = false;
    std::thread([&] {
        locked = set.accessLock.try_lock();
        if (locked)
            set.accessLock.unlock();
    }).join();
    return locked;
}

// An operation in a group that looks at the lock while the group is being
// performed.
class LockProbe : public KoDataOperation {
public:
    int performed = 0;
    int unlocked = 0;
    bool Record(Ko_ParSet&, int32_t) override { return true; }
    bool Perform(Ko_ParSet& set) override
    {
        ++performed;
        unlocked += OtherThreadCanLock(set) ? 1 : 0;
        return true;
    }
};

class EditUndoFixture : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            set.AppendElem(MakeRamp(10, 0.5f * float(i), 0.1f, 100.0f * float(i + 1)).release());
        set.UpdateTimeSet();
    }

    void Select(int partial, uint32_t first, uint32_t end)
    {
        set.Partial(partial)->selection.AddRange(first, end);
        KoEdit::UpdateSelectionBounds(set);
    }

    // One press of an amplitude key, recorded as the document records it.
    void LouderNudge(int key, float dB)
    {
        KoEdit::RecordNudgeUndo(undo, set, key);
        ASSERT_TRUE(KoEdit::ScaleAmp(set, dB, false));
        KoEdit::RecordEditRedo(undo, set, false);
    }

    // One press of a ripple time-stretch key.
    void StretchNudge(int key, float factor)
    {
        const std::vector<int32_t> rippled = KoEdit::RippledPartials(set);
        KoEdit::RecordNudgeUndo(undo, set, key, rippled);
        ASSERT_TRUE(KoEdit::ScaleTime(set, factor, true, true, false));
        KoEdit::RecordEditRedo(undo, set, false, rippled);
    }

    uintmax_t RedoFileSize()
    {
        std::fflush(undo.GetCacheFile(KoUndoManager::kRedoList));
        return std::filesystem::file_size(undo.CachePath(KoUndoManager::kRedoList));
    }
};

TEST_F(EditUndoFixture, UndoAndRedoAreRefusedWhileAGroupIsRecorded)
{
    set.SelectAll();
    LouderNudge(1, 6);
    undo.StartRecord();
    undo.DoRecordEditAll(set, KoUndoManager::kUndoList);
    EXPECT_FALSE(undo.UndoAvailable());
    EXPECT_FALSE(undo.RedoAvailable());
    const SetSnapshot during = Snapshot(set);
    KoLogCapture log;
    EXPECT_FALSE(undo.PerformUndo(set));
    EXPECT_FALSE(undo.PerformRedo(set));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Undo: an edit is being recorded",
                                                     "Redo: an edit is being recorded"}));
    EXPECT_EQ(Snapshot(set), during);
    undo.StopRecord();
    EXPECT_TRUE(undo.UndoAvailable());
}

// The audio thread only tries the lock: it must fail for the whole of an
// undo or redo group, so no block is rendered from a half-restored set.
TEST_F(EditUndoFixture, AGroupIsPerformedUnderTheLockAsAWhole)
{
    ASSERT_TRUE(OtherThreadCanLock(set));
    auto probe = std::make_shared<LockProbe>();
    Select(1, 2, 6);
    undo.StartRecord();
    undo.AppendOp(probe, KoUndoManager::kUndoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.DoRecordEditSelection(set, KoUndoManager::kUndoList);
    undo.AppendOp(probe, KoUndoManager::kUndoList);
    ASSERT_TRUE(KoEdit::Transpose(set, 2, false));
    undo.AppendOp(probe, KoUndoManager::kRedoList);
    KoEdit::RecordEditRedo(undo, set, false);
    undo.AppendOp(probe, KoUndoManager::kRedoList);

    ASSERT_TRUE(undo.PerformUndo(set));
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(probe->performed, 4);
    EXPECT_EQ(probe->unlocked, 0);
    EXPECT_TRUE(OtherThreadCanLock(set));
}

TEST_F(EditUndoFixture, RepeatedNudgesOfOneSelectionWithOneKeyAreOneStep)
{
    Select(0, 2, 8);
    Select(2, 0, 3);
    const SetSnapshot before = Snapshot(set);
    LouderNudge(1, 1.5f);
    const uintmax_t oneNudge = RedoFileSize();
    for (int i = 0; i < 4; ++i)
        LouderNudge(1, 1.5f);
    const SetSnapshot afterFive = Snapshot(set);
    EXPECT_EQ(undo.GroupCount(), 1u);
    EXPECT_EQ(RedoFileSize(), oneNudge);  // the merged steps write over each other

    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), before);
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(Snapshot(set), afterFive);

    // Another key, then another selection, start steps of their own.
    LouderNudge(2, -1.5f);
    EXPECT_EQ(undo.GroupCount(), 2u);
    Select(1, 0, 2);
    const SetSnapshot otherSelection = Snapshot(set);
    LouderNudge(2, -1.5f);
    EXPECT_EQ(undo.GroupCount(), 3u);

    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), otherSelection);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), afterFive);
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), before);

    // After an undo the next press starts a new step and the redo is gone.
    LouderNudge(1, 1.5f);
    EXPECT_FALSE(undo.RedoAvailable());
    EXPECT_EQ(undo.GroupCount(), 1u);
}

// A shrinking ripple nudge brings a partial that overlapped the selection's
// end behind it; the next press moves that partial too, so it cannot join a
// step whose undo data does not hold it. The press after that moves the same
// partials again and joins.
TEST_F(EditUndoFixture, ANudgeThatMovesOtherPartialsStartsANewStep)
{
    set.AppendElem(MakePartial({{0.85f, 900, 0.1f}, {1.2f, 900, 0.1f}}).release());
    set.UpdateTimeSet();
    Select(0, 0, 10);  // 0 .. 0.9 s
    const SetSnapshot before = Snapshot(set);
    StretchNudge(3, 1 / 1.1f);
    EXPECT_EQ(set.Partial(3)->startTime, 0.85f);
    StretchNudge(3, 1 / 1.1f);
    EXPECT_LT(set.Partial(3)->startTime, 0.85f);
    EXPECT_EQ(undo.GroupCount(), 2u);
    StretchNudge(3, 1 / 1.1f);
    EXPECT_EQ(undo.GroupCount(), 2u);
    const SetSnapshot after = Snapshot(set);

    ASSERT_TRUE(undo.PerformUndo(set));
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), before);
    ASSERT_TRUE(undo.PerformRedo(set));
    ASSERT_TRUE(undo.PerformRedo(set));
    EXPECT_EQ(Snapshot(set), after);
}

}
