#pragma once

#include "harmonics/KoF0Track.h"
#include "harmonics/KoSelectionParsers.h"
#include "model/KoParSetCommands.h"

class KoUndoManager;
class Ko_ParSet;

// Select Harmonics: finds the breakpoints whose frequency lies within
// `cents` of h x F0(t) for a harmonic number h the spec lists, where the
// track is voiced at the breakpoint's time t (h is the harmonic nearest to
// the breakpoint); with kWholePartials a partial with any such breakpoint
// counts whole. Combined with the selection by `mode` in one selection-only
// undo group under the set's lock. Refused for a tolerance that is not in
// (0, 600] cents, a track without a voiced frame, or when nothing lies on
// the harmonics. Main thread.
KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, const KoF0Track& track,
                               const KoHarmonicSpec& spec, float cents, KoSelectMode mode, KoSelectWhole extent);

// The same with the track estimated from the set itself at `hop` seconds
// (what korvo-cli's edit step calls).
KoEditResult KoSelectHarmonics(Ko_ParSet& set, KoUndoManager& undo, float hop, const KoHarmonicSpec& spec,
                               float cents, KoSelectMode mode, KoSelectWhole extent);

constexpr float kKoDefaultHarmonicCents = 50;
constexpr float kKoMaxHarmonicCents = 600;
