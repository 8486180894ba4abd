/*
 * Checks the cursor readout. KoFormatCursorLoc turns a time and a frequency into four strings:
 * seconds, Hz, a fractional key number and a note name. KoNearestKey rounds a fractional key to a
 * whole key. The cases show that a negative time reads as 0 and a negative frequency as 0 Hz. Very
 * low or infinite frequencies show "-" for the key and the note, while 5 Hz gets a key but no
 * note.
 */
#include "view/KoCursorReadout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The frequency of a fractional key number.
float HzOfKey(double key)
{
    // Equal temperament with key 69 at 440 Hz; for example, key 81 gives 440 * 2^((81 - 69) / 12)
    // = 880 Hz.
    return static_cast<float>(440 * std::pow(2.0, (key - 69) / 12));
}

struct ReadoutCase {
    float seconds, hz;
    const char *time, *freq, *key, *note;
};

TEST(KoCursorReadout, TimeFrequencyKeyAndNote)
{
    const ReadoutCase cases[] = {
        {1.5f, 440, "1.500 sec.", "440.000 Hz", "69.000", "A4"},
        {0, 261.63f, "0.000 sec.", "261.630 Hz", "60.000", "C4"},
        {0, 466.16f, "0.000 sec.", "466.160 Hz", "70.000", "Bb4"},
        {0, 0.5f, "0.000 sec.", "0.500 Hz", "-", "-"},
        {0, 1, "0.000 sec.", "1.000 Hz", "-", "-"},
        {0, 5, "0.000 sec.", "5.000 Hz", "-8.513", "-"},
        {-2, 440, "0.000 sec.", "440.000 Hz", "69.000", "A4"},
        {3, -10, "3.000 sec.", "0.000 Hz", "-", "-"},
        {12345.6789f, 27.5f, "12345.679 sec.", "27.500 Hz", "21.000", "A0"},
        {0, HzOfKey(-1.2), "0.000 sec.", "7.628 Hz", "-1.200", "-"},  // rounds to key -1, not 0
        {0, HzOfKey(-0.4), "0.000 sec.", "7.989 Hz", "-0.400", "C-1"},
        {0, HzOfKey(61.6), "0.000 sec.", "286.957 Hz", "61.600", "D4"},
        {0, HzOfKey(127), "0.000 sec.", "12543.854 Hz", "127.000", "G9"},
    };
    for (const ReadoutCase& c : cases) {
        // The label carries each case's inputs, so a failure in the shared loop names the case
        // that failed.
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.hz << " Hz");
        const KoCursorTexts texts = KoFormatCursorLoc(c.seconds, c.hz);
        EXPECT_EQ(texts.time, c.time);
        EXPECT_EQ(texts.freq, c.freq);
        EXPECT_EQ(texts.key, c.key);
        EXPECT_EQ(texts.note, c.note);
    }
}

TEST(KoCursorReadout, KeysRoundToTheNearestWholeKeyOnBothSidesOfZero)
{
    // Halves round upward, so -0.5 goes to 0 and 0.5 goes to 1; ties are not rounded away from
    // zero.
    const std::pair<float, int> cases[] = {{-1.2f, -1}, {-0.6f, -1}, {-0.5f, 0}, {-0.4f, 0}, {0.4f, 0},
                                           {0.5f, 1},   {59.5f, 60}, {69, 69},     {-12.7f, -13}};
    for (const auto& [key, nearest] : cases)
        EXPECT_EQ(KoNearestKey(key), nearest) << key;
}

TEST(KoCursorReadout, InfiniteFrequencyShowsNoKey)
{
    // An infinite frequency would give an infinite key, so both the key and the note read "-".
    const KoCursorTexts texts = KoFormatCursorLoc(0, INFINITY);
    EXPECT_EQ(texts.key, "-");
    EXPECT_EQ(texts.note, "-");
}

}
