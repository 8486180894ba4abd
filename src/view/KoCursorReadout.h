#pragma once

#include <string>

// What the status window shows for a position in a partial view.
struct KoCursorTexts {
    std::string time;  // "1.500 sec."
    std::string freq;  // "440.000 Hz"
    std::string key;   // fractional key number of the equal-tempered scale, "69.000"; "-" at 1 Hz and below
    std::string note;  // nearest note and its octave, "A4"; "-" below key 0 and at 1 Hz and below
};

// The texts for a time (seconds) and a frequency (Hz); a negative value
// counts as 0. Key 69 is 440 Hz, 12 keys an octave, key 60 is "C4".
KoCursorTexts KoFormatCursorLoc(float seconds, float hz);

// The nearest whole key to a fractional key number, halves rounded up
// (-1.2 gives -1, -0.5 gives 0).
int KoNearestKey(float key);

// The status window's fundamental frequency text: "220.000 Hz A3" for a
// voiced fundamental, "-" where it is unvoiced (0 Hz), blank when none is
// shown (negative).
std::string KoFormatFundamental(float hz);
