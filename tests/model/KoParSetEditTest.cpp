/*
 * Drives the KoEdit transforms and structural edits and checks the undo history they leave. A
 * table of cases each builds a scene, runs one edit that records its own undo group, and states
 * the values expected. A single test then runs every case, comparing snapshots before and after
 * and checking the set invariants. It also undoes and redoes twice and repeats the expectations
 * after each redo. The remaining tests cover refused factors and amounts, edits with no selection
 * to work on, the combined time and frequency shift, structural edits recording into the manager
 * passed in, and Select All.
 */
#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "model/KoEditRecording.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

namespace {

using Selection = std::vector<std::tuple<int, uint32_t, uint32_t>>;  // partial, first, end

// Selects the given runs and sets the selection's time bounds, as the view's
// selection tools leave them.
void SelectRuns(Ko_ParSet& set, const Selection& runs)
{
    for (const auto& [partial, first, end] : runs)
        set.Partial(partial)->selection.AddRange(first, end);
    // Sets the selection's time bounds once all runs are added, from the selected points' times.
    KoEdit::UpdateSelectionBounds(set);
}

std::vector<float> Column(const Ko_Par& partial, int value)
{
    std::vector<float> column;
    for (int32_t i = 0; i < partial.PointCount(); ++i)
        column.push_back(partial.Row(i)[value]);
    return column;
}

// A transform command as the document runs it: targets, the undo bracket,
// the edit.
bool RecordedTransform(Ko_ParSet& set, KoUndoManager& undo, bool ripple,
                       const std::function<bool(bool all)>& edit)
{
    bool all = true;
    if (!KoEdit::Targets(set, all))
        return false;
    // Rippled partials are gathered only in selection mode and only when the edit asks for ripple.
    const std::vector<int32_t> rippled = ripple && !all ? KoEdit::RippledPartials(set) : std::vector<int32_t>{};
    // The undo record is taken before the edit and the redo record after it, with the same target
    // mode and rippled list. Both records therefore cover the same partials.
    KoEdit::RecordEditUndo(undo, set, all, rippled);
    const bool done = edit(all);
    KoEdit::RecordEditRedo(undo, set, all, rippled);
    return done;
}

// Partials A (100, 200, 300 Hz at 0, 0.25, 0.5 s) and B (400, 500 Hz).
void TwoPartials(Ko_ParSet& set)
{
    // A has amplitude 0.1 and B amplitude 0.2, so amplitude edits show which partial was changed.
    set.AppendElem(MakePartial({{0, 100, 0.1f}, {0.25f, 200, 0.1f}, {0.5f, 300, 0.1f}}).release());
    set.AppendElem(MakePartial({{0, 400, 0.2f}, {0.25f, 500, 0.2f}}).release());
    set.UpdateTimeSet();
}

// The selection S from 1 s to 2 s, a partial before it, one overlapping its
// end and two after it; `selectedFirst` puts S before or after the later
// partials in the set.
void RippleScene(Ko_ParSet& set, bool selectedFirst)
{
    // S spans 1 to 2 s. The partial at 400 Hz starts after S, the one at 100 Hz ends before it,
    // the one at 200 Hz starts inside S and ends after it, and the one at 500 Hz starts at 4 s.
    auto selected = MakePartial({{1.0f, 300, 0.1f}, {1.5f, 300, 0.1f}, {2.0f, 300, 0.1f}});
    auto later = MakePartial({{2.5f, 400, 0.1f}, {3.0f, 400, 0.1f}});
    if (selectedFirst)
        set.AppendElem(selected.release());
    set.AppendElem(later.release());
    set.AppendElem(MakePartial({{0, 100, 0.1f}, {0.5f, 100, 0.1f}}).release());
    set.AppendElem(MakePartial({{1.5f, 200, 0.1f}, {3.0f, 200, 0.1f}}).release());
    set.AppendElem(MakePartial({{4.0f, 500, 0.1f}, {4.5f, 500, 0.1f}}).release());
    if (!selectedFirst)
        set.AppendElem(selected.release());
    set.UpdateTimeSet();
    // S sits at index 0 when placed first and at index 4 when placed last; all three of its points
    // are selected.
    SelectRuns(set, {{selectedFirst ? 0 : 4, 0, 3}});
}

// Finds a partial by its first point's frequency, because the two ripple scenes put the partials
// at different indices. It throws when no partial matches.
const Ko_Par& PartialStartingAt(const Ko_ParSet& set, float frequency)
{
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        if (set.Partial(i)->Row(0)[kParFrequency] == frequency)
            return *set.Partial(i);
    }
    throw std::runtime_error("no such partial");
}

struct EditCase {
    const char* name;
    std::function<void(Ko_ParSet&)> scene;
    std::function<bool(Ko_ParSet&, KoUndoManager&)> edit;  // records its own undo step
    std::function<void(const Ko_ParSet&)> expect;
};

const EditCase kEditCases[] = {
    {"transpose the selection by 12 semitones",
     [](Ko_ParSet& set) { TwoPartials(set); SelectRuns(set, {{0, 1, 3}}); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         // A ratio of 2 doubles only the selected points 1 and 2 of A, from 200 and 300 Hz to 400
         // and 600 Hz; point 0 keeps 100 Hz.
         return RecordedTransform(set, undo, false,
                                  [&](bool all) { return KoEdit::Transpose(set, std::exp2(12.0f / 12), all); });
     },
     [](const Ko_ParSet& set) {
         EXPECT_EQ(Column(*set.Partial(0), kParFrequency), (std::vector<float>{100, 400, 600}));
         EXPECT_EQ(set.Partial(0)->maxFreq, 600);
         EXPECT_EQ(Column(*set.Partial(1), kParFrequency), (std::vector<float>{400, 500}));
     }},
    {"transpose everything by -12 semitones",
     TwoPartials,
     [](Ko_ParSet& set, KoUndoManager& undo) {
         // With no selection every partial is halved, which lowers B's cached minimum to 200 Hz.
         return RecordedTransform(set, undo, false,
                                  [&](bool all) { return KoEdit::Transpose(set, std::exp2(-12.0f / 12), all); });
     },
     [](const Ko_ParSet& set) {
         EXPECT_EQ(Column(*set.Partial(0), kParFrequency), (std::vector<float>{50, 100, 150}));
         EXPECT_EQ(Column(*set.Partial(1), kParFrequency), (std::vector<float>{200, 250}));
         EXPECT_EQ(set.Partial(1)->minFreq, 200);
     }},
    {"transpose by 0 semitones is still an edit",
     [](Ko_ParSet& set) { TwoPartials(set); SelectRuns(set, {{1, 0, 2}}); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         // A ratio of exactly 1 is accepted and still records one undo group, though no value
         // changes.
         return RecordedTransform(set, undo, false,
                                  [&](bool all) { return KoEdit::Transpose(set, std::exp2(0.0f), all); });
     },
     [](const Ko_ParSet& set) { EXPECT_EQ(Column(*set.Partial(1), kParFrequency), (std::vector<float>{400, 500})); }},
    {"change the selected amplitudes by +6 dB",
     [](Ko_ParSet& set) { TwoPartials(set); SelectRuns(set, {{1, 1, 2}}); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         // +6 dB scales point 1 of B by 10^0.3 ≈ 1.995, from 0.2 to about 0.399; point 0 of B and
         // all of A stay as they were.
         return RecordedTransform(set, undo, false, [&](bool all) { return KoEdit::ScaleAmp(set, 6, all); });
     },
     [](const Ko_ParSet& set) {
         EXPECT_EQ(set.Partial(1)->Row(0)[kParAmplitude], 0.2f);
         EXPECT_NEAR(set.Partial(1)->Row(1)[kParAmplitude], 0.2 * std::pow(10.0, 0.3), 1e-6);
         EXPECT_EQ(Column(*set.Partial(0), kParAmplitude), (std::vector<float>{0.1f, 0.1f, 0.1f}));
     }},
    {"ripple stretch by 2, selection first in the set",
     [](Ko_ParSet& set) { RippleScene(set, true); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         return RecordedTransform(set, undo, true,
                                  [&](bool all) { return KoEdit::ScaleTime(set, 2, true, true, all); });
     },
     [](const Ko_ParSet& set) {
         // S stretches from its start at 1 s, so t becomes 1 + 2(t − 1) and its end moves from 2
         // to 3 s.
         EXPECT_EQ(Column(PartialStartingAt(set, 300), kParTime), (std::vector<float>{1, 2, 3}));
         EXPECT_EQ(set.selMaxTime, 3);
         // The partials that start after S move by the same 1 s: 400 Hz to 3.5–4 s and 500 Hz to
         // 5–5.5 s.
         EXPECT_EQ(Column(PartialStartingAt(set, 400), kParTime), (std::vector<float>{3.5f, 4}));
         EXPECT_EQ(Column(PartialStartingAt(set, 500), kParTime), (std::vector<float>{5, 5.5f}));
         EXPECT_EQ(Column(PartialStartingAt(set, 100), kParTime), (std::vector<float>{0, 0.5f}));
         // The partial that starts inside S's span keeps its times, and so does the one at 100 Hz
         // that ends before it.
         EXPECT_EQ(Column(PartialStartingAt(set, 200), kParTime), (std::vector<float>{1.5f, 3}));
         EXPECT_EQ(set.maxTime, 5.5f);
     }},
    {"ripple stretch by 2, selection last in the set",
     [](Ko_ParSet& set) { RippleScene(set, false); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         return RecordedTransform(set, undo, true,
                                  [&](bool all) { return KoEdit::ScaleTime(set, 2, true, true, all); });
     },
     [](const Ko_ParSet& set) {
         EXPECT_EQ(Column(PartialStartingAt(set, 300), kParTime), (std::vector<float>{1, 2, 3}));
         EXPECT_EQ(Column(PartialStartingAt(set, 400), kParTime), (std::vector<float>{3.5f, 4}));
         EXPECT_EQ(Column(PartialStartingAt(set, 500), kParTime), (std::vector<float>{5, 5.5f}));
         EXPECT_EQ(Column(PartialStartingAt(set, 200), kParTime), (std::vector<float>{1.5f, 3}));
     }},
    {"stretch of everything keeps the document's start",
     [](Ko_ParSet& set) { RippleScene(set, true); set.SelectNone(); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         // With nothing selected every time doubles from the document's start at 0, so the 500 Hz
         // partial at 4 to 4.5 s moves to 8 to 9 s.
         return RecordedTransform(set, undo, true,
                                  [&](bool all) { return KoEdit::ScaleTime(set, 2, true, true, all); });
     },
     [](const Ko_ParSet& set) {
         EXPECT_EQ(Column(PartialStartingAt(set, 100), kParTime), (std::vector<float>{0, 1}));
         EXPECT_EQ(Column(PartialStartingAt(set, 300), kParTime), (std::vector<float>{2, 3, 4}));
         EXPECT_EQ(Column(PartialStartingAt(set, 500), kParTime), (std::vector<float>{8, 9}));
         EXPECT_EQ(PartialStartingAt(set, 500).startTime, 8);
         EXPECT_EQ(set.maxTime, 9);
     }},
    {"frequency flip within the selected partials' range",
     [](Ko_ParSet& set) {
         set.AppendElem(MakePartial({{0, 200, 0.1f}, {0.1f, 300, 0.1f}, {0.2f, 500, 0.1f}}).release());
         set.AppendElem(MakePartial({{0, 600, 0.1f}, {0.1f, 800, 0.1f}}).release());
         set.AppendElem(MakePartial({{0, 1000, 0.1f}, {0.1f, 1200, 0.1f}}).release());
         set.UpdateTimeSet();
         // The selected partials 0 and 1 span 200 to 800 Hz, so a flipped frequency f becomes 1000
         // − f.
         SelectRuns(set, {{0, 1, 3}, {1, 0, 1}});
     },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         KoEdit::RecordEditUndo(undo, set, false);
         const bool done = KoEdit::FlipFreq(set);
         KoEdit::RecordEditRedo(undo, set, false);
         return done;
     },
     [](const Ko_ParSet& set) {
         // Point 1 of partial 0 flips from 300 to 700 Hz and point 2 from 500 to 500 Hz; partial
         // 1's selected 600 Hz becomes 400 Hz.
         EXPECT_EQ(Column(*set.Partial(0), kParFrequency), (std::vector<float>{200, 700, 500}));
         EXPECT_EQ(Column(*set.Partial(1), kParFrequency), (std::vector<float>{400, 800}));
         EXPECT_EQ(set.Partial(1)->minFreq, 400);
         // Partial 2 has no selected points and so keeps its frequencies.
         EXPECT_EQ(Column(*set.Partial(2), kParFrequency), (std::vector<float>{1000, 1200}));
     }},
    {"paste at the marker 1.5 s",
     [](Ko_ParSet& set) { TwoPartials(set); SelectRuns(set, {{1, 0, 1}}); },
     [](Ko_ParSet& set, KoUndoManager& undo) {
         Ko_ParSet clip(0, true);
         clip.AppendElem(MakePartial({{0.75f, 700, 0.1f}, {0.875f, 700, 0.1f}}).release());
         clip.AppendElem(MakePartial({{0.5f, 600, 0.1f}, {0.625f, 600, 0.1f}}).release());
         clip.UpdateMinMaxTime();
         // The clip starts at 0.5 s, so the marker at 1.5 s moves it 1 s later. Paste records its
         // own undo group, so no recording bracket surrounds it.
         return KoEdit::Paste(set, clip, 1.5f, undo);
     },
     [](const Ko_ParSet& set) {
         ASSERT_EQ(set.PartialCount(), 4);
         EXPECT_EQ(set.Partial(2)->startTime, 1.75f);
         // The pasted partials are appended in clip order: 700 Hz at index 2 from 1.75 s and 600
         // Hz at index 3 from 1.5 s.
         EXPECT_EQ(set.Partial(3)->startTime, 1.5f);
         EXPECT_EQ(set.minTime, 0);
         EXPECT_EQ(set.maxTime, 1.875f);
         EXPECT_FALSE(set.Partial(1)->HasSelection());
         EXPECT_TRUE(set.Partial(2)->HasSelection() && set.Partial(3)->HasSelection());
         EXPECT_EQ(set.selMinTime, 1.5f);
     }},
};

// Each edit changes the set as it should, and undo and redo then bring back
// exactly the states before and after it, twice over.
TEST(KoParSetEdit, EditsAndTheirUndoAndRedo)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        Ko_ParSet set(0, true);
        KoUndoManager undo(nullptr);
        c.scene(set);
        ASSERT_TRUE(KoSetInvariantsHold(set)) << "scene";
        const SetSnapshot before = Snapshot(set);
        // Snapshot compares partials only, so the selection flag is saved here and checked on its
        // own after each undo.
        const bool selected = set.hasSelection;

        ASSERT_TRUE(c.edit(set, undo));
        c.expect(set);
        EXPECT_TRUE(KoSetInvariantsHold(set)) << "edit";
        const SetSnapshot after = Snapshot(set);
        EXPECT_EQ(undo.GroupCount(), 1u);

        // Two rounds make sure an undo and redo can be repeated and still give the same states.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo.PerformUndo(set));
            EXPECT_EQ(Snapshot(set), before) << "undo, round " << round;
            EXPECT_EQ(set.hasSelection, selected);
            EXPECT_TRUE(KoSetInvariantsHold(set)) << "undo, round " << round;
            ASSERT_TRUE(undo.PerformRedo(set));
            EXPECT_EQ(Snapshot(set), after) << "redo, round " << round;
            EXPECT_TRUE(KoSetInvariantsHold(set)) << "redo, round " << round;
            c.expect(set);
        }
    }
}

// Stretch factors that would collapse or reverse time, or change nothing,
// are refused before anything is touched.
TEST(KoParSetEdit, TimeStretchRefusesFactorsThatBreakTimeOrder)
{
    // 0 and −0 would collapse time, −1 would reverse it, 1 changes nothing, and NaN and infinity
    // are not usable factors.
    const float factors[] = {0, -1, 1, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (bool all : {true, false}) {
        Ko_ParSet set(0, true);
        RippleScene(set, true);
        if (all)
            set.SelectNone();
        const SetSnapshot before = Snapshot(set);
        for (float factor : factors) {
            // Each refusal must leave the set exactly as the scene built it.
            EXPECT_FALSE(KoEdit::ScaleTime(set, factor, true, true, true)) << factor;
            EXPECT_EQ(Snapshot(set), before) << factor;
        }
    }
}

TEST(KoParSetEdit, NothingToWorkOn)
{
    Ko_ParSet empty(0, true);
    bool all = true;
    EXPECT_FALSE(KoEdit::Targets(empty, all));
    // An empty set has no targets, so every edit on it is refused.
    EXPECT_FALSE(KoEdit::Transpose(empty, 2, true));
    EXPECT_FALSE(KoEdit::SelectAll(empty));
    EXPECT_FALSE(KoEdit::FlipFreq(empty));

    Ko_ParSet set(0, true);
    TwoPartials(set);
    const SetSnapshot before = Snapshot(set);
    // The keyboard and the drag tools work on a selection only.
    EXPECT_FALSE(KoEdit::ScaleAmp(set, 6, false));
    EXPECT_FALSE(KoEdit::ShiftTime(set, 1, true, false));
    EXPECT_FALSE(KoEdit::FlipFreq(set));
    EXPECT_FALSE(KoEdit::CopySelection(set));
    KoUndoManager undo(nullptr);
    EXPECT_FALSE(KoEdit::ClearSelection(set, undo));
    // Amounts that are not numbers, or that would zero or blow up the data.
    EXPECT_FALSE(KoEdit::Transpose(set, 0, true));
    EXPECT_FALSE(KoEdit::Transpose(set, std::numeric_limits<float>::infinity(), true));
    EXPECT_FALSE(KoEdit::ScaleAmp(set, 1e6f, true));
    EXPECT_FALSE(KoEdit::ShiftFreq(set, std::numeric_limits<float>::quiet_NaN(), true));
    EXPECT_FALSE(KoEdit::ShiftTimeFreq(set, 0, 0, true, true));
    EXPECT_EQ(Snapshot(set), before);
    // None of the refusals above may leave an undo group behind.
    EXPECT_EQ(undo.GroupCount(), 0u);

    all = false;
    set.Partial(0)->selection.AddRange(0, 1);
    set.hasSelection = true;
    EXPECT_TRUE(KoEdit::Targets(set, all));
    all = true;
    // Given a selection, Targets switches a request for all partials to selection mode.
    EXPECT_TRUE(KoEdit::Targets(set, all));
    EXPECT_FALSE(all);
}

// A time shift moves whole partials even in selection mode; a frequency
// shift only the selected points. The selection's bounds follow.
TEST(KoParSetEdit, ShiftTimeFreqMovesWholePartialsAndSelectedFrequencies)
{
    Ko_ParSet set(0, true);
    TwoPartials(set);
    SelectRuns(set, {{0, 1, 2}});
    // Only point 1 of A, at 0.25 s, is selected. All of A's times still move by 0.5 s, but only
    // that point's frequency rises by 10 Hz, from 200 to 210 Hz.
    ASSERT_TRUE(KoEdit::ShiftTimeFreq(set, 0.5f, 10, true, true));
    EXPECT_EQ(Column(*set.Partial(0), kParTime), (std::vector<float>{0.5f, 0.75f, 1}));
    EXPECT_EQ(Column(*set.Partial(0), kParFrequency), (std::vector<float>{100, 210, 300}));
    // B has no selected points, so even its times stay.
    EXPECT_EQ(Column(*set.Partial(1), kParTime), (std::vector<float>{0, 0.25f}));
    EXPECT_EQ(set.selMinTime, 0.75f);
    // The single selected point now lies at 0.75 s, which becomes both ends of the selection's
    // bounds.
    EXPECT_EQ(set.selMaxTime, 0.75f);
    EXPECT_EQ(set.maxTime, 1);
}

// Cut, Clear and Slice record into the manager they are given, whichever
// manager is current.
TEST(KoParSetEdit, StructuralEditsRecordIntoTheGivenManager)
{
    KoUndoManager other(nullptr);
    // Makes a different manager current for the whole test; the edits must record into the one
    // they are passed, not into this one.
    KoUndoManager::CurrentScope current(&other);
    for (int operation = 0; operation < 3; ++operation) {
        SCOPED_TRACE(operation);
        Ko_ParSet set(0, true);
        KoUndoManager undo(nullptr);
        set.AppendElem(MakeRamp(10).release());
        set.AppendElem(MakeRamp(6, 0.5f).release());
        // Points 3 to 5 of the first ramp and points 0 and 1 of the second ramp, which starts at
        // 0.5 s, are selected.
        SelectRuns(set, {{0, 3, 6}, {1, 0, 2}});
        const SetSnapshot before = Snapshot(set);
        if (operation == 0) {
            const auto cut = KoEdit::CutSelection(set, undo);
            ASSERT_TRUE(cut);
            // Cut returns the removed points as a set with one partial for each partial that had
            // selected points.
            EXPECT_EQ(cut->PartialCount(), 2);
        } else {
            ASSERT_TRUE(operation == 1 ? KoEdit::ClearSelection(set, undo) : KoEdit::SliceSelection(set, undo));
        }
        const SetSnapshot after = Snapshot(set);
        EXPECT_FALSE(other.UndoAvailable());
        ASSERT_TRUE(undo.PerformUndo(set));
        EXPECT_EQ(Snapshot(set), before);
        ASSERT_TRUE(undo.PerformRedo(set));
        EXPECT_EQ(Snapshot(set), after);
    }
    // The scope set at the start of the test must still be in effect after all three edits.
    EXPECT_EQ(KoUndoManager::Current(), &other);
}

TEST(KoParSetEdit, SelectAllUsesTheCurrentTimeBounds)
{
    Ko_ParSet set(0, true);
    TwoPartials(set);
    // B moves to 2 to 2.25 s while the set's stored bounds still end at 0.5 s.
    set.Partial(1)->TimeShift(2);  // bounds not yet recomputed
    ASSERT_TRUE(KoEdit::SelectAll(set));
    // Select All takes its bounds from the partials' current times, not from the set's stored
    // bounds, and so reaches 2.25 s.
    EXPECT_EQ(set.selMaxTime, 2.25f);
    // A's first selected run ends at 3, which is all of its points.
    EXPECT_EQ(set.Partial(0)->selection.begin()->second, 3u);
}

}
