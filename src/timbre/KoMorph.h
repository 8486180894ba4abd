#pragma once

#include "timbre/KoMorphMatch.h"

#include <memory>
#include <string>

class Ko_ParSet;

// Morph: a new set between two sets, the morph amount going from a start to
// an end percentage across a time span. Main thread; reads both sets without
// their locks (the caller keeps them from changing meanwhile).

struct KoMorphSettings {
    float startPercent = 50;  // amount at the span's start: 0 is the first set, 100 the second
    float endPercent = 50;    // amount at the span's end; held before and after the span
    KoMorphMatchSettings match;
};

struct KoMorphResult {
    std::unique_ptr<Ko_ParSet> set;  // null when refused
    std::string reason;              // why it was refused
    bool byHarmonic = false;         // partials were paired by harmonic number
    int32_t pairs = 0;               // partials morphed with a partner
};

// Why the amounts are refused, as a sentence for the user; empty when both
// are finite and within 0 to 100 %.
std::string KoMorphAmountRefusal(float startPercent, float endPercent);

// The morph of `first` towards `second` (KoMatchPartials pairs them). The
// amount goes linearly across the span of first's selection, or, without
// one, the span both sets cover together. Paired partials become one
// partial through the breakpoint times of both: frequencies interpolated on
// a log scale, amplitudes on a dB scale (offset by 1e-5, as Loris does, so
// silence morphs too), noise linearly, the phase taken from the partial
// that weighs more. Where only one of a pair sounds, and for a partial
// without a partner, the missing partner counts as silent at the same
// frequency: a partial of the first set fades out as the amount grows, one
// of the second fades in. At amount 0 the result holds the first set's
// partials exactly (the second's add nothing), at 100 the second's.
// The result has the first set's partials first, in their order, then the
// second's without a partner; a partial left without breakpoints is
// dropped. Nothing is selected. Refused for refused amounts or when both
// sets are empty.
KoMorphResult KoMorph(const Ko_ParSet& first, const Ko_ParSet& second, const KoMorphSettings& settings);

// Replaces every partial of `set` by those of `from` (which is left empty),
// under the set's lock, and rebuilds its index; nothing is selected. No undo
// record: for korvo-cli edit, whose morph step replaces the set it edits.
void KoReplacePartials(Ko_ParSet& set, Ko_ParSet& from);
