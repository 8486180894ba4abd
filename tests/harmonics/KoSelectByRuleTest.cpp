/*
 * Checks rule selection on four partials, each differing from partial 0 in one statistic:
 * duration, level, frequency or start time. Each case runs KoSelectByRule through RunRecorded,
 * which demands one undo group and exact undo and redo, then compares which partials hold a
 * selection. The mode test seeds a selection on partials 0 and 1 before each run. The refusal test
 * checks that an empty rule, or a rule that matches nothing, adds no undo group and selects
 * nothing.
 */
#include "KoHarmonicSets.h"

#include "harmonics/KoRuleSelect.h"

#include <set>

// Select By Rule on partials whose statistics differ one at a time.

namespace {

// The set and its undo history are fresh for each test; SetUp fills partials 0 to 3 in the order
// the cases' indices assume.
class SelectByRule : public testing::Test {
protected:
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    void SetUp() override
    {
        // 0: long, loud, 440 Hz, 0-1 s, 101 points.
        set.AppendElem(MakeTrack(101, 0, 0.01f, [](float) { return 440.0f; }).release());
        // 1: short (0.04 s), 5 points.
        set.AppendElem(MakeTrack(5, 0.5f, 0.01f, [](float) { return 440.0f; }).release());
        // 2: quiet (-80 dB), 0-1 s.
        auto quiet = MakeTrack(101, 0, 0.01f, [](float) { return 440.0f; });
        // Scaling every amplitude by 0.001 lowers it by 60 dB (20 x log10 0.001 = -60), which puts
        // this partial alone below peak<-60.
        quiet->DataScale(0.001f, kParAmplitude);
        set.AppendElem(quiet.release());
        // 3: 3000 Hz, starting at 2 s and ending at 3 s.
        set.AppendElem(MakeTrack(101, 2, 0.01f, [](float) { return 3000.0f; }).release());
        set.UpdateTimeSet();
    }

    // Indices of partials with at least one selected point, however many.
    std::set<int> Selected() const
    {
        std::set<int> selected;
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            if (set.Partial(i)->HasSelection())
                selected.insert(i);
        }
        return selected;
    }
};

TEST_F(SelectByRule, EachConditionAndTheirAnd)
{
    const struct {
        const char* rule;
        std::set<int> selected;
    } cases[] = {
        {"duration<0.05", {1}},
        {"duration>0.05", {0, 2, 3}},
        {"peak<-60", {2}},
        {"mean>-30", {0, 1, 3}},
        {"freq>1000", {3}},
        {"freq>400,freq<500", {0, 1, 2}},
        {"start>1", {3}},
        {"end<0.9", {1}},
        {"points<10", {1}},
        {"duration>0.5,peak<-60", {2}},
        {"duration>0.5,freq<1000,peak>-30", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Every case text is a valid rule, so the parsed value is dereferenced directly; kReplace
        // drops the previous case's selection, so the cases do not depend on each other.
        // Conditions joined by a comma must all hold: "duration>0.5,peak<-60" keeps only 2, since
        // 0 and 3 are long but loud and 1 is short.
        RunRecorded(set, undo, [&] { return KoSelectByRule(set, undo, *KoParseRule(c.rule).value, KoSelectMode::kReplace); });
        EXPECT_EQ(Selected(), c.selected);
        // A matching partial is selected whole: its first range ends at its point count.
        for (int i : c.selected)
            EXPECT_EQ(set.Partial(i)->selection.begin()->second, uint32_t(set.Partial(i)->PointCount()));
    }
}

TEST_F(SelectByRule, EachModeStartingFromPartialsZeroAndOne)
{
    const struct {
        KoSelectMode mode;
        std::set<int> selected;
    } cases[] = {
        // "freq<1000" matches 0, 1 and 2.
        {KoSelectMode::kReplace, {0, 1, 2}},
        {KoSelectMode::kAdd, {0, 1, 2}},
        {KoSelectMode::kRemove, {}},
        {KoSelectMode::kWithin, {0, 1}},
    };
    // Matches partials 0, 1 and 2 at 440 Hz, not 3 at 3000 Hz.
    const KoRule rule = *KoParseRule("freq<1000").value;
    const KoRule quiet = *KoParseRule("peak<-60").value;
    for (const auto& c : cases) {
        {
            // The seed selection is written directly, under the set's access lock, and the set
            // bounds are recomputed so hasSelection agrees with the partials.
            smLocker locker(set.accessLock);
            set.SelectNone();
            set.Partial(0)->selection.AddRange(3, 7);
            set.Partial(1)->selection.AddRange(0, 5);
            KoEdit::UpdateSelectionBounds(set);
        }
        RunRecorded(set, undo, [&] { return KoSelectByRule(set, undo, rule, c.mode); });
        EXPECT_EQ(Selected(), c.selected) << int(c.mode);
        // Within intersects with the old selection: partial 0 keeps only its points 3 to 7 rather
        // than being selected whole.
        if (c.mode == KoSelectMode::kWithin) {
            Ko_ParSelection kept;
            kept.AddRange(3, 7);
            EXPECT_EQ(set.Partial(0)->selection, kept) << "within keeps the selected points";
        }
    }
    // Within the selection, a rule that matches only unselected partials
    // leaves nothing selected.
    RunRecorded(set, undo, [&] { return KoSelectByRule(set, undo, quiet, KoSelectMode::kWithin); });
    // Partial 2 matches peak<-60 but was not in the selection left by the last case ({0, 1}), so
    // the intersection is empty.
    EXPECT_TRUE(Selected().empty());
    // The set-level flag is cleared too, not only the per-partial selections.
    EXPECT_FALSE(set.hasSelection);
}

TEST_F(SelectByRule, RefusedWithoutConditionOrMatch)
{
    const size_t groups = undo.GroupCount();
    // An empty KoRule has no condition and is refused.
    EXPECT_FALSE(KoSelectByRule(set, undo, KoRule{}, KoSelectMode::kReplace));
    // The highest partial is at 3000 Hz, so freq>5000 matches none.
    const KoEditResult none = KoSelectByRule(set, undo, *KoParseRule("freq>5000").value, KoSelectMode::kReplace);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.reason, "No partial matches the rule.");
    // Neither refusal records an undo group.
    EXPECT_EQ(undo.GroupCount(), groups);
    EXPECT_TRUE(Selected().empty());
}

}
