#pragma once

#include <cstdint>

class Ko_Par;

// The arithmetic of the view's drags: auto-scrolling, the stretch and
// transpose factors, keeping a dragged breakpoint in time order, and the
// scrub tool's time and pitch.

struct KoScrollStep {
    int dx = 0;  // pixels
    int dy = 0;
    bool Any() const { return dx != 0 || dy != 0; }
};

// The auto-scroll step for a mouse at client (x, y) outside the client area
// (width x height) of a view scrolled to (scrollX, scrollY) on a canvas of
// virtualWidth x virtualHeight: as far as the mouse is outside, clamped so
// the scroll position stays on the canvas. Inside the view: none.
KoScrollStep KoAutoScroll(int x, int y, int scrollX, int scrollY, int width, int height, int virtualWidth,
                          int virtualHeight);

// The time stretch of one drag step from `previousTime` to `time` (seconds):
// the distance from the selection's start to the dragged time scales with the
// mouse. 0 when the step must be skipped: a factor that is not finite or not
// positive, or a previous time closer than `minDistance` (seconds, half a
// pixel) to the selection's start, where a pixel gives an absurd factor.
float KoStretchFactor(float previousTime, float time, float selectionStart, float minDistance);

// The transposition of one drag step from `previousFreq` to `freq` (Hz): their
// ratio, or 0 when either frequency is 0 Hz or below (below the canvas the
// ratio of two negative frequencies would point the other way) or the ratio
// is not finite.
float KoTransposeRatio(float previousFreq, float freq);

// Moves breakpoint `moved` of the partial, whose time has just changed, to its
// place in time order; the breakpoints between shift by one and the selection
// follows them. Times are non-decreasing afterwards. Returns the breakpoint's
// new index. The caller holds the set's access lock.
int32_t KoResortPoint(Ko_Par& partial, int32_t moved);

// The scrub time for `time`, clamped to the canvas [minTime, maxTime].
float KoScrubTime(float time, float minTime, float maxTime);

// The scrub tool's pitch factor for client row y of a view `height` pixels
// high: 4 at the top, 1 in the middle, 0.25 at the bottom, and clamped to
// that range when the mouse is above or below the view.
float KoScrubPitch(int y, int height);
constexpr float kKoMinScrubPitch = 0.25f;
constexpr float kKoMaxScrubPitch = 4.0f;
