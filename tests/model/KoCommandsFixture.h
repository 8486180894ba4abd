/*
 * Test fixture for edit commands on one set with its own undo history. Tests build partials with
 * Add and Select, then hand a command to Run, which demands success with an empty reason, exactly
 * one new undo group, increasing point times and the set invariants, and then undoes and redoes
 * twice, comparing full snapshots and bounds against the states before and after. Refuse demands
 * failure with a given reason and no change to the set or the history. Column and SelectionOf read
 * results back.
 */
#pragma once

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "model/KoParSetCommands.h"
#include "model/KoParSetEdit.h"
#include "model/KoUndoManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A set, its undo history and the checks every command must pass: one undo
// group, and undo and redo bringing back each state exactly, twice over.
class Commands : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    // The returned reference is taken before release, and points at the partial the set now owns.
    Ko_Par& Add(std::unique_ptr<Ko_Par> partial)
    {
        Ko_Par& added = *partial;
        set.AppendElem(partial.release());
        set.UpdateTimeSet();
        return added;
    }

    void Select(int partial, uint32_t first, uint32_t end)
    {
        set.Partial(partial)->selection.AddRange(first, end);
        // The selection is written directly, so the set bounds are recomputed to keep the
        // set-level selection fields in line with the partials, as KoSetInvariantsHold requires.
        KoEdit::UpdateSelectionBounds(set);
    }

    Ko_Par& P(int i) { return *set.Partial(i); }

    void Run(const std::function<KoEditResult()>& command)
    {
        const SetSnapshot before = Snapshot(set);
        const SetBounds beforeBounds = BoundsOf(set);
        const size_t groups = undo.GroupCount();
        const KoEditResult result = command();
        ASSERT_TRUE(result) << result.reason;
        // A successful command leaves its reason empty.
        EXPECT_TRUE(result.reason.empty());
        ASSERT_EQ(undo.GroupCount(), groups + 1);
        ExpectIncreasingTimes();
        EXPECT_TRUE(KoSetInvariantsHold(set)) << "after the command";
        const SetSnapshot after = Snapshot(set);
        const SetBounds afterBounds = BoundsOf(set);
        // A second round shows that undo and redo can be applied again after each other, not just
        // once.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo.PerformUndo(set));
            EXPECT_EQ(Snapshot(set), before) << "undo, round " << round;
            EXPECT_EQ(BoundsOf(set), beforeBounds) << "undo, round " << round;
            EXPECT_TRUE(KoSetInvariantsHold(set)) << "undo, round " << round;
            ASSERT_TRUE(undo.PerformRedo(set));
            EXPECT_EQ(Snapshot(set), after) << "redo, round " << round;
            EXPECT_EQ(BoundsOf(set), afterBounds) << "redo, round " << round;
            EXPECT_TRUE(KoSetInvariantsHold(set)) << "redo, round " << round;
        }
    }

    void Refuse(const std::function<KoEditResult()>& command, const char* reasonPart)
    {
        const SetSnapshot before = Snapshot(set);
        const size_t groups = undo.GroupCount();
        const KoEditResult result = command();
        EXPECT_FALSE(result);
        EXPECT_THAT(result.reason, testing::HasSubstr(reasonPart));
        // A refused command must leave every point and selection as it was.
        EXPECT_EQ(Snapshot(set), before);
        EXPECT_EQ(undo.GroupCount(), groups);
    }

    // Strictly increasing point times and cached values that agree with the
    // points.
    void ExpectIncreasingTimes()
    {
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            const Ko_Par& partial = P(i);
            for (int32_t k = 1; k < partial.PointCount(); ++k)
                ASSERT_LT(partial.Time(k - 1), partial.Time(k)) << "partial " << i << " point " << k;
            if (partial.PointCount() > 0) {
                EXPECT_EQ(partial.startTime, partial.Time(0));
                EXPECT_EQ(partial.endTime, partial.Time(partial.PointCount() - 1));
            }
        }
    }

    // One value of each point's row, in point order, for the given partial.
    std::vector<float> Column(int partial, int value)
    {
        std::vector<float> column;
        for (int32_t k = 0; k < P(partial).PointCount(); ++k)
            column.push_back(P(partial).Row(k)[value]);
        return column;
    }

    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    // The selected ranges in order, as pairs of first point and one past the last point.
    Ranges SelectionOf(int partial) { return Ranges(P(partial).selection.begin(), P(partial).selection.end()); }
};
