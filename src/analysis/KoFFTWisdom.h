#pragma once

#include <string>

// What FFTW learns while it measures plans (KoFFTPlanning::Measure), kept in
// a file between runs. Measuring the synthesis engine's transform takes about
// half a second, which every start of the program would pay again.
//
// KoUseFFTWisdomFile reads the file if there is one (a missing file is a
// first run; one FFTW cannot read is logged and written anew) and from then
// on every measured plan that teaches FFTW something new writes the file
// again: to a file of its own first, renamed over the old one, so that two
// programs writing at once each leave a whole file. Main thread, before the
// first measured plan.
void KoUseFFTWisdomFile(const std::string& path);

// $XDG_CACHE_HOME/korvo/fftw-wisdom, else ~/.cache/korvo/fftw-wisdom; empty
// when the environment names neither folder.
std::string KoDefaultFFTWisdomPath();

// Called by KoFFT, holding the planner lock, after it measured its plans.
void KoSaveNewFFTWisdom();
