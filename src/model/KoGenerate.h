#pragma once

#include "model/KoParSetCommands.h"

#include <cstdint>
#include <string>
#include <vector>

class Ko_Par;
class Ko_ParSet;
class KoUndoManager;

// Partials made from others: copies of a frequency contour at other ratios
// (harmonics above a drawn or analysed fundamental, a sub-octave, an
// inharmonic shimmer), and a harmonic test sound made from nothing.

// The most ratios one command takes: a bound on what a typed range asks for.
constexpr size_t kKoMaxGenerateRatios = 256;

// Ratios of the source frequency, or the sentence that refuses them.
struct KoRatioList {
    std::vector<float> ratios;
    std::string reason;  // empty when the ratios are usable
};

// Reads ratios: harmonic numbers as a range ("2-8": 2, 3, ..., 8) or any
// positive numbers ("0.5, 2, 3.01"), separated by commas and/or spaces, mixed
// freely ("2-4,6"). One word without spaces ("2-4", "0.5,2,3.01") reads the
// same, for command lines.
KoRatioList KoParseRatios(const std::string& text);

// Levels in dB relative to the source, one per ratio, or the sentence that
// refuses them: a list of numbers ("-6, -10, -12") as long as the ratios.
struct KoLevelList {
    std::vector<float> levels;  // dB
    std::string reason;
};
KoLevelList KoParseLevels(const std::string& text, size_t ratioCount);

// The level of ratio r under a roll-off of `dbPerOctave`: -dbPerOctave x
// log2(r) dB (2 at 6 dB per octave: -6; 3: -9.51; 0.5: +6).
float KoRolloffLevel(float ratio, float dbPerOctave);

// The copy of points [first, end) of `source` at `ratio` times its
// frequency and `levelDb` dB (relative) its amplitude, with the source's
// width; a phase runs continuously along the new frequency from the ratio
// times the first point's phase. Null when the range is empty.
Ko_Par* KoPartialAtRatio(const Ko_Par& source, int32_t first, int32_t end, float ratio, float levelDb);

// Generate Partials: for every partial with selected points, a new partial
// per ratio following its contour from its first to its last selected
// point, at levels[k] dB relative to it (levels as long as ratios). The new
// partials are appended, indexed and become the selection; one undo group.
// Refused without a selection, with no ratios, or levels of another count.
KoEditResult KoGeneratePartials(Ko_ParSet& set, KoUndoManager& undo, const std::vector<float>& ratios,
                                const std::vector<float>& levels);

// Generate Partials with the ratios written as KoParseRatios reads them and
// a roll-off of `dbPerOctave` (KoRolloffLevel): what a command line's
// "generate RATIOS ROLLOFF" asks for. Refused, with the sentence saying why,
// for ratios that do not read or a roll-off that is not finite, and as
// KoGeneratePartials refuses.
KoEditResult KoGenerateAtRolloff(Ko_ParSet& set, KoUndoManager& undo, const std::string& ratios, float dbPerOctave);

// A harmonic sound from nothing: harmonics 1 to `harmonics` of `f0` Hz for
// `duration` seconds, a point every 5 ms, the first at `levelDb` dB (re
// amplitude 1) and each above it `rolloffDb` dB per octave quieter, with a
// sine vibrato of `vibratoRate` Hz and `vibratoCents` depth (0 for none)
// common to all. Width 4 (with phases). Refused for values that are not
// finite, not positive (f0, duration, harmonics) or too many harmonics
// (above kKoMaxGenerateRatios).
KoEditResult KoMakeHarmonicSet(Ko_ParSet& set, float f0, int harmonics, float duration, float rolloffDb,
                               float levelDb, float vibratoRate, float vibratoCents);
