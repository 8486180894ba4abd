#pragma once

#include <string>
#include <vector>

// Tick steps of an axis at a given scale: every tick is labelled, a major
// tick every ticksPerMajor minor steps (10 or 2). Steps are exact decimals in
// double precision, so that majors fall on the multiples of the major step.
struct KoAxisSteps {
    double major = 0;
    double minor = 0;
    int ticksPerMajor = 1;
    const char* majorFormat = "%.0f";
    const char* minorFormat = "%.0f";
};

struct KoAxisTick {
    int position = 0;  // scroller pixels: x on the time axis, y on the frequency axis
    float value = 0;   // seconds or Hz
    bool major = false;
    std::string label;
};

// Time axis at s pixels per second: majors every 10 s below 80 px/s, every
// second up to 500 px/s, every 0.1 s above; minors a tenth or a half of that,
// by the pixel width of a major step.
KoAxisSteps KoTimeAxisSteps(float pixelsPerSecond);
// Frequency axis at r pixels per Hz, by the pixel height of 100 Hz: majors
// every 1000, 100 or 10 Hz; all labels whole hertz.
KoAxisSteps KoFreqAxisSteps(float pixelsPerHz);

// The ticks of the time axis for a view scrolled to virtual x scrollX and
// clientWidth pixels wide, whose left edge sits `margin` pixels into the
// scroller: x = trunc(margin + s (t - minTime) + 0.5 - scrollX).
std::vector<KoAxisTick> KoTimeAxisTicks(float pixelsPerSecond, float minTime, int scrollX, int clientWidth,
                                        int margin);
// The ticks of the frequency axis for a view scrolled to virtual y scrollY and
// clientHeight pixels high on a canvas virtualHeight pixels high, each on the
// row where the view draws its frequency: y = vh - trunc(r (f - minFreq) +
// 0.5) - scrollY.
std::vector<KoAxisTick> KoFreqAxisTicks(float pixelsPerHz, float minFreq, int scrollY, int clientHeight,
                                        int virtualHeight);
