#pragma once

#include "model/KoParSetCommands.h"
#include "timbre/KoTimbreEnvelope.h"

#include <string>

class KoUndoManager;
class Ko_ParSet;

// Whether Apply Spectral Envelope gives each partial back its loudness.
enum class KoKeepLoudness { kNo, kYes };

// Why a mix is refused, as a sentence for the user; empty when accepted:
// finite, above 0 and at most 100 percent.
std::string KoEnvelopeMixRefusal(float mixPercent);

// Apply Spectral Envelope: every selected breakpoint (every breakpoint
// without a selection) moves its level in dB towards the envelope's level at
// its frequency and time, by mixPercent (100: onto the envelope). The
// envelope's time span is stretched onto the selection's (the set's). A
// silent breakpoint (amplitude 0, the end of a fade) stays silent. With
// kYes each changed partial is then scaled so that the energy (sum of
// squared amplitudes) of its changed breakpoints is what it was: the
// envelope reshapes the partials against each other in time, and each keeps
// its loudness. Amplitudes stay within KoEdit::kKoMaxAmplitude.
// One undo group under the set's lock (KoParSetCommands.h). Refused for a
// refused mix, an empty envelope or set.
KoEditResult KoApplySpectralEnvelope(Ko_ParSet& set, KoUndoManager& undo, const KoTimbreEnvelope& envelope,
                                     float mixPercent, KoKeepLoudness keep);
