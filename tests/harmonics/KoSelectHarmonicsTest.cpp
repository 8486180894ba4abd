/*
 * Tests harmonic selection on five partials that are harmonics 1 to 5 of 220 Hz, steady or with
 * vibrato. KoSelectHarmonics picks points of partials that lie within a tolerance in cents of the
 * listed multiples of the estimated fundamental, then combines them with the existing selection by
 * mode. The tests check which partials remain after Clear, which are selected whole, that points
 * with no fundamental stay unselected, and that each refusal leaves the set and the undo history
 * unchanged.
 */
#include "KoHarmonicSets.h"

#include "harmonics/KoHarmonicSelect.h"
#include "model/KoParSetClipboard.h"

#include <gmock/gmock.h>

#include <set>

// Select Harmonics on five harmonics of 220 Hz, then Clear.

namespace {

using testing::HasSubstr;

// A fundamental that never moves, for comparison with the vibrato below.
double Steady220(double) { return 220; }
// Five vibrato cycles a second swinging one semitone either side of 220 Hz: at t = 0.05 s, sin = 1
// and f0 = 220 x 2^(1/12) = about 233.1 Hz.
double Vibrato220(double t) { return 220 * std::exp2(std::sin(kTwoPi * 5 * t) / 12); }

class SelectHarmonics : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    // Harmonic h gets amplitude 0.1/h and points from 0 to 1 s every 10 ms, lround(1/0.01) + 1 =
    // 101 points, the count the Clear test expects to survive.
    void FiveHarmonics(double (*f0)(double))
    {
        AddHarmonicSound(set, {f0, [](int h) { return 0.1 / h; }, 5, 1, 0.0, 1.0, 0.01});
    }

    // The spec text must parse, since its value is dereferenced; the tolerance defaults to 50
    // cents.
    KoEditResult Select(const char* spec, KoSelectMode mode, KoSelectWhole extent, float cents = 50)
    {
        return KoSelectHarmonics(set, undo, 0.01f, *KoParseHarmonicSpec(spec).value, cents, mode, extent);
    }

    // The harmonic numbers (mean frequency over 220 Hz) of the partials left.
    std::multiset<int> HarmonicsLeft() const
    {
        std::multiset<int> left;
        // Mean frequency over 220 Hz, rounded, names the harmonic: harmonic 3 averages near 660 Hz
        // even under vibrato, and rounding absorbs the spread.
        for (int32_t i = 0; i < set.PartialCount(); ++i)
            left.insert(int(std::lround(KoRuleValueOf(*set.Partial(i), KoRuleQuantity::kFreq) / 220)));
        return left;
    }
};

TEST_F(SelectHarmonics, OddThenClearLeavesTheSecondAndFourth)
{
    for (auto f0 : {Steady220, Vibrato220}) {
        for (auto extent : {KoSelectWhole::kPoints, KoSelectWhole::kPartials}) {
            // Empties the set before each combination; TakePartial hands ownership back, so each
            // partial is deleted here.
            while (set.PartialCount() > 0)
                delete set.TakePartial(set.PartialCount() - 1);
            FiveHarmonics(f0);
            // Odd harmonics are 1, 3 and 5; with points or whole partials, clearing must remove
            // exactly those partials.
            RunRecorded(set, undo, [&] { return Select("odd", KoSelectMode::kReplace, extent); });
            ASSERT_TRUE(KoEdit::ClearSelection(set, undo));
            ExpectSetInvariants(set);
            EXPECT_EQ(HarmonicsLeft(), (std::multiset<int>{2, 4}));
            // Each kept partial still has all 101 points, so Clear did not cut into the even
            // harmonics.
            for (int32_t i = 0; i < set.PartialCount(); ++i)
                EXPECT_EQ(set.Partial(i)->PointCount(), 101) << "a kept partial lost points";
        }
    }
}

TEST_F(SelectHarmonics, ModesCombineWithTheSelection)
{
    FiveHarmonics(Steady220);
    // Partials 0 ... 4 are harmonics 1 ... 5; each case starts from
    // harmonics 1 and 2 selected whole.
    const struct {
        const char* spec;
        KoSelectMode mode;
        std::set<int> selected;  // partials selected whole after
    } cases[] = {
        {"odd", KoSelectMode::kReplace, {0, 2, 4}},
        {"odd", KoSelectMode::kAdd, {0, 1, 2, 4}},
        {"odd", KoSelectMode::kRemove, {1}},
        {"odd", KoSelectMode::kWithin, {0}},
        {"even 1-3", KoSelectMode::kReplace, {1}},
        {"3-5", KoSelectMode::kAdd, {0, 1, 2, 3, 4}},
        {"all", KoSelectMode::kRemove, {}},
    };
    // For example, "odd" within harmonics 1 and 2 leaves harmonic 1, partial 0; "even 1-3"
    // replacing leaves only harmonic 2, partial 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        {
            smLocker locker(set.accessLock);
            set.SelectNone();
            for (int i : {0, 1})
                set.Partial(i)->selection.AddRange(0, uint32_t(set.Partial(i)->PointCount()));
            KoEdit::UpdateSelectionBounds(set);
        }
        RunRecorded(set, undo, [&] { return Select(c.spec, c.mode, KoSelectWhole::kPoints); });
        for (int i = 0; i < 5; ++i) {
            const Ko_ParSelection& selection = set.Partial(i)->selection;
            // Whole means a single range from point 0 to the point count; together with the next
            // check, no partial may end up partly selected.
            const bool whole = selection.size() == 1 && selection.begin()->first == 0 &&
                               selection.begin()->second == uint32_t(set.Partial(i)->PointCount());
            EXPECT_EQ(whole, c.selected.count(i) == 1) << "partial " << i;
            EXPECT_TRUE(whole || selection.empty()) << "partial " << i;
        }
    }
}

TEST_F(SelectHarmonics, OnlyWhereVoicedAndWithinTheTolerance)
{
    FiveHarmonics(Steady220);
    // A quiet partial 30 cents above the third harmonic (too quiet to move
    // the fundamental) and one in the silence after.
    auto mistuned = MakeTrack(50, 0.2f, 0.01f, [](float) { return 660 * std::exp2(30 / 1200.0f); });
    // Scaling by 0.01 puts it 40 dB below the unscaled tracks.
    mistuned->DataScale(0.01f, kParAmplitude);
    set.AppendElem(mistuned.release());
    // Partial 6 runs from 1.5 to 1.99 s, after the harmonics end at 1 s, where no fundamental is
    // found.
    set.AppendElem(MakeTrack(50, 1.5f, 0.01f, [](float) { return 660.0f; }).release());
    set.UpdateTimeSet();
    // 40 cents covers the 30-cent offset of partial 5.
    RunRecorded(set, undo, [&] { return Select("3", KoSelectMode::kReplace, KoSelectWhole::kPoints, 40); });
    // Partial 2 is harmonic 3 itself.
    EXPECT_TRUE(set.Partial(2)->HasSelection());
    EXPECT_TRUE(set.Partial(5)->HasSelection());
    EXPECT_FALSE(set.Partial(6)->HasSelection()) << "selected where no fundamental was found";
    // At 20 cents the same partial falls outside the tolerance.
    RunRecorded(set, undo, [&] { return Select("3", KoSelectMode::kReplace, KoSelectWhole::kPoints, 20); });
    EXPECT_TRUE(set.Partial(2)->HasSelection());
    EXPECT_FALSE(set.Partial(5)->HasSelection()) << "30 cents off with a tolerance of 20";
}

TEST_F(SelectHarmonics, RefusalsChangeNothing)
{
    const auto refused = [&](const std::function<KoEditResult()>& command, const char* reasonPart) {
        const SetSnapshot before = Snapshot(set);
        const size_t groups = undo.GroupCount();
        const KoEditResult result = command();
        EXPECT_FALSE(result);
        EXPECT_THAT(result.reason, HasSubstr(reasonPart));
        EXPECT_EQ(Snapshot(set), before);
        EXPECT_EQ(undo.GroupCount(), groups);
    };
    // The set is still empty here, so no fundamental can be estimated.
    refused([&] { return Select("odd", KoSelectMode::kReplace, KoSelectWhole::kPoints); },
            "No fundamental frequency");
    FiveHarmonics(Steady220);
    // Tolerances of 0, below 0, 601 and NaN are each refused before anything changes.
    for (float cents : {0.0f, -5.0f, 601.0f, NAN})
        refused([&] { return Select("odd", KoSelectMode::kReplace, KoSelectWhole::kPoints, cents); }, "tolerance");
    // Only harmonics 1 to 5 exist, so 7 to 9 match no breakpoint.
    refused([&] { return Select("7-9", KoSelectMode::kReplace, KoSelectWhole::kPoints); }, "No breakpoint");
}

}
