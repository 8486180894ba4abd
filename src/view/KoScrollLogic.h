#pragma once

#include <cstdint>

// The arithmetic of the scroller's two bars. Positions are virtual pixels of
// the view's canvas: a bar's range is the canvas extent, its thumb and page
// the visible extent, its position the virtual coordinate of the view's left
// (or top) edge.

constexpr int kKoLineScrollPixels = 24;  // one line step, and what a page step keeps in view

struct KoScrollBarState {
    int position = 0;
    int thumbSize = 0;
    int range = 0;
    int pageSize = 0;
    bool enabled = false;

    int MaxPosition() const { return range - thumbSize > 0 ? range - thumbSize : 0; }
};

// The bar after the canvas became `canvas` pixels long with `visible` pixels
// shown: a view at the start stays at the start, one at the end stays at the
// end, otherwise the centre of the visible part stays put (keepCentre) or the
// position is kept, always within [0, canvas - visible]. A canvas shorter
// than the view disables the bar at position 0.
KoScrollBarState KoAdjustScrollBar(const KoScrollBarState& bar, int canvas, int visible, bool keepCentre);

enum class KoScrollKind { kLineUp, kLineDown, kPageUp, kPageDown };

// A page step: the visible extent less 24 pixels, at least 1.
int KoPageStep(const KoScrollBarState& bar);

// Where a line or page event moves the bar, `step` pixels at a time, clamped
// to [0, range - page].
int KoScrollTarget(KoScrollKind kind, int position, int step, const KoScrollBarState& bar);

// delta clamped so that position + delta stays in [0, maxPosition].
int KoClampScrollDelta(int position, int delta, int maxPosition);

// The step of a line scroll (scroll arrow or key) at time `now` in
// milliseconds. Held down, it moves 24 pixels per event at first and
// accelerates linearly to a full page per event over 10 s; the longest gap
// between events that still counts as held grows from 100 to 300 ms over the
// first 2.5 s, so that slower repeats keep the run alive. A longer pause
// starts again at 24 pixels.
class KoLineScrollAcceleration {
public:
    int Step(uint64_t now, int page);

    uint64_t ltime = 0;          // ms, the previous line-scroll event
    uint64_t stime = 0;          // ms, start of the current run; 0 when none
    unsigned difftolerance = 100;  // ms
};
