#pragma once

#include <string>

// The dense reference sound of the benchmarks, made with sox in `folder`:
// three harmonic tones (sawtooth and square, so partials up to the Nyquist
// frequency) with 5 Hz vibrato, plus white noise 40 dB down, `seconds` long,
// 44.1 kHz mono 16 bit. Its path, or an empty string when sox failed.
std::string KoMakeDenseSound(const std::string& folder, int seconds);
