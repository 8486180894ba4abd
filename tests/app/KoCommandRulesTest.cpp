/*
 * Checks the text rules of KoCommandRules: which amount texts each rule accepts, how a blank
 * flatten level is read, which speeds count as other speeds, and how view-range texts are shown,
 * read back and refused. Each case table streams the rule and text into failure messages.
 */
#include "document/KoCommandRules.h"

#include <gtest/gtest.h>

namespace {

TEST(KoCommandRules, EachAmountAcceptsOnlyAWholeFiniteNumberInItsRange)
{
    const struct {
        // Each case refers to the shared rule object.
        const KoAmountRule& rule;
        const char* text;
        // An empty optional means the text must be refused.
        std::optional<double> accepted;
    } cases[] = {
        {kFrequencySmoothRule, "50", 50},      {kFrequencySmoothRule, " 0.5 ", 0.5},
        {kFrequencySmoothRule, "0", {}},       {kFrequencySmoothRule, "-3", {}},
        {kFrequencySmoothRule, "1e999", {}},   {kFrequencySmoothRule, "inf", {}},
        {kFrequencySmoothRule, "nan", {}},     {kFrequencySmoothRule, "20ms", {}},
        {kFrequencySmoothRule, "", {}},        {kFrequencySmoothRule, "1,5", {}},
        {kOtherSpeedRule, "3", 3},             {kOtherSpeedRule, "0.125", 0.125},
        {kOtherSpeedRule, "8", 8},             {kOtherSpeedRule, "8.01", {}},
        {kOtherSpeedRule, "0.1", {}},          {kOtherSpeedRule, "+2", 2},
        {kTranspositionRule, "-24", -24},      {kTranspositionRule, "24", 24},
        {kTranspositionRule, "24.5", {}},      {kTranspositionRule, ".5", 0.5},
        {kTranspositionRule, "0x10", {}},      {kTranspositionRule, "1 2", {}},
        {kFlattenAmplitudeRule, "-20", -20},   {kFlattenAmplitudeRule, "-201", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KoAcceptAmount(c.rule, c.text), c.accepted) << c.rule.title << ": \"" << c.text << "\"";
    // kFlattenAmplitudeRule is left out; its blank default is checked through KoAcceptFlattenLevel
    // below, where it leaves the level unset.
    for (const KoAmountRule* rule : {&kFrequencySmoothRule, &kOtherSpeedRule, &kTranspositionRule})
        EXPECT_TRUE(KoAcceptAmount(*rule, rule->defaultText)) << rule->title;
}

TEST(KoCommandRules, ABlankFlattenLevelMeansEachPartialsMean)
{
    // Starting at 3 shows that a blank text clears the level.
    std::optional<float> level = 3.0f;
    EXPECT_TRUE(KoAcceptFlattenLevel(kFlattenAmplitudeRule.defaultText, level));
    EXPECT_FALSE(level);
    EXPECT_TRUE(KoAcceptFlattenLevel("  ", level));
    EXPECT_FALSE(level);
    EXPECT_TRUE(KoAcceptFlattenLevel("-20", level));
    EXPECT_EQ(level, -20.0f);
    // A refused text leaves the previous level as it was.
    EXPECT_FALSE(KoAcceptFlattenLevel("loud", level));
    EXPECT_EQ(level, -20.0f);
}

TEST(KoCommandRules, OtherSpeedIsCheckedForUnlistedSpeedsOnly)
{
    for (const double listed : {1.0, 2.0, 0.5, 0.25, 0.125, 1.0 / 8.0})
        EXPECT_FALSE(KoIsOtherSpeed(listed)) << listed;
    for (const double other : {3.0, 0.3, 8.0, 1.001})
        EXPECT_TRUE(KoIsOtherSpeed(other)) << other;
}

TEST(KoCommandRules, ViewRangeNeedsOrderedNonNegativeRanges)
{
    // Times are shown with three decimals and frequencies with one, so 2000.04 becomes "2000.0"
    // and reads back as 2000.
    const KoViewRangeTexts shown = KoViewRangeTextsOf({1.5, 2.25, 100, 2000.04});
    EXPECT_EQ(shown.startTime, "1.500");
    EXPECT_EQ(shown.highFrequency, "2000.0");
    const std::optional<KoViewRange> range = KoAcceptViewRange(shown);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->startTime, 1.5);
    EXPECT_EQ(range->endTime, 2.25);
    EXPECT_EQ(range->lowFrequency, 100);
    EXPECT_EQ(range->highFrequency, 2000);

    // Each row breaks one rule: the start after the end, the start equal to the end, a negative
    // start, the low frequency above the high, a negative low frequency, and an end that is not a
    // number.
    const KoViewRangeTexts refused[] = {
        {"2", "1", "0", "100"}, {"1", "1", "0", "100"},  {"-1", "1", "0", "100"},
        {"0", "1", "100", "50"}, {"0", "1", "-5", "100"}, {"0", "x", "0", "100"},
    };
    for (const auto& texts : refused)
        EXPECT_FALSE(KoAcceptViewRange(texts)) << texts.startTime << " " << texts.endTime << " " << texts.lowFrequency
                                               << " " << texts.highFrequency;
}

}
