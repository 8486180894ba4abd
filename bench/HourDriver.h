#pragma once

#include <string>

// The application half of bench/hour.sh: the real KoApp under a display,
// driven through its documents and commands. Each figure goes to stdout as
// one line, "FIGURE<tab>what<tab>value<tab>unit<tab>goal", which the script
// gathers into its table.

void KoPrintFigure(const std::string& what, double value, const std::string& unit, const std::string& goal = "");

// Opens the SDIF file of the analysed hour as File > Open does and times the
// open, the repaints zoomed out and in, Select All, Transpose, Undo, the
// start of playback in the middle and the main loop's longest gap. 0 when
// every step ran.
int KoRunHourDocument(const std::string& sdif);

// Cut and Clear of half the partials of the 300,000-partial benchmark
// document (every other one), each followed by Undo. 0 when every step ran.
int KoRunHalfRemoval();
