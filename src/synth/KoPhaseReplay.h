#pragma once

#include "synth/SynthModel.h"

#include <cstdint>

class Ko_ParSet;

// Playback that starts in the middle of a set must sound as the same
// stretch sounds when it is played from the beginning: a partial alive at
// the start point carries the phase it reached over the blocks it has
// already played. The replay computes that phase by running, for each such
// partial alone, the engine's own steps over the blocks between its first
// point and the start (same block times, same interpolation, same phase
// advance), so the phases are the engine's to the last bit. Its cost grows
// with the past of the partials alive at the start, never with the rest of
// the set.
//
// The result equals playback from the beginning wherever that playback
// rendered every partial in every block: it cannot know the blocks the
// editor's lock silenced or the partials the limit skipped there.
struct KoReplayRequest {
    int position = 0;            // samples: the first block's position
    int firstPosition = 0;       // samples: no block of the past lies before it
    int hop = 0;                 // samples a block advances at speed 1
    float stretch = 1.0f;        // 1 / speed
    float frequencyScale = 0;    // bins of the block's FFT per Hz
    bool selectedOnly = false;
    int maxEntries = 0;          // partials the table receives at most
    int64_t budget = 0;          // blocks replayed in all
};

// Fills `table` (cleared by the caller) with the phases the partials alive
// at the request's position bring into its block. A partial whose past does
// not fit what is left of the budget starts afresh, as at the beginning of a
// playback. Returns the blocks replayed. Main thread, under the set's lock
// or while the engine is stopped.
int64_t KoReplayPhases(const Ko_ParSet& set, const KoReplayRequest& request, SynthModel::PhaseTable& table);
