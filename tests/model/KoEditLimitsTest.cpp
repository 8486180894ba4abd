#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// One partial of 1 s at 440 Hz, amplitude 0.5, starting at 0.5 s; a second
// of three points 0.25 s apart from 0.25 s, selected from its middle point,
// and the first partial selected whole.
void Scene(Ko_ParSet& set)
{
    set.AppendElem(MakePartial({{0.5f, 440, 0.5f}, {1.0f, 440, 0.5f}, {1.5f, 440, 0.5f}}).release());
    set.AppendElem(MakePartial({{0.25f, 300, 0.1f}, {0.5f, 300, 0.1f}, {0.75f, 300, 0.1f}}).release());
    set.UpdateTimeSet();
}

struct LimitCase {
    const char* name;
    bool selectMiddle;  // partial 1 selected from its middle, partial 0 whole; else no selection
    std::function<std::string(const Ko_ParSet&)> refusal;
    std::function<bool(Ko_ParSet&)> edit;
    const char* sentencePart;  // empty: the edit is allowed
};

const LimitCase kLimitCases[] = {
    {"transpose 1500 semitones", false,
     [](const Ko_ParSet& s) { return KoEdit::TransposeRefusal(s, std::exp2(1500.0f / 12), true); },
     [](Ko_ParSet& s) { return KoEdit::Transpose(s, std::exp2(1500.0f / 12), true); }, "1e+06 Hz"},
    {"transpose 24 semitones", false, [](const Ko_ParSet& s) { return KoEdit::TransposeRefusal(s, 4, true); },
     [](Ko_ParSet& s) { return KoEdit::Transpose(s, 4, true); }, ""},
    {"frequency shift 3e38 Hz", false, [](const Ko_ParSet& s) { return KoEdit::ShiftFreqRefusal(s, 3e38f, true); },
     [](Ko_ParSet& s) { return KoEdit::ShiftFreq(s, 3e38f, true); }, "1e+06 Hz"},
    {"change amplitude 770 dB", false, [](const Ko_ParSet& s) { return KoEdit::ScaleAmpRefusal(s, 770, true); },
     [](Ko_ParSet& s) { return KoEdit::ScaleAmp(s, 770, true); }, "770 dB"},
    {"time offset 3000000 s", false, [](const Ko_ParSet& s) { return KoEdit::ShiftTimeRefusal(s, 3e6f, true); },
     [](Ko_ParSet& s) { return KoEdit::ShiftTime(s, 3e6f, true, true); }, "86400 s"},
    {"time offset -0.3 s before 0 s", false,
     [](const Ko_ParSet& s) { return KoEdit::ShiftTimeRefusal(s, -0.3f, true); },
     [](Ko_ParSet& s) { return KoEdit::ShiftTime(s, -0.3f, true, true); }, "before 0 s"},
    {"time stretch 100000", false,
     [](const Ko_ParSet& s) { return KoEdit::ScaleTimeRefusal(s, 1e5f, true, true); },
     [](Ko_ParSet& s) { return KoEdit::ScaleTime(s, 1e5f, true, true, true); }, "86400 s"},
    {"time stretch 1000", false, [](const Ko_ParSet& s) { return KoEdit::ScaleTimeRefusal(s, 1000, true, true); },
     [](Ko_ParSet& s) { return KoEdit::ScaleTime(s, 1000, true, true, true); }, ""},
    // The selection starts at 0.5 s in partial 1; shrinking about 0.5 s
    // moves partial 1's first selected point, also at 0.5 s, nowhere, but
    // partial 0's whole selection shrinks towards 0.5 s: allowed.
    {"ripple shrink keeping order", true,
     [](const Ko_ParSet& s) { return KoEdit::ScaleTimeRefusal(s, 0.5f, true, false); },
     [](Ko_ParSet& s) { return KoEdit::ScaleTime(s, 0.5f, true, true, false); }, ""},
};

TEST(KoEditLimits, EachTransformRefusesResultsASetCannotHold)
{
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        Ko_ParSet set(0, true);
        Scene(set);
        if (c.selectMiddle) {
            set.Partial(0)->selection.AddRange(0, 3);
            set.Partial(1)->selection.AddRange(1, 3);
            KoEdit::UpdateSelectionBounds(set);
        }
        const SetSnapshot before = Snapshot(set);
        const std::string sentence = c.refusal(set);
        if (*c.sentencePart) {
            EXPECT_NE(sentence.find(c.sentencePart), std::string::npos) << sentence;
            EXPECT_FALSE(c.edit(set));
            EXPECT_EQ(Snapshot(set), before);
        } else {
            EXPECT_EQ(sentence, "");
            EXPECT_TRUE(c.edit(set));
        }
        EXPECT_TRUE(KoSetInvariantsHold(set));
    }
}

// A ripple shrink about the selection's start pulls a partial's first
// selected point towards that start; when the point before it lies later
// than where it would land, the times would go backwards.
TEST(KoEditLimits, RippleShrinkThatBreaksTimeOrderIsRefused)
{
    Ko_ParSet set(0, true);
    set.AppendElem(MakePartial({{1.0f, 300, 0.1f}, {1.5f, 300, 0.1f}}).release());
    set.AppendElem(MakePartial({{1.3f, 500, 0.1f}, {1.48f, 500, 0.1f}, {1.5f, 500, 0.1f}, {1.6f, 500, 0.1f}})
                       .release());
    set.UpdateTimeSet();
    set.Partial(0)->selection.AddRange(0, 2);
    set.Partial(1)->selection.AddRange(2, 4);
    KoEdit::UpdateSelectionBounds(set);
    const SetSnapshot before = Snapshot(set);
    const float shrink = 1 / 1.1f;
    EXPECT_NE(KoEdit::ScaleTimeRefusal(set, shrink, true, false).find("before the point ahead"), std::string::npos);
    EXPECT_FALSE(KoEdit::ScaleTime(set, shrink, true, true, false));
    EXPECT_EQ(Snapshot(set), before);
    // Without ripple each run shrinks about its own start: allowed.
    EXPECT_TRUE(KoEdit::ScaleTime(set, shrink, true, false, false));
    EXPECT_TRUE(KoSetInvariantsHold(set));
}

// Nudges and drags stop at 0 s and at the latest time instead.
TEST(KoEditLimits, TimeShiftsClampAtTheLimits)
{
    Ko_ParSet set(0, true);
    Scene(set);
    EXPECT_EQ(KoEdit::ClampTimeShift(set, -1, true), -0.25f);
    EXPECT_EQ(KoEdit::ClampTimeShift(set, 0.1f, true), 0.1f);
    EXPECT_LE(1.5f + KoEdit::ClampTimeShift(set, 1e9f, true), KoEdit::kKoMaxEditTime);
    set.Partial(0)->selection.AddRange(1, 2);
    KoEdit::UpdateSelectionBounds(set);
    EXPECT_EQ(KoEdit::ClampTimeShift(set, -1, false), -0.5f);  // partial 0 moves whole
}

// A zero shift or a factor of 1 with updateIndex still rebuilds the index
// and the selection's bounds after steps that left them behind.
TEST(KoEditLimits, ZeroAmountsStillRebuildTheIndex)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        Ko_ParSet set(0, true);
        Scene(set);
        set.SelectAll();
        ASSERT_TRUE(KoEdit::ShiftTime(set, 3, false, false));
        ASSERT_TRUE(KoEdit::ScaleTime(set, 2, false, false, false));
        EXPECT_FALSE(KoSetInvariantsHold(set));
        if (variant == 0)
            KoEdit::ShiftTimeFreq(set, 0, 0, true, false);
        else if (variant == 1)
            KoEdit::ScaleTime(set, 1, true, false, false);
        else
            KoEdit::FinishDrag(set);
        EXPECT_TRUE(KoSetInvariantsHold(set));
    }
}

// The time index takes coarser slots for long spans, so anything the limits
// allow has an index the readers accept.
TEST(KoEditLimits, TheTimeIndexHoldsAnySpanTheLimitsAllow)
{
    Ko_ParSet set(0, true);
    for (int i = 0; i < 300; ++i)
        set.AppendElem(MakeRamp(3, 0, 2.0f, 100 + float(i)).release());
    set.UpdateTimeSet();
    EXPECT_EQ(set.timeSlotsPerSecond, Ko_ParSet::kTimeSlotsPerSecond);
    ASSERT_EQ(KoEdit::ScaleTimeRefusal(set, 20000, true, true), "");
    ASSERT_TRUE(KoEdit::ScaleTime(set, 20000, true, true, true));
    EXPECT_LT(set.timeSlotsPerSecond, Ko_ParSet::kTimeSlotsPerSecond);
    EXPECT_TRUE(set.TimeIndexFits());
    EXPECT_TRUE(KoSetInvariantsHold(set));
}

}
