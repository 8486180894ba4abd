#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Ko_Par;
class Ko_ParSet;

// Phase-accurate synthesis to a sound file: one oscillator per partial,
// sample by sample. Between two points the phase follows the cubic that meets
// both points' frequencies and phases (McAulay-Quatieri), so sample
// round(t * R) of the file has the phase stored for the point at time t; the
// amplitude fades in from 0 over the first segment and out to 0 over the
// last; a noise share modulates the amplitude with low-pass-filtered noise.
// Main thread; takes no lock (the set must not change meanwhile).

// The oscillator of one sounding partial. Per-sample values are the forward
// differences of the segment's curves.
struct oscil_state {
    int sample = 0;                // next sample to render, from time 0 at the output rate
    int segment = 0;               // the segment runs from point `segment` to `segment + 1`
    int segmentStartSample = 0;    // first sample of the segment
    int segmentEndSample = 0;      // first sample after it (the next point's sample)
    double phase = 0;              // radians
    double phaseStep = 0;          // radians per sample
    double phaseStepChange = 0;
    double phaseThirdDifference = 0;
    double amplitude = 0;          // linear
    double amplitudeStep = 0;
    double amplitudeStepChange = 0;
    double noise = 0;              // noise share
    double noiseStep = 0;
    float filterState[4] = {};     // the noise low-pass's delay line z1, z2, z3 and scratch
};

// Prepares segment state.segment of `partial` (number `partialIndex` in its
// set, for the log) at output rate R: its start sample (round(t0 * R) for the
// first segment, else the previous segmentEndSample), its end sample and the
// forward-difference state of phase, amplitude and noise. slotStartTime is
// the start (s) of the time slot that first meets the partial: a partial
// starting before it is refused (logged, false). A segment whose two points
// fall on the same sample renders nothing; rendering moves straight on.
bool SetupSegment(const Ko_Par& partial, int partialIndex, double slotStartTime, double R,
                  bool usePhase, oscil_state& state);

// Renders the partials of `set` (all of them, or only those with selected
// points, each whole) into a mono sound file at `sampleRate` Hz (truncated
// to whole Hz), behind a "Synthesizing" progress dialog. The file type
// follows the extension as KoSoundFileFormatForPath names it (".aiff" and
// ".aif" AIFF, ".wav" WAV, ".snd" NeXT/Sun, ".ogg" Ogg Vorbis, ...; 16-bit
// where the type has samples of a size); any other name gets a 16-bit AIFF
// file. False when the file cannot be created or
// written (logged); a cancel leaves a valid, shorter file and returns true.
bool SynthWithPhase(Ko_ParSet* set, const std::string& path, double sampleRate, bool allPartials);

// Receives the next samples, all of one time slot (count samples, slot
// index, slot count); returns false to stop the rendering.
using KoPhaseSlotSink = std::function<bool(const float* samples, int count, int64_t slot, int64_t slotCount)>;

// Samples rendered at a time: a slot of a coarse time index (up to 64 s) in
// one buffer would take 12 MB at 48 kHz. Slots of the usual index (1/8 s)
// fit in one piece.
constexpr int kPhaseChunkSamples = 1 << 16;

// SynthWithPhase's rendering without the file: every time slot's samples in
// order, in pieces of at most maxChunkSamples, so that sample s of the
// concatenation is time s / R. The pieces of a slot take the noise's random
// values in another order than the slot in one piece would; the rest of the
// sound does not depend on the piece size.
void SynthesizeWithPhaseSlots(const Ko_ParSet& set, double R, bool allPartials, const KoPhaseSlotSink& sink,
                              int maxChunkSamples = kPhaseChunkSamples);
