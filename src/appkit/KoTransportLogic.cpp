#include "appkit/KoTransportLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kSpeedSteps = 7;       // speed 1 + 7 at the top, 1 / (1 + 7) at the bottom
constexpr float kHalfSpanSteps = 24;   // semitones or dB at either end of pitch and volume

const KoTransportSlider kSliders[kTransportControlCount] = {
    {"Speed: ", 64},
    {"Pitch: ", 96},
    {"Volume: ", 96},
};

std::string Format(const char* format, float value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

const char* LabelFormat(KoTransportControl control)
{
    switch (control) {
    case KoTransportControl::kSpeed:
        return "%.3fx";
    case KoTransportControl::kPitch:
        return "%.2f semitones";
    case KoTransportControl::kVolume:
        break;
    }
    return "%.2f dB";
}

// The engine's factor for a speed, semitones or dB value.
float EngineValueOf(KoTransportControl control, float value)
{
    switch (control) {
    case KoTransportControl::kSpeed:
        return 1.0f / value;
    case KoTransportControl::kPitch:
        return float(std::pow(2.0, double(value) / 12.0));
    case KoTransportControl::kVolume:
        break;
    }
    return float(std::pow(10.0, double(value) / 20.0));
}

// The speed, semitones or dB an engine factor stands for.
float ValueOfEngine(KoTransportControl control, float engineValue)
{
    switch (control) {
    case KoTransportControl::kSpeed:
        return 1.0f / engineValue;
    case KoTransportControl::kPitch:
        return float(12.0 * std::log2(double(engineValue)));
    case KoTransportControl::kVolume:
        break;
    }
    return float(20.0 * std::log10(double(engineValue)));
}

KoTransportSetting SettingOf(KoTransportControl control, float value, float engineValue)
{
    KoTransportSetting setting;
    setting.value = value;
    setting.engineValue = engineValue;
    // No "-0.00": a value that rounds to zero reads as the neutral setting.
    setting.label = Format(LabelFormat(control), std::fabs(value) < 0.005f ? std::fabs(value) : value);
    return setting;
}

}

const KoTransportSlider& KoTransportSliderOf(KoTransportControl control)
{
    return kSliders[int(control)];
}

KoTransportSetting KoTransportSettingAt(KoTransportControl control, int position)
{
    const int range = KoTransportSliderOf(control).range;
    const int p = std::clamp(position, 0, range);
    const int c = range / 2;
    float value = 0;
    if (control == KoTransportControl::kSpeed) {
        // The distance from the middle in single precision, as the slider's
        // steps have always been computed.
        const float ratio = float(std::abs(p - c)) / float(c);
        value = p == c ? 1.0f : (p < c ? 1.0f / (1.0f + kSpeedSteps * ratio) : 1.0f + kSpeedSteps * ratio);
    } else {
        value = float(p - c) / float(c) * kHalfSpanSteps;
    }
    return SettingOf(control, value, EngineValueOf(control, value));
}

KoTransportSetting KoTransportSettingOfEngine(KoTransportControl control, float engineValue)
{
    // A value some position gives reads as that position does (the way back
    // through 1 / x or a logarithm may round the last digit differently).
    const KoTransportSetting nearest = KoTransportSettingAt(control, KoTransportPositionOf(control, engineValue));
    if (nearest.engineValue == engineValue)
        return nearest;
    return SettingOf(control, ValueOfEngine(control, engineValue), engineValue);
}

int KoTransportPositionOf(KoTransportControl control, float engineValue)
{
    const int range = KoTransportSliderOf(control).range;
    const double c = range / 2;
    const double value = ValueOfEngine(control, engineValue);
    double position = c;
    if (control == KoTransportControl::kSpeed) {
        if (!(value > 0))
            return range / 2;
        position = value >= 1 ? c + (value - 1) / kSpeedSteps * c : c - (1 / value - 1) / kSpeedSteps * c;
    } else {
        position = c + value / kHalfSpanSteps * c;
    }
    if (!std::isfinite(position))
        return position > 0 ? range : (position < 0 ? 0 : range / 2);
    return int(std::lround(std::clamp(position, 0.0, double(range))));
}

void KoTransportPlacement(int left, int top, int right, int bottom, int width, int height,
                          int* x, int* y)
{
    *x = right < left + 360 ? right - 40 : left + 360;
    *y = bottom - height;
    *x = std::max(std::min(*x, right - width), left);
    *y = std::max(std::min(*y, bottom - height), top);
}
