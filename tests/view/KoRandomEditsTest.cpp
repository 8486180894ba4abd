// Long random sequences of what a user does to a set (selections, the
// transform commands with their undo bracket, the keyboard nudges, drags of
// every data tool and of single breakpoints through KoDataDrag, clear and
// slice, undo and redo), with amounts from ordinary to absurd. After each
// step the set's invariants hold, one undo and one redo give back exactly
// the states around an edit, and the set saved as the program saves it reads
// back as the same points.

#include "../model/KoModelFixtures.h"
#include "KoFakeViewDocument.h"
#include "KoSetInvariants.h"
#include "KoTestFiles.h"

#include "formats/KoImport.h"
#include "formats/KoSDIFFile.h"
#include "model/KoEditLimits.h"
#include "model/KoEditRecording.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"
#include "view/KoDataDrag.h"
#include "view/KoToolModel.h"
#include "view/KoViewScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Tracks as an analysis leaves them: points on a 5.8 ms hop, onsets and
// lengths that differ, a slow vibrato, 3 or 5 values a point.
std::unique_ptr<Ko_ParSet> AnalysedLikeSet(std::mt19937& random, int width)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    std::uniform_int_distribution<int> onset(0, 300), length(2, 200);
    std::uniform_real_distribution<float> base(80, 5000);
    const float hop = 256.0f / 44100.0f;
    for (int i = 0; i < 40; ++i) {
        const float f0 = base(random);
        const float first = hop * float(onset(random));
        set->AppendElem(MakeTrack(length(random), first, hop,
                                  [f0](float t) { return f0 * (1 + 0.01f * std::sin(30 * t)); }, width)
                            .release());
    }
    set->UpdateTimeSet();
    return set;
}

// The points of each partial, in the order of their first point, as a file
// read back may order partials otherwise.
std::vector<std::vector<float>> SortedPoints(const Ko_ParSet& set, int width)
{
    std::vector<std::vector<float>> partials;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        std::vector<float> points;
        for (int32_t k = 0; k < partial.PointCount(); ++k)
            points.insert(points.end(), partial.Row(k), partial.Row(k) + std::min(width, 3));
        partials.push_back(std::move(points));
    }
    std::sort(partials.begin(), partials.end());
    return partials;
}

class KoRandomEdits : public testing::TestWithParam<unsigned> {
protected:
    std::mt19937 random{GetParam()};
    std::unique_ptr<Ko_ParSet> set;
    std::unique_ptr<KoFakeViewDocument> document;
    KoViewScale scale;
    KoTempDir dir;
    int edits = 0;
    int drags = 0;

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // Mostly ordinary amounts, now and then one far beyond the limits.
    float Amount(float ordinary, float absurd)
    {
        const float sign = Pick(2) ? 1.0f : -1.0f;
        return sign * (Pick(10) == 0 ? Uniform(0, absurd) : Uniform(0, ordinary));
    }

    void SelectSomething()
    {
        set->SelectNone();
        switch (Pick(3)) {
        case 0:
            KoEdit::SelectAll(*set);
            return;
        case 1:
            return;
        default:
            for (int n = 1 + Pick(4); n > 0 && set->PartialCount() > 0; --n) {
                Ko_Par& partial = *set->Partial(Pick(set->PartialCount()));
                const int count = partial.PointCount();
                if (count == 0)
                    continue;
                const int first = Pick(count);
                partial.selection.AddRange(uint32_t(first), uint32_t(first + 1 + Pick(count - first)));
            }
            KoEdit::UpdateSelectionBounds(*set);
        }
    }

    // A transform as the menu runs it: refused with a sentence, or done in
    // one undo group.
    bool MenuTransform()
    {
        bool all = true;
        if (!KoEdit::Targets(*set, all))
            return false;
        const int which = Pick(5);
        const float x = which == 0 ? Amount(24, 2000) : which == 1 ? Amount(20, 1000) : which == 2 ? Amount(3, 1e5f)
                        : which == 3 ? Amount(2, 4e6f) : Amount(300, 3e38f);
        const float factor = which == 0 ? std::exp2(x / 12) : std::fabs(x);
        std::string refusal;
        switch (which) {
        case 0: refusal = KoEdit::TransposeRefusal(*set, factor, all); break;
        case 1: refusal = KoEdit::ScaleAmpRefusal(*set, x, all); break;
        case 2: refusal = KoEdit::ScaleTimeRefusal(*set, factor, true, all); break;
        case 3: refusal = KoEdit::ShiftTimeRefusal(*set, x, all); break;
        default: refusal = KoEdit::ShiftFreqRefusal(*set, x, all); break;
        }
        if (!refusal.empty() || (which == 2 && (factor == 1 || factor == 0)) || (which >= 3 && x == 0))
            return false;
        const std::vector<int32_t> rippled = which == 2 && !all ? KoEdit::RippledPartials(*set) : std::vector<int32_t>{};
        KoUndoManager& undo = *document->UndoManager();
        KoEdit::RecordEditUndo(undo, *set, all, rippled);
        bool done = false;
        switch (which) {
        case 0: done = KoEdit::Transpose(*set, factor, all); break;
        case 1: done = KoEdit::ScaleAmp(*set, x, all); break;
        case 2: done = KoEdit::ScaleTime(*set, factor, true, true, all); break;
        case 3: done = KoEdit::ShiftTime(*set, x, true, all); break;
        default: done = KoEdit::ShiftFreq(*set, x, all); break;
        }
        KoEdit::RecordEditRedo(undo, *set, all, rippled);
        EXPECT_TRUE(done) << "an amount the checks allowed was not applied, edit " << which << " by " << x;
        return true;
    }

    // A keyboard nudge of the selection (Ctrl+9 / Ctrl+0 and Ctrl+; / Ctrl+').
    bool Nudge()
    {
        if (!set->hasSelection)
            return false;
        KoUndoManager& undo = *document->UndoManager();
        if (Pick(2)) {
            const float seconds = KoEdit::ClampTimeShift(*set, Pick(2) ? 0.02f : -0.1f, false);
            if (seconds == 0)
                return false;
            KoEdit::RecordNudgeUndo(undo, *set, 1);
            KoEdit::ShiftTime(*set, seconds, true, false);
        } else {
            const float factor = Pick(2) ? 1.1f : 1 / 1.1f;
            if (!KoEdit::ScaleTimeRefusal(*set, factor, true, false).empty())
                return false;
            const std::vector<int32_t> rippled = KoEdit::RippledPartials(*set);
            KoEdit::RecordNudgeUndo(undo, *set, 2, rippled);
            KoEdit::ScaleTime(*set, factor, true, true, false);
            KoEdit::RecordEditRedo(undo, *set, false, rippled);
            return true;
        }
        KoEdit::RecordEditRedo(undo, *set, false);
        return true;
    }

    // A drag of the selection with a data tool, or of one breakpoint, in
    // pixel steps from a point on the canvas.
    bool Drag()
    {
        const int tools[] = {KoToolModel::kFreqShiftTool, KoToolModel::kTransposeTool, KoToolModel::kMoveTool,
                             KoToolModel::kTimeOffsetTool, KoToolModel::kTimeStretchTool};
        const bool breakpoint = Pick(4) == 0;
        std::unique_ptr<KoDataDrag> drag;
        if (breakpoint) {
            if (set->PartialCount() == 0)
                return false;
            KoGrabbedPoint grabbed;
            grabbed.partial = Pick(set->PartialCount());
            grabbed.point = Pick(std::max(1, set->Partial(grabbed.partial)->PointCount()));
            drag = std::make_unique<KoDataDrag>(*document, *set, grabbed);
        } else {
            drag = std::make_unique<KoDataDrag>(*document, *set, tools[Pick(5)], Pick(2) == 0);
        }
        scale.SetExtent(std::max(set->maxTime, 1.0f));
        int x = Pick(800), y = Pick(600);
        for (int step = 1 + Pick(12); step > 0; --step) {
            const int nx = x + Pick(121) - 60, ny = y + Pick(121) - 60;
            drag->Step(KoMakeDragMove(scale, x, y, nx, ny));
            x = nx;
            y = ny;
        }
        drag->Finish();
        return drag->Stepped();
    }

    void ExpectSavedAndReadBack(int step)
    {
        // (Saving an empty set is the document's own case.)
        if (set->PartialCount() == 0)
            return;
        const std::string path = dir.File("random.sdif");
        ASSERT_TRUE(Write1TRCFile(path.c_str(), *set, KoNameValueTable())) << "step " << step;
        KoImportResult read;
        ASSERT_EQ(KoImportPartialFile(path, read), KoImportStatus::kImported) << "step " << step;
        const int width = set->PartialCount() ? set->Partial(0)->dataTypeCount : 3;
        ASSERT_EQ(SortedPoints(*read.set, width), SortedPoints(*set, width)) << "step " << step;
    }
};

TEST_P(KoRandomEdits, EveryStepKeepsTheSetWholeUndoableAndSaveable)
{
    set = AnalysedLikeSet(random, GetParam() % 2 ? 5 : 3);
    document = std::make_unique<KoFakeViewDocument>(*set);
    ASSERT_TRUE(KoSetInvariantsHold(*set));
    KoUndoManager& undo = *document->UndoManager();
    for (int step = 0; step < 400; ++step) {
        const SetSnapshot before = Snapshot(*set);
        const size_t groups = undo.GroupCount();
        bool edited = false;
        const int action = Pick(20);
        if (action < 3) {
            SelectSomething();
        } else if (action < 7) {
            edited = MenuTransform();
        } else if (action < 10) {
            edited = Nudge();
        } else if (action < 15) {
            edited = Drag();
            drags += edited;
        } else if (action < 16) {
            edited = Pick(2) ? KoEdit::ClearSelection(*set, undo) : KoEdit::SliceSelection(*set, undo);
        } else if (action < 18) {
            undo.PerformUndo(*set);
        } else {
            undo.PerformRedo(*set);
        }
        ASSERT_TRUE(KoSetInvariantsHold(*set)) << "step " << step << ", action " << action;
        if (edited && undo.GroupCount() > groups) {
            ++edits;
            const SetSnapshot after = Snapshot(*set);
            ASSERT_TRUE(undo.PerformUndo(*set));
            ASSERT_EQ(Snapshot(*set), before) << "undo, step " << step << ", action " << action;
            ASSERT_TRUE(KoSetInvariantsHold(*set)) << "undo, step " << step;
            ASSERT_TRUE(undo.PerformRedo(*set));
            ASSERT_EQ(Snapshot(*set), after) << "redo, step " << step << ", action " << action;
            ASSERT_TRUE(KoSetInvariantsHold(*set)) << "redo, step " << step;
        }
        if (step % 10 == 0 || edited)
            ExpectSavedAndReadBack(step);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("edits", edits);
    RecordProperty("drags", drags);
    std::printf("seed %u: %d edits (%d drags) checked\n", GetParam(), edits, drags);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KoRandomEdits, testing::Range(1u, 9u));

}
