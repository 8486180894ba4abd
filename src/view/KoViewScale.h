#pragma once

#include <cstdint>
#include <limits>

// The mapping from a breakpoint's amplitude to the darkness of its line:
// from light grey (240) at the floor to black at the ceiling, both in dB of
// linear amplitude. Without a floor (-infinity, the default) the darkness
// grows with the linear amplitude; with one, with the level in dB, so that
// quiet partials above the floor show darker. The default ceiling,
// 20 log10(0.04) dB, gives g = trunc(240 - 6000 a).
struct KoAmplitudeRange {
    static constexpr float kNoFloor = -std::numeric_limits<float>::infinity();
    static constexpr float kDefaultCeilingDb = -27.9588f;

    float floorDb = kNoFloor;
    float ceilingDb = kDefaultCeilingDb;

    // The grey level (240 light ... 0 black, unclamped above) of amplitude a.
    float LevelOf(float amplitude) const;
    // A floor below the ceiling (or none) and a finite ceiling.
    bool Usable() const;
    bool operator==(const KoAmplitudeRange& r) const { return floorDb == r.floorDb && ceilingDb == r.ceilingDb; }
};

// The scales and extent of a partial view's canvas, and the mapping between
// its coordinates. Three kinds of positions exist:
// - client: pixels in the visible window, origin at its top-left corner;
// - virtual: pixels in the whole canvas, origin at its top-left corner;
//   virtual = client + scroll offset;
// - data: time in seconds and frequency in Hz.
// Time grows to the right and frequency upwards, both linearly.
//
// mMinTime and mMinFreq are always 0; the mapping keeps them so that it stays
// general. Main thread only.
class KoViewScale {
public:
    static constexpr float kDefaultPixelsPerSecond = 200;
    static constexpr float kDefaultPixelsPerHz = 0.25f;
    static constexpr float kTopFrequency = 20000;  // Hz, top edge of every canvas

    float mMinFreq = 0;                  // Hz at the bottom edge of the canvas
    float mMaxFreq = kTopFrequency;      // Hz at the top edge
    float mMinTime = 0;                  // seconds at the left edge
    float mMaxTime = 0;                  // seconds at the right edge
    float mPixelsPerHz = kDefaultPixelsPerHz;
    float mPixelsPerSecond = kDefaultPixelsPerSecond;
    float mDefaultPixelsPerHz = kDefaultPixelsPerHz;          // restored by ZoomReset
    float mDefaultPixelsPerSecond = kDefaultPixelsPerSecond;  // restored by ZoomReset
    KoAmplitudeRange mAmplitudeRange;                         // line darkness

    // Canvas size in pixels, never negative.
    int VirtualWidth() const;
    int VirtualHeight() const;

    int VirtualXOfTime(float seconds) const;
    float TimeOfVirtualX(int x) const;
    int VirtualYOfFreq(float hz) const;
    float FreqOfVirtualY(int y) const;

    // The canvas of a new set: time 0 to maxTime, frequency 0 to 20000 Hz.
    void SetExtent(float maxTime);

    // Multiplies the time scale by a and the frequency scale by b. A factor
    // <= 0 or equal to 1 leaves its axis alone; zooming in stops once the
    // time scale has reached 32768 px/s (frequency 25 px/Hz), zooming out
    // once it is down to 8 px/s (0.035 px/Hz). The limits are tested before
    // multiplying, so one step may pass them. True when a scale changed.
    bool ZoomXY(float a, float b);
    // Back to the default scales; true when a scale changed.
    bool ZoomReset();
    // Sets the scales, each held within the zoom limits of ZoomXY; a value
    // that is not a finite number above 0 leaves its axis alone. True when a
    // scale changed.
    bool SetScales(float pixelsPerSecond, float pixelsPerHz);

    // Follows a set whose time extent is now setMaxTime: the canvas grows at
    // once when the partials pass its end, and shrinks only when they end
    // before 90 % of it. True when mMaxTime changed.
    bool UpdateTimeLimits(float setMaxTime);

    // Breakpoint stride at the current time scale for a set whose smallest
    // point spacing is minTimeSpan seconds (raised to 4 ms): about 10 pixels
    // between drawn breakpoints. Dots are shown only at stride 1.
    int GetDrawStride(float minTimeSpan, bool& showPoints) const;
};

// trunc(0.5 + v), saturated far outside any canvas so that absurd data (a
// partial at 1e30 s) cannot overflow an int. Pixel positions are computed in
// double precision: a float would be off by several pixels an hour into a
// document at the largest time scale.
int KoRoundPixel(double v);
