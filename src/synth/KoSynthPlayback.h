#pragma once

#include "synth/SynthModel.h"

#include <string>

class Ko_ParSet;

// Entry points for programs that play or render a whole partial set without
// the document window (korvo-cli's play and render). Main thread.

// What the transport window would set: where to start, how fast, how high,
// how loud.
struct KoSynthSettings {
    float startTime = -1.0f;  // seconds; <= 0 plays from the beginning
    float speed = 1.0f;       // > 0; 2 plays twice as fast (time stretch 1 / speed)
    float semitones = 0.0f;   // transposition of every frequency
    float gainDb = 0.0f;      // gain on every amplitude, dB
    int maxPartials = SynthModel::kDefaultMaxPartials;  // rendered per block, the quietest skipped
};

// False (with a reason) when a setting is outside what the engine can play:
// a speed that is not a positive finite number, a non-finite value, or a
// partial limit outside [1, SynthModel::kMaxPartialsLimit].
bool KoCheckSynthSettings(const KoSynthSettings& settings, std::string* reason);

// Plays `set` with the real-time engine (gSynthControl) through the default
// audio output and returns when playback stops by itself, or early when the
// progress calls report a cancel (korvo-cli's Ctrl-C); the stream is stopped
// either way and the run's figures (partials rendered and skipped) are
// logged. Progress is the played time over the set's end. Returns an empty
// text on success, else the reason nothing could be played (no audio device,
// for instance).
std::string KoPlayPartials(Ko_ParSet& set, const KoSynthSettings& settings);

// Runs the real-time engine's block synthesis offline, as fast as it goes,
// and writes exactly what playback would send to the device (44100 Hz, both
// channels) into a sound file whose type follows the path's extension (see
// KoSoundFileFormatForPath). False (logged) for an unknown extension, a file
// that cannot be created or written, or invalid settings. A cancel through
// the progress calls leaves a valid shorter file, sets *cancelled and
// returns true.
bool KoRenderPartials(Ko_ParSet& set, const std::string& path, const KoSynthSettings& settings,
                      bool* cancelled = nullptr);
