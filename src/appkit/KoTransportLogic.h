#pragma once

#include <string>

// The transport window's rules that need no window: what each slider
// position means, the text beside the slider and the value the synthesis
// engine receives, the way back from the engine's value to a position, and
// where the window goes on the screen. Main thread.

enum class KoTransportControl : int { kSpeed = 0, kPitch = 1, kVolume = 2 };

constexpr int kTransportControlCount = 3;

// One slider: its label and its range of positions [0, range]; the middle
// position is neutral (speed 1, 0 semitones, 0 dB).
struct KoTransportSlider {
    const char* name;  // "Speed: ", "Pitch: ", "Volume: "
    int range;         // 64, 96, 96
};

const KoTransportSlider& KoTransportSliderOf(KoTransportControl control);

// What a position, or an engine value, stands for.
struct KoTransportSetting {
    float value = 0;        // speed (1 = as analysed), semitones, or dB
    float engineValue = 1;  // mTimeStretch (1 / speed), mPitchFactor, or mVolume (linear)
    std::string label;      // "0.222x", "1.00 semitones", "-24.00 dB"
};

// Speed runs from 1/8 at position 0 to 8 at 64 with as many steps on each
// side of 1; pitch from -24 to +24 semitones and volume from -24 to +24 dB
// in half steps. Positions outside the range are clamped.
KoTransportSetting KoTransportSettingAt(KoTransportControl control, int position);

// The setting an engine value stands for (its label shows the engine's exact
// value) and the slider position nearest to it.
KoTransportSetting KoTransportSettingOfEngine(KoTransportControl control, float engineValue);
int KoTransportPositionOf(KoTransportControl control, float engineValue);

// Top-left corner of a transport window of width x height pixels (frame
// included) in the usable screen area [left, right) x [top, bottom): 360
// pixels from the left edge (40 from the right edge on narrow screens), on
// the bottom edge, and never outside the area where it fits.
void KoTransportPlacement(int left, int top, int right, int bottom, int width, int height,
                          int* x, int* y);
