#pragma once

#include "view/KoDataBox.h"

#include <cstdint>

class Ko_ParSet;
class KoViewScale;

// What a press of the select tool hit: a breakpoint, or the drawn line of a
// partial between two breakpoints.
struct KoHit {
    int32_t partial = -1;       // index in the set; -1 when nothing was hit
    int32_t point = -1;         // the breakpoint hit, or the first of the segment hit
    bool onBreakpoint = false;  // within the tolerance of a breakpoint, not only of a line
    bool pointsShown = false;   // breakpoints are drawn (stride 1): a hit breakpoint can be dragged
};

enum class KoHitStatus {
    kNoData,      // no set, no partials, or points without amplitudes
    kOutOfRange,  // the time lies outside the set's time index
    kTested,      // the partials of the time slot were tested; see the hit
};

// Pixels: a press this close to a breakpoint (Euclidean) or to the drawn line
// between two (perpendicular) hits it.
constexpr double kKoHitTolerance = 4;

// Hit test of a press at virtual pixel (x, y), data (time, freq). Only the
// partials listed in the time index's slot of `time` are looked at, in list
// order, and the first one hit counts; each is tested at the breakpoints the
// view draws at its current stride (a partial the stride leaves undrawn is
// never hit). Times and frequencies are compared as floats before anything
// becomes a slot or a pixel.
KoHitStatus KoHitTest(const Ko_ParSet& set, const KoViewScale& scale, float time, float freq, int x, int y,
                      KoHit& hit);

// The selection after a click of the select tool that hit partial `hit` (-1:
// nothing) and grabbed one of its breakpoints or not. Without `extend` the
// selection is cleared and then, when a partial was hit and not grabbed, that
// partial is selected entirely; with `extend` such a partial is toggled and
// everything else stays. Holds the set's access lock. Returns the box of the
// partials whose selection changed.
KoDataBox KoApplyClickSelection(Ko_ParSet& set, int32_t hit, bool grabbed, bool extend);
