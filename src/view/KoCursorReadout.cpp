/*
 * Formats the status window's readout for a time and a frequency: seconds, hertz, the fractional
 * equal-tempered key number and the nearest note with its octave. KoFormatFundamental reuses that
 * frequency and note text for the fundamental.
 */
#include "view/KoCursorReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Indexed by key modulo 12, where key 0 is a C.
const char* const kNoteNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // snprintf truncates anything longer than the 63 characters this buffer holds.
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}

int KoNearestKey(float key)
{
    return static_cast<int>(std::floor(key + 0.5f));
}

KoCursorTexts KoFormatCursorLoc(float seconds, float hz)
{
    seconds = std::max(seconds, 0.0f);
    hz = std::max(hz, 0.0f);
    KoCursorTexts texts;
    texts.time = Format("%.3f sec.", seconds);
    texts.freq = Format("%.3f Hz", hz);
    texts.key = texts.note = "-";
    if (hz > 1 && std::isfinite(hz)) {
        // 440 Hz gives 12 × log2(1) + 69 = 69.
        const float key = static_cast<float>(12 * std::log2(hz / 440.0) + 69);
        texts.key = Format("%.3f", key);
        const int n = KoNearestKey(key);
        if (n >= 0)
            texts.note = Format("%s%d", kNoteNames[n % 12], n / 12 - 1);
    }
    return texts;
}

std::string KoFormatFundamental(float hz)
{
    // NaN fails this test as well as negative values, so it also gives a blank text.
    if (!(hz >= 0))
        return "";
    if (hz == 0)
        return "-";
    return KoFormatCursorLoc(0, hz).freq + " " + KoFormatCursorLoc(0, hz).note;
}
