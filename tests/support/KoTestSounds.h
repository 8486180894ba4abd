#pragma once

#include <string>

// Reference sounds made with sox, the same bytes in every run (no dither,
// repeatable noise), for tests and benchmarks of the analysis and playback.

// How loud the white noise of a dense sound is, below full scale.
enum class KoDenseNoise {
    kQuiet,   // 40 dB down
    kStrong,  // 20 dB down: many short partials born and ending every frame
};

// A dense sound: three harmonic tones (sawtooth and square, so partials up
// to the Nyquist frequency) with 5, 5.5 and 4.5 Hz vibrato, plus white
// noise; 16-bit mono at 44100 Hz. With quiet noise its analysis keeps 500 to
// 650 partials alive at once. Intermediate files go beside `out`. False when
// sox fails.
bool KoMakeDenseSound(const std::string& out, int seconds, KoDenseNoise noise = KoDenseNoise::kQuiet);

// A speech-like phrase of about 1.7 s: voiced vowels (a sawtooth with
// falling pitch through formant resonances), a hissed consonant and a pause;
// a low voice (about 130 to 95 Hz) or a high one (about 260 to 190 Hz), with
// other vowels. 16-bit mono at 44100 Hz. False when sox fails.
bool KoMakeSpeechLikeSound(const std::string& out, bool lowVoice);
