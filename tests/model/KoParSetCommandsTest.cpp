/*
 * Runs each set command through the Commands fixture, checking both the values it leaves and the
 * refusals it gives: split, join, fix selection gaps, insert, time reverse, frequency smooth and
 * flatten amplitude. Tests build partials with Add and mark point ranges with Select. Each command
 * goes to Run, or to Refuse with a fragment of the reason it must give. Results are read back
 * through P, Column and SelectionOf. Most expectations are worked numbers from the tracks built by
 * MakeTrack and MakePartial, with width 4 or 5 adding phase and noise columns.
 */
#include "KoCommandsFixture.h"
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "model/KoParSetCommands.h"
#include "model/KoCommandRecording.h"
#include "model/KoParSetEdit.h"
#include "model/KoUndoManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using testing::HasSubstr;

// Single-precision pi, used both for the expected phase run-on and for the vibrato and smoothing
// sines.
constexpr float kPi = 3.14159265f;

// A straight frequency ramp of 100 Hz per second: 240 Hz at 1.4 s, 250 Hz at 1.5 s and 300 Hz at
// 2.0 s.
float Rising(float t) { return 100.0f + 100.0f * t; }

// Split

TEST_F(Commands, SplitAtOneAndAHalfSecondsCutsAOneToTwoSecondPartialInTwo)
{
    // Width 4 adds a phase column of 0.25 times the point index. The marker at 1.5 s falls between
    // point 2 at 1.4 s and point 3 at 1.6 s.
    auto whole = MakeTrack(6, 1.0f, 0.2f, Rising, 4);  // 1.0, 1.2, ... 2.0 s
    float expected[4];
    // The values interpolated at 1.5 s are what both halves must show at the cut.
    ASSERT_TRUE(whole->InterpAllValues(1.5f, expected));
    // Point 2 carries phase 0.5, the start for the expected run-on.
    const float phaseAt14 = whole->Row(2)[kParPhase];
    Add(std::move(whole));

    Run([&] { return KoSplitPartialsAt(set, undo, 1.5f); });
    ASSERT_EQ(set.PartialCount(), 2);
    EXPECT_EQ(P(0).startTime, 1.0f);
    EXPECT_EQ(P(0).endTime, 1.5f);
    EXPECT_EQ(P(1).startTime, 1.5f);
    EXPECT_FLOAT_EQ(P(1).endTime, 2.0f);
    // The first half keeps 1.0, 1.2 and 1.4 s and gains a 1.5 s end. The second half gains a 1.5 s
    // start before 1.6, 1.8 and 2.0 s.
    EXPECT_EQ(P(0).PointCount(), 4);
    EXPECT_EQ(P(1).PointCount(), 4);
    const float* end = P(0).Row(3);
    const float* start = P(1).Row(0);
    // The new end of the first half and the new start of the second must be the same point, value
    // for value.
    EXPECT_TRUE(std::equal(end, end + 4, start));
    EXPECT_FLOAT_EQ(end[kParFrequency], expected[kParFrequency]);
    EXPECT_FLOAT_EQ(end[kParAmplitude], expected[kParAmplitude]);
    // The phase runs on from 1.4 s at the mean frequency (245 Hz) for 0.1 s.
    const float runOn = std::remainder(phaseAt14 + 2 * kPi * 245.0f * 0.1f, 2 * kPi);
    // The expected phase is 0.5 + 2π × 245 × 0.1, wrapped by std::remainder into −π..π. Here 245
    // Hz is the mean of Rising(1.4) and Rising(1.5).
    EXPECT_NEAR(end[kParPhase], runOn, 1e-3f);
    EXPECT_EQ(set.maxTime, P(1).endTime);
}

TEST_F(Commands, SplitAtABreakpointSharesItAndJoinPutsThePartialBack)
{
    // Five points at 0, 0.5, 1.0, 1.5 and 2.0 s, so the marker lands exactly on point 2.
    Add(MakeTrack(5, 0.0f, 0.5f, Rising, 5));
    const std::vector<float> original = PointsOf(P(0));
    set.SelectAll();
    Run([&] { return KoSplitPartialsAt(set, undo, 1.0f); });
    ASSERT_EQ(set.PartialCount(), 2);
    // The first 15 values are points 0 to 2 at width 5, and the second half starts at value 10,
    // which is point 2. The breakpoint appears in both halves, and no interpolated point is added.
    EXPECT_EQ(PointsOf(P(0)), std::vector<float>(original.begin(), original.begin() + 15));
    EXPECT_EQ(PointsOf(P(1)), std::vector<float>(original.begin() + 10, original.end()));
    // With the whole partial selected, each half comes out fully selected over its three points.
    EXPECT_EQ(SelectionOf(0), (Ranges{{0, 3}}));
    EXPECT_EQ(SelectionOf(1), (Ranges{{0, 3}}));

    // Joining the two halves must drop the shared breakpoint again and give back the original
    // values and a full selection.
    Run([&] { return KoJoinPartials(set, undo); });
    ASSERT_EQ(set.PartialCount(), 1);
    EXPECT_EQ(PointsOf(P(0)), original);
    EXPECT_EQ(SelectionOf(0), (Ranges{{0, 5}}));
}

TEST_F(Commands, SplitCarriesTheSelectionAndLeavesUnselectedPartialsWhole)
{
    // Two tracks with points at 0, 1, ... 5 s; only points 2 to 4 of the rising one are selected.
    Add(MakeTrack(6, 0.0f, 1.0f, Rising));
    Add(MakeTrack(6, 0.0f, 1.0f, Steady440));
    Select(0, 2, 5);  // points at 2, 3, 4 s
    Run([&] { return KoSplitPartialsAt(set, undo, 3.5f); });
    // Only the selected partial is cut. Its later half lands at index 2, so the 440 Hz partial at
    // index 1 keeps all six points.
    ASSERT_EQ(set.PartialCount(), 3);
    EXPECT_EQ(P(1).PointCount(), 6);
    EXPECT_EQ(SelectionOf(0), (Ranges{{2, 5}}));  // 2, 3 and the new 3.5 s end
    EXPECT_EQ(SelectionOf(2), (Ranges{{0, 2}}));  // the new 3.5 s start and 4
    // The cut at 3.5 s lies inside the selection, so the selection's time bounds stay 2 to 4 s.
    EXPECT_EQ(set.selMinTime, 2.0f);
    EXPECT_EQ(set.selMaxTime, 4.0f);
}

TEST_F(Commands, SplitRefusesWhereNothingSoundsInsideAPartial)
{
    Add(MakeTrack(3, 1.0f, 0.5f, Steady440));        // 1 .. 2 s
    Add(MakePartial({{1.5f, 200, 0.1f}}));         // one point
    // 0.5 and 3.0 s lie outside the first partial, 1.0 and 2.0 s lie on its ends, and the
    // one-point partial has no span to cut. None of these markers falls strictly inside a partial.
    for (const float marker : {0.5f, 1.0f, 2.0f, 3.0f})
        Refuse([&] { return KoSplitPartialsAt(set, undo, marker); }, "nothing to split");
    // Once only the one-point partial is selected, 1.5 s is refused even though it lies inside the
    // unselected partial.
    Select(1, 0, 1);
    Refuse([&] { return KoSplitPartialsAt(set, undo, 1.5f); }, "No selected partial");
}

TEST_F(Commands, SplitAndInsertInALargeSetRecordOnlyThePartialsTheyChange)
{
    // Twenty partials of four width-4 points, partial i spanning i to i + 0.75 s.
    for (int i = 0; i < 20; ++i)
        Add(MakeTrack(4, float(i), 0.25f, Steady440, 4));  // i .. i + 0.75 s
    // Undo and redo have flushed every record by the time Run returns.
    const auto cacheBytes = [&](int list) { return long(std::filesystem::file_size(undo.CachePath(list))); };
    // One undo record is a flattened header plus 4 points of 4 floats.
    const long record = long(kFlattenedHeaderSize) + 4 * 4 * sizeof(float);

    // 5.6 s lies only inside partial 5, which spans 5 to 5.75 s, so the undo cache must hold
    // exactly one record.
    Run([&] { return KoSplitPartialsAt(set, undo, 5.6f); });
    EXPECT_EQ(set.PartialCount(), 21);
    EXPECT_EQ(cacheBytes(KoUndoManager::kUndoList), record);

    Ko_ParSet clip(0, true);
    clip.AppendElem(MakeTrack(2, 0.0f, 0.5f, Rising, 4).release());
    clip.UpdateTimeSet();
    const long undoBefore = cacheBytes(KoUndoManager::kUndoList);
    Run([&] { return KoInsertPartials(set, undo, clip, 18.0f); });
    EXPECT_FLOAT_EQ(P(19).startTime, 19.5f);
    // The clip spans 0 to 0.5 s, so partials 18 and 19 move 0.5 s later; partial 19 now starts at
    // 19.5 s. Only those two add records to the undo cache.
    EXPECT_EQ(cacheBytes(KoUndoManager::kUndoList) - undoBefore, 2 * record);  // partials 18 and 19
}

// Join

TEST_F(Commands, JoinBridgesEachGapWithAStraightSegment)
{
    // Partial 0 is wholly selected; partial 2 has only point 1 selected. Join orders the selected
    // partials by time, so partial 2 at 1.0 s comes first.
    Add(MakeTrack(3, 2.0f, 0.1f, Rising));   // 2.0 .. 2.2 s, joined second
    Add(MakeTrack(2, 0.0f, 0.5f, Steady440));   // not selected
    Add(MakeTrack(3, 1.0f, 0.1f, Steady440));   // 1.0 .. 1.2 s, joined first
    Select(0, 0, 3);
    Select(2, 1, 2);
    Run([&] { return KoJoinPartials(set, undo); });
    ASSERT_EQ(set.PartialCount(), 2);
    const Ko_Par& joined = P(0);
    ASSERT_EQ(joined.PointCount(), 6);
    EXPECT_EQ(joined.startTime, 1.0f);
    EXPECT_FLOAT_EQ(joined.endTime, 2.2f);
    float middle[3];
    ASSERT_TRUE(joined.InterpAllValues(1.6f, middle));
    // The gap runs from 440 Hz at 1.2 s to Rising(2.0) = 300 Hz at 2.0 s. A straight segment gives
    // the mean, 370 Hz, at its middle, 1.6 s.
    EXPECT_FLOAT_EQ(middle[kParFrequency], 0.5f * (440.0f + Rising(2.0f)));
    // Point 1 of the earlier partial stays selected, and the later partial's three selected points
    // move up by three to indices 3 to 5.
    EXPECT_EQ(SelectionOf(0), (Ranges{{1, 2}, {3, 6}}));
    EXPECT_EQ(P(1).PointCount(), 2);
}

TEST_F(Commands, JoinRefusesOverlapsAndLoneSelections)
{
    Add(MakeTrack(3, 1.0f, 0.5f, Steady440));   // 1 .. 2 s
    Add(MakeTrack(3, 1.9f, 0.5f, Rising));   // 1.9 .. 2.9 s
    Add(MakeTrack(3, 5.0f, 0.5f, Rising));
    // With nothing selected the join is refused. With one partial selected it is also refused.
    // Once all three partials are selected, the first two overlap between 1.9 and 2.0 s.
    Refuse([&] { return KoJoinPartials(set, undo); }, "Select the partials");
    Select(0, 0, 1);
    Refuse([&] { return KoJoinPartials(set, undo); }, "two or more");
    Select(1, 2, 3);
    Select(2, 0, 3);
    Refuse([&] { return KoJoinPartials(set, undo); }, "overlap");
}

// Fix Selection Gaps

TEST_F(Commands, FixSelectionGapsFillsEachPartialBetweenItsFirstAndLastSelectedPoint)
{
    Add(MakeRamp(10));
    Add(MakeRamp(10));
    Add(MakeRamp(10));
    Select(0, 1, 3);
    Select(0, 5, 6);
    Select(0, 8, 9);
    Select(1, 4, 7);
    // Partial 0's runs [1,3), [5,6) and [8,9) merge into [1,9). Partial 1's single run has no gap,
    // and partial 2 stays unselected.
    Run([&] { return KoFixSelectionGaps(set, undo); });
    EXPECT_EQ(SelectionOf(0), (Ranges{{1, 9}}));
    EXPECT_EQ(SelectionOf(1), (Ranges{{4, 7}}));
    EXPECT_TRUE(SelectionOf(2).empty());
    // A second pass finds nothing to fill and is refused, and with no selection at all the refusal
    // reason is a different one.
    Refuse([&] { return KoFixSelectionGaps(set, undo); }, "no gaps");
    set.SelectNone();
    Refuse([&] { return KoFixSelectionGaps(set, undo); }, "Nothing is selected");
}

// Insert

TEST_F(Commands, InsertShiftsEveryPartialStartingAtOrAfterTheMarkerByThePastedLength)
{
    Add(MakeTrack(3, 0.0f, 0.5f, Steady440));   // before the marker
    Add(MakeTrack(3, 1.0f, 0.2f, Steady440));   // starts before, ends after: stays
    Add(MakeTrack(3, 1.5f, 0.25f, Rising));  // starts after: moves
    Add(MakeTrack(2, 1.2f, 0.1f, Rising));   // starts at the marker: moves
    Select(0, 0, 1);
    Ko_ParSet clip(0, true);
    // The clip's two partials span 0.25 to 0.75 s, so everything starting at or after the marker
    // moves by 0.5 s. The clip's start lines up with the marker, which puts the pasted partials at
    // 1.2 s and 1.45 to 1.7 s.
    clip.AppendElem(MakeTrack(2, 0.25f, 0.25f, Steady440).release());
    clip.AppendElem(MakeTrack(2, 0.5f, 0.25f, Rising).release());  // the clip spans 0.25 .. 0.75 s
    clip.UpdateTimeSet();

    Run([&] { return KoInsertPartials(set, undo, clip, 1.2f); });
    ASSERT_EQ(set.PartialCount(), 6);
    EXPECT_EQ(P(0).startTime, 0.0f);
    // Partial 1 starts at 1.0 s, before the marker, so it stays even though it runs on to 1.4 s.
    EXPECT_EQ(P(1).startTime, 1.0f);
    EXPECT_FLOAT_EQ(P(2).startTime, 2.0f);
    EXPECT_FLOAT_EQ(P(2).endTime, 2.5f);
    EXPECT_FLOAT_EQ(P(3).startTime, 1.7f);
    EXPECT_FLOAT_EQ(P(4).startTime, 1.2f);
    EXPECT_FLOAT_EQ(P(5).endTime, 1.7f);
    EXPECT_FALSE(P(0).HasSelection());
    // The pasted partials, appended at indices 4 and 5, take over the selection from partial 0.
    EXPECT_TRUE(P(4).HasSelection() && P(5).HasSelection());
    EXPECT_FLOAT_EQ(set.selMinTime, 1.2f);
}

TEST_F(Commands, InsertRefusesWithoutAMarkerOrAClip)
{
    Add(MakeRamp(3));
    Ko_ParSet clip(0, true);
    // An empty clip is refused, a negative marker is refused, and so is pasting a set into itself.
    Refuse([&] { return KoInsertPartials(set, undo, clip, 1.0f); }, "clipboard");
    clip.AppendElem(MakeRamp(3).release());
    clip.UpdateTimeSet();
    Refuse([&] { return KoInsertPartials(set, undo, clip, -1.0f); }, "marker");
    Refuse([&] { return KoInsertPartials(set, undo, set, 1.0f); }, "itself");
}

// Time Reverse

TEST_F(Commands, ReverseMirrorsWholePartialsInTheSetsSpanAndTwiceGivesTheOriginal)
{
    // The set spans 1 to 3 s, so each time t mirrors to 4 − t. The first partial, 1 to 1.75 s,
    // becomes 2.25 to 3 s, and the second, 2 to 3 s, becomes 1 to 2 s.
    Add(MakeTrack(4, 1.0f, 0.25f, Rising, 5));   // 1 .. 1.75 s
    Add(MakeTrack(3, 2.0f, 0.5f, Steady440, 5));    // 2 .. 3 s
    const SetSnapshot original = Snapshot(set);
    const std::vector<float> frequencies = Column(0, kParFrequency);
    const std::vector<float> phases = Column(0, kParPhase);

    Run([&] { return KoTimeReverse(set, undo); });
    EXPECT_FLOAT_EQ(P(0).startTime, 2.25f);
    EXPECT_FLOAT_EQ(P(0).endTime, 3.0f);
    EXPECT_FLOAT_EQ(P(1).startTime, 1.0f);
    EXPECT_EQ(Column(0, kParFrequency), std::vector<float>(frequencies.rbegin(), frequencies.rend()));
    std::vector<float> negated;
    for (auto phase = phases.rbegin(); phase != phases.rend(); ++phase)
        negated.push_back(-*phase);
    // Besides reversing the point order, the reverse negates each phase.
    EXPECT_EQ(Column(0, kParPhase), negated);
    EXPECT_EQ(set.minTime, 1.0f);

    Run([&] { return KoTimeReverse(set, undo); });
    const SetSnapshot twice = Snapshot(set);
    ASSERT_EQ(twice.partials.size(), original.partials.size());
    for (size_t i = 0; i < twice.partials.size(); ++i) {
        const auto& a = twice.partials[i].points;
        const auto& b = original.partials[i].points;
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], k % 5 == 0 ? 1e-6f : 0.0f) << "partial " << i << " value " << k;
    }
}

TEST_F(Commands, ReverseMirrorsSelectedBlocksWithinTheSelectionsSpan)
{
    // With the second partial's 0.5 s point also selected, the span runs from 0.1 to 0.5 s, so
    // each selected time t mirrors to 0.6 − t.
    Add(MakePartial({{0, 100, 0.1f}, {0.1f, 110, 0.1f}, {0.2f, 120, 0.1f}, {0.3f, 130, 0.1f}, {1, 200, 0.1f}}));
    Add(MakePartial({{0.5f, 300, 0.1f}}));
    Select(0, 1, 4);  // 0.1 .. 0.3 s
    Select(1, 0, 1);  // 0.5 s: the span is 0.1 .. 0.5 s
    Run([&] { return KoTimeReverse(set, undo); });
    EXPECT_THAT(Column(0, kParTime), testing::Pointwise(testing::FloatEq(), {0.0f, 0.3f, 0.4f, 0.5f, 1.0f}));
    // The block at 0.1, 0.2 and 0.3 s lands at 0.5, 0.4 and 0.3 s and is reordered, so its
    // frequencies read 130, 120, 110. The unselected points 0 and 4 keep their places.
    EXPECT_EQ(Column(0, kParFrequency), (std::vector<float>{100, 130, 120, 110, 200}));
    EXPECT_FLOAT_EQ(P(1).startTime, 0.1f);
    EXPECT_EQ(SelectionOf(0), (Ranges{{1, 4}}));
    EXPECT_FLOAT_EQ(set.selMinTime, 0.1f);
    EXPECT_FLOAT_EQ(set.selMaxTime, 0.5f);
}

TEST_F(Commands, ReverseTurnsABlockThatWouldNotFitAroundInPlace)
{
    Add(MakeTrack(10, 0.0f, 0.1f, Rising));  // 0 .. 0.9 s
    Add(MakeTrack(3, 0.4f, 0.1f, Steady440));   // 0.4 .. 0.6 s
    // In the span 0.4 to 0.7 s the block at 0.6 and 0.7 s would mirror onto 0.5 and 0.4 s, where
    // the unselected points 4 and 5 already lie.
    Select(0, 6, 8);                         // 0.6 .. 0.7 s would go to 0.4 .. 0.5 s
    Select(1, 0, 3);                         // the span is 0.4 .. 0.7 s
    Run([&] { return KoTimeReverse(set, undo); });
    EXPECT_FLOAT_EQ(P(0).Time(6), 0.6f);
    EXPECT_FLOAT_EQ(P(0).Time(7), 0.7f);
    EXPECT_FLOAT_EQ(P(0).Row(6)[kParFrequency], Rising(0.7f));
    // The block instead keeps its times and swaps its values, so point 6 takes Rising(0.7) and
    // point 7 takes Rising(0.6).
    EXPECT_FLOAT_EQ(P(0).Row(7)[kParFrequency], Rising(0.6f));
    EXPECT_FLOAT_EQ(P(1).startTime, 0.5f);
    // The second partial, wholly selected, mirrors within the span from 0.4 to 0.6 s onto 0.5 to
    // 0.7 s.
    EXPECT_FLOAT_EQ(P(1).endTime, 0.7f);
}

// The block ends on a time the next point shares: the mirror within the
// selection's span does not fit, and the mirror in place must not lift the
// last time past that next point.
TEST_F(Commands, ReverseKeepsOrderWhenTheNextPointSharesTheLastTime)
{
    // Points 1 and 2 share 0.1 s, and points 3 and 4 share 0.3 s.
    Add(MakePartial({{0.0f, 100, 0.1f}, {0.1f, 110, 0.1f}, {0.1f, 115, 0.1f}, {0.3f, 120, 0.1f},
                     {0.3f, 130, 0.1f}, {0.4f, 140, 0.1f}}));
    Add(MakeTrack(3, 0.3f, 0.1f, Steady440));
    Select(0, 1, 4);  // 0.1, 0.1, 0.3 s; point 4 also lies at 0.3 s
    Select(1, 2, 3);  // the span ends at 0.5 s: mirrored in it the block would pass point 4
    const SetSnapshot before = Snapshot(set);
    // Called directly rather than through Run, so the undo is performed and compared here.
    ASSERT_TRUE(KoTimeReverse(set, undo));
    EXPECT_LE(P(0).Time(3), P(0).Time(4));
    EXPECT_TRUE(KoSetInvariantsHold(set));
    ASSERT_TRUE(undo.PerformUndo(set));
    EXPECT_EQ(Snapshot(set), before);
}

TEST_F(Commands, ReverseRefusesAnEmptySet)
{
    Refuse([&] { return KoTimeReverse(set, undo); }, "no partials");
}

// Frequency Smooth

TEST_F(Commands, SmoothingLeavesASteadyPartialAndReducesAVibratosDepth)
{
    const auto vibrato = [](float t) { return 440.0f + 20.0f * std::sin(2 * kPi * 6.0f * t); };
    // Four hundred points 5 ms apart cover 2 s; width 4 adds a phase column.
    Add(MakeTrack(400, 0.0f, 0.005f, Steady440, 4));
    Add(MakeTrack(400, 0.0f, 0.005f, vibrato, 4));
    const std::vector<float> steady = PointsOf(P(0));
    Run([&] { return KoFrequencySmooth(set, undo, 100.0f); });
    // A constant frequency averages to itself, so every value must stay bit for bit the same.
    EXPECT_EQ(PointsOf(P(0)), steady);

    // A 100 ms average of a 6 Hz sine keeps sin(0.6 pi) / (0.6 pi) of it.
    const float kept = std::sin(0.6f * kPi) / (0.6f * kPi);
    float low = 1e9f, high = -1e9f;
    // Measures only points 50 to 349, leaving 0.25 s at each end out.
    for (int32_t k = 50; k < 350; ++k) {
        low = std::min(low, P(1).Row(k)[kParFrequency]);
        high = std::max(high, P(1).Row(k)[kParFrequency]);
    }
    EXPECT_NEAR(0.5f * (high - low), 20.0f * kept, 0.3f);
    EXPECT_NEAR(0.5f * (high + low), 440.0f, 0.3f);
    const std::vector<float> smoothed = Column(1, kParFrequency);
    // The smoothed partial's cached maximum must match its new frequencies exactly.
    EXPECT_EQ(P(1).maxFreq, *std::max_element(smoothed.begin(), smoothed.end()));
}

TEST_F(Commands, SmoothingChangesOnlyTheSelectedFrequencies)
{
    // t × 100 rounds to the point index, so odd points sit at 500 Hz and even points at 300 Hz.
    const auto zigzag = [](float t) { return int(std::lround(t * 100)) % 2 ? 500.0f : 300.0f; };
    Add(MakeTrack(20, 0.0f, 0.01f, zigzag));
    Select(0, 5, 10);
    const std::vector<float> before = Column(0, kParFrequency);
    Run([&] { return KoFrequencySmooth(set, undo, 30.0f); });
    const std::vector<float> after = Column(0, kParFrequency);
    for (size_t k = 0; k < after.size(); ++k) {
        if (k >= 5 && k < 10)
            EXPECT_NEAR(after[k], 400.0f, 34.0f) << k;
        else
            EXPECT_EQ(after[k], before[k]) << k;
    }
    // Zero, negative, NaN and infinite widths are all refused with a reason about milliseconds.
    for (const float width : {0.0f, -5.0f, NAN, INFINITY})
        Refuse([&] { return KoFrequencySmooth(set, undo, width); }, "milliseconds");
}

// Flatten Amplitude

TEST_F(Commands, FlattenSetsTheSelectedAmplitudesToALevelOrToEachPartialsMean)
{
    Add(MakeTrack(4, 0.0f, 0.1f, Steady440, 4));
    Add(MakeTrack(4, 0.0f, 0.1f, Steady440, 4));
    for (int32_t k = 0; k < 4; ++k)
        P(1).Row(k)[kParAmplitude] = 0.1f * float(k + 1);
    Select(0, 1, 3);
    // −20 dB is an amplitude of 10^(−20/20) = 0.1. The selected points 1 and 2 of partial 0 become
    // 0.1, and partial 1, being unselected, keeps its values.
    Run([&] { return KoFlattenAmplitude(set, undo, -20.0f); });
    EXPECT_EQ(Column(0, kParAmplitude), (std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(Column(1, kParAmplitude)[0], 0.1f);

    set.SelectNone();
    // With no selection and no level, each partial gets its own mean amplitude; for partial 1 that
    // is (0.1 + 0.2 + 0.3 + 0.4) / 4 = 0.25.
    Run([&] { return KoFlattenAmplitude(set, undo, std::nullopt); });
    for (const float amplitude : Column(1, kParAmplitude))
        EXPECT_FLOAT_EQ(amplitude, 0.25f);
    for (const float level : {NAN, 1000.0f, 100.01f, -200.01f, -INFINITY})
        Refuse([&] { return KoFlattenAmplitude(set, undo, level); }, "between -200 and 100 dB");
    // The ends of the −200 to 100 dB range are accepted, while the values just past them are
    // refused.
    for (const float level : {-200.0f, 100.0f})
        Run([&] { return KoFlattenAmplitude(set, undo, level); });
}

}
