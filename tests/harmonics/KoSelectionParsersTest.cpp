/*
 * Tests the text parsers behind harmonic and rule selection. A harmonic spec combines an optional
 * parity word with numbers and ranges, and is checked by which of 0 to 12 it contains. A rule is a
 * comma-joined list of bounds on partial statistics, checked bound by bound and through its
 * canonical text, which must parse back to itself. Every refusal carries a sentence as its reason,
 * and the statistics that rules compare are computed on small hand-made partials.
 */
#include "KoModelFixtures.h"

#include "harmonics/KoSelectionParsers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing::HasSubstr;

// Starts at 0 so that any spec containing 0 would fail every accepted case, none of which lists 0.
std::vector<int> Listed(const KoHarmonicSpec& spec, int upTo = 12)
{
    std::vector<int> numbers;
    for (int h = 0; h <= upTo; ++h) {
        if (spec.Contains(h))
            numbers.push_back(h);
    }
    return numbers;
}

TEST(KoHarmonicSpecParse, AcceptedForms)
{
    const struct {
        const char* text;
        std::vector<int> harmonics;  // of 0 ... 12
    } cases[] = {
        {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"odd", {1, 3, 5, 7, 9, 11}},
        {"even", {2, 4, 6, 8, 10, 12}},
        {"1-5", {1, 2, 3, 4, 5}},
        {"1,3,8", {1, 3, 8}},
        {"odd 1-9", {1, 3, 5, 7, 9}},
        {"odd1-9", {1, 3, 5, 7, 9}},       // the one-word form of the command line
        {"EVEN 1-5, 9-12", {2, 4, 10, 12}},
        {"7", {7}},
        {" 2 , 4 ", {2, 4}},
        {"odd,odd", {1, 3, 5, 7, 9, 11}},  // the same parity twice is no conflict
    };
    // The parity word applies to every range: "EVEN 1-5, 9-12" keeps the even members of {1...5,
    // 9...12}, which are 2, 4, 10 and 12; case and spaces around items do not matter.
    for (const auto& c : cases) {
        const KoParsed<KoHarmonicSpec> parsed = KoParseHarmonicSpec(c.text);
        ASSERT_TRUE(parsed.value) << c.text << ": " << parsed.reason;
        EXPECT_EQ(Listed(*parsed.value), c.harmonics) << c.text;
    }
}

TEST(KoHarmonicSpecParse, RefusalsSaySentences)
{
    const struct {
        const char* text;
        const char* reasonPart;
    } cases[] = {
        {"", "Give the harmonic numbers"},
        {"odd even", "at most one of"},
        {"0", "is not a harmonic number"},
        {"1001", "is not a harmonic number"},
        {"5-2", "runs backwards"},
        {"1-", "is not a harmonic number"},
        {"fifth", "is not a harmonic number"},
        {"1.5", "is not a harmonic number"},
        {"-3", "is not a harmonic number"},
    };
    for (const auto& c : cases) {
        const KoParsed<KoHarmonicSpec> parsed = KoParseHarmonicSpec(c.text);
        EXPECT_FALSE(parsed.value) << c.text;
        EXPECT_THAT(parsed.reason, HasSubstr(c.reasonPart)) << c.text;
        // Every reason ends with a full stop, as a sentence.
        EXPECT_EQ(parsed.reason.back(), '.') << c.text;
    }
}

TEST(KoRuleParse, ConditionsAndTheirTextRoundTrip)
{
    const struct {
        const char* text;
        KoRuleQuantity quantity;
        // A quantity with no bound on one side reads as minus or plus infinity there.
        double above, below;  // the bounds of `quantity`; infinite when absent
        const char* canonical;
    } cases[] = {
        {"duration<0.05", KoRuleQuantity::kDuration, -INFINITY, 0.05, "duration<0.05"},
        {"peak<-60", KoRuleQuantity::kPeak, -INFINITY, -60, "peak<-60"},
        {"mean>-40", KoRuleQuantity::kMean, -40, INFINITY, "mean>-40"},
        {"freq>100,freq<200", KoRuleQuantity::kFreq, 100, 200, "freq>100,freq<200"},
        {"start>1.5", KoRuleQuantity::kStart, 1.5, INFINITY, "start>1.5"},
        {"END<2", KoRuleQuantity::kEnd, -INFINITY, 2, "end<2"},
        {"points>3", KoRuleQuantity::kPoints, 3, INFINITY, "points>3"},
    };
    for (const auto& c : cases) {
        const KoParsed<KoRule> parsed = KoParseRule(c.text);
        ASSERT_TRUE(parsed.value) << c.text << ": " << parsed.reason;
        EXPECT_EQ((*parsed.value)[c.quantity].above, c.above) << c.text;
        EXPECT_EQ((*parsed.value)[c.quantity].below, c.below) << c.text;
        // Canonical text is lower case, so "END<2" becomes "end<2", and printing, parsing and
        // printing again gives the same text.
        EXPECT_EQ(parsed.value->Text(), c.canonical);
        EXPECT_EQ(KoParseRule(parsed.value->Text()).value->Text(), c.canonical);
    }
    const KoParsed<KoRule> both = KoParseRule("duration<0.05,peak<-60");
    ASSERT_TRUE(both.value);
    EXPECT_EQ((*both.value)[KoRuleQuantity::kDuration].below, 0.05);
    EXPECT_EQ((*both.value)[KoRuleQuantity::kPeak].below, -60);
    // A quantity not mentioned in the rule stays unbounded.
    EXPECT_FALSE((*both.value)[KoRuleQuantity::kMean].Bounded());
}

TEST(KoRuleParse, RefusalsSaySentences)
{
    const struct {
        const char* text;
        const char* reasonPart;
    } cases[] = {
        {"", "at least one condition"},
        {"duration", "is not a condition"},
        {"length<3", "is not one of duration"},
        {"peak<loud", "is not a number"},
        {"peak<", "is not a number"},
        {"peak<nan", "is not a number"},
        {"peak<inf", "is not a number"},
        {"duration<1,duration<2", "bounded twice"},
        {"freq>300,freq<200", "No partial can meet"},
    };
    // Bounding the same side of a quantity twice is refused, while a lower and an upper bound on
    // freq are accepted; a lower bound above the upper one is refused because no partial can meet
    // it.
    for (const auto& c : cases) {
        const KoParsed<KoRule> parsed = KoParseRule(c.text);
        EXPECT_FALSE(parsed.value) << c.text;
        EXPECT_THAT(parsed.reason, HasSubstr(c.reasonPart)) << c.text;
    }
}

TEST(KoRuleValues, StatisticsOfAPartial)
{
    // Amplitudes 0.1, 0.01, 0.001 (mean 0.037), frequencies 100, 200, 600.
    const auto partial = MakePartial({{0.5f, 100, 0.1f}, {0.6f, 200, 0.01f}, {0.75f, 600, 0.001f}});
    EXPECT_NEAR(KoRuleValueOf(*partial, KoRuleQuantity::kDuration), 0.25, 1e-6);
    EXPECT_NEAR(KoRuleValueOf(*partial, KoRuleQuantity::kPeak), -20, 1e-4);
    EXPECT_NEAR(KoRuleValueOf(*partial, KoRuleQuantity::kMean), 20 * std::log10(0.037), 1e-4);
    EXPECT_NEAR(KoRuleValueOf(*partial, KoRuleQuantity::kFreq), 300, 1e-3);
    EXPECT_FLOAT_EQ(float(KoRuleValueOf(*partial, KoRuleQuantity::kStart)), 0.5f);
    EXPECT_FLOAT_EQ(float(KoRuleValueOf(*partial, KoRuleQuantity::kEnd)), 0.75f);
    EXPECT_EQ(KoRuleValueOf(*partial, KoRuleQuantity::kPoints), 3);
    // With all amplitudes zero, peak is minus infinity, which is below -60, so peak<-60 matches
    // and peak>-60 does not.
    const auto silent = MakePartial({{0, 100, 0}, {1, 100, 0}});
    EXPECT_EQ(KoRuleValueOf(*silent, KoRuleQuantity::kPeak), -INFINITY);
    EXPECT_TRUE(KoParseRule("peak<-60").value->Matches(*silent));
    EXPECT_FALSE(KoParseRule("peak>-60").value->Matches(*silent));
}

}

namespace {

TEST(KoRuleFromBounds, DialogRowsBecomeTheRule)
{
    // Each row holds an above and a below text for one quantity; empty texts mean no bound, so a
    // fresh array has no condition.
    std::array<KoRuleBoundTexts, size_t(KoRuleQuantity::kCount)> rows;
    EXPECT_EQ(KoRuleFromBounds(rows).reason, "Fill in at least one condition.");
    // Spaces around a number are ignored.
    rows[size_t(KoRuleQuantity::kDuration)].below = " 0.05 ";
    rows[size_t(KoRuleQuantity::kPeak)].below = "-60";
    // The pair is above then below; "2e3" is accepted and printed as 2000, and the text lists
    // conditions in quantity order.
    rows[size_t(KoRuleQuantity::kFreq)] = {"100", "2e3"};
    const KoParsed<KoRule> rule = KoRuleFromBounds(rows);
    ASSERT_TRUE(rule.value) << rule.reason;
    EXPECT_EQ(rule.value->Text(), "duration<0.05,peak<-60,freq>100,freq<2000");
    // A decimal comma is not a number; the reason quotes the text and names the quantity.
    rows[size_t(KoRuleQuantity::kMean)].above = "0,5";
    EXPECT_EQ(KoRuleFromBounds(rows).reason, "\"0,5\" for mean is not a number.");
    rows[size_t(KoRuleQuantity::kMean)].above = "";
    // Start above 2 and below 1 leaves an empty range.
    rows[size_t(KoRuleQuantity::kStart)] = {"2", "1"};
    EXPECT_THAT(KoRuleFromBounds(rows).reason, HasSubstr("No partial can meet"));
}

}
