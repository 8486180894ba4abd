/*
 * Checks KoAcceptModulation, which turns the typed rate, depth and fade-in texts plus a shape into
 * a KoAcceptedModulation. The result holds either the parsed modulation or a refusal sentence that
 * names the bad field. Each table row gives the expected sentence for its texts, and one accepted
 * entry is then read back value by value.
 */
#include "document/KoWarpRules.h"

#include <gtest/gtest.h>

namespace {

// Frequency Modulate...'s fields: numbers as typed (any locale), within the
// command's ranges, each refusal naming the field.
TEST(KoAcceptModulation, TakesNumbersWithinTheRangesAndNamesTheFieldOtherwise)
{
    // The limits are checked from both sides. A rate of 100 and a depth of 0 are accepted, while
    // 100.5 and -1 are refused. "5 Hz" and "1,5" show that a unit or a comma decimal refuses the
    // whole field rather than having part of it read.
    const struct {
        KoModulateTexts texts;
        const char* reason;  // empty: accepted
    } cases[] = {
        {{"5", "50", "0"}, ""},
        {{" 0.5 ", "1200", "2.5", KoModulationShape::kRandom}, ""},
        {{"100", "0", "0"}, ""},
        {{"", "50", "0"}, "The rate must be a number of Hz."},
        {{"5 Hz", "50", "0"}, "The rate must be a number of Hz."},
        {{"5", "lots", "0"}, "The depth must be a number of cents."},
        {{"5", "50", "1,5"}, "The fade-in must be a number of seconds."},
        {{"0", "50", "0"}, "The rate must be a number of Hz above 0 and at most 100."},
        {{"100.5", "50", "0"}, "The rate must be a number of Hz above 0 and at most 100."},
        {{"5", "-1", "0"}, "The depth must be a number of cents from 0 to 2400."},
        {{"5", "50", "-0.1"}, "The fade-in must be a number of seconds from 0 to 86400."},
    };
    for (const auto& c : cases) {
        const KoAcceptedModulation accepted = KoAcceptModulation(c.texts);
        EXPECT_EQ(accepted.reason, c.reason) << c.texts.rate << " " << c.texts.depth << " " << c.texts.fadeIn;
        // Exactly one of the two comes back: a modulation is present when the reason is empty, and
        // absent otherwise.
        EXPECT_EQ(accepted.modulation.has_value(), accepted.reason.empty());
    }
    // Spaces around " 0.5 " are ignored, and the random shape comes through unchanged.
    const KoAcceptedModulation random = KoAcceptModulation({" 0.5 ", "1200", "2.5", KoModulationShape::kRandom});
    ASSERT_TRUE(random.modulation);
    EXPECT_FLOAT_EQ(random.modulation->rateHz, 0.5f);
    EXPECT_FLOAT_EQ(random.modulation->depthCents, 1200);
    EXPECT_FLOAT_EQ(random.modulation->fadeInSeconds, 2.5f);
    EXPECT_EQ(random.modulation->shape, KoModulationShape::kRandom);
}

}
