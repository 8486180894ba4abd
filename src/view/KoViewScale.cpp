/*
 * Implements KoViewScale's linear mapping between virtual pixels and seconds or hertz, its zoom
 * limits and time extent, and KoAmplitudeRange's amplitude-to-grey mapping. Pixel positions are
 * rounded through KoRoundPixel in double precision, while the inverse mappings return floats.
 * Frequency is measured up from the canvas bottom, so its mappings subtract from VirtualHeight.
 */
#include "view/KoViewScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any canvas or window, and still room to add a scroll offset or a
// window size without overflowing.
constexpr double kPixelLimit = double(1 << 30);

constexpr float kMaxPixelsPerSecond = 32768;
constexpr float kMinPixelsPerSecond = 8;
constexpr float kMaxPixelsPerHz = 25;
constexpr float kMinPixelsPerHz = 0.035f;

// Spacing below which breakpoints are taken as 4 ms apart for the stride.
constexpr float kMinStrideSpacing = 0.004f;
constexpr float kStridePixels = 10;

// Limits are tested before multiplying. At 30000 px/s a factor of 2 gives 60000, past the 32768
// limit; a further factor of 2 is then refused, but 0.5 still applies. A NaN factor fails the
// factor > 0 test.
bool ZoomAxis(float& scale, float factor, float upper, float lower)
{
    if (!(factor > 0) || factor == 1)
        return false;
    if ((scale < upper || factor < 1) && (scale > lower || factor > 1)) {
        scale *= factor;
        return true;
    }
    return false;
}

}

// Adds 0.5, then truncates toward zero: 2.4 gives 2 and 2.6 gives 3, but -2.6 gives -2.
int KoRoundPixel(double v)
{
    const double rounded = 0.5 + v;
    if (!(rounded > -kPixelLimit))  // also NaN
        return -int(kPixelLimit);
    if (rounded > kPixelLimit)
        return int(kPixelLimit);
    return int(rounded);
}

int KoViewScale::VirtualWidth() const
{
    // For example, 10 s at 200 px/s gives 2000 px; the width is held at 0 if mMaxTime lies below
    // mMinTime.
    return std::max(KoRoundPixel(double(mPixelsPerSecond) * (double(mMaxTime) - mMinTime)), 0);
}

int KoViewScale::VirtualHeight() const
{
    return std::max(KoRoundPixel(double(mPixelsPerHz) * (double(mMaxFreq) - mMinFreq)), 0);
}

int KoViewScale::VirtualXOfTime(float seconds) const
{
    return KoRoundPixel(double(mPixelsPerSecond) * (double(seconds) - mMinTime));
}

float KoViewScale::TimeOfVirtualX(int x) const
{
    return mMinTime + float(x) / mPixelsPerSecond;
}

int KoViewScale::VirtualYOfFreq(float hz) const
{
    // Flips the axis, so mMinFreq maps to VirtualHeight and mMaxFreq to about 0. At the defaults
    // the height is 5000 px, and 1000 Hz maps to 5000 - 250 = 4750.
    return VirtualHeight() - KoRoundPixel(double(mPixelsPerHz) * (double(hz) - mMinFreq));
}

float KoViewScale::FreqOfVirtualY(int y) const
{
    return mMinFreq + float(VirtualHeight() - y) / mPixelsPerHz;
}

void KoViewScale::SetExtent(float maxTime)
{
    mMinTime = 0;
    mMaxTime = maxTime;
    mMinFreq = 0;
    mMaxFreq = kTopFrequency;
}

bool KoViewScale::ZoomXY(float a, float b)
{
    const bool time = ZoomAxis(mPixelsPerSecond, a, kMaxPixelsPerSecond, kMinPixelsPerSecond);
    const bool freq = ZoomAxis(mPixelsPerHz, b, kMaxPixelsPerHz, kMinPixelsPerHz);
    return time || freq;
}

bool KoViewScale::ZoomReset()
{
    const bool changed = mPixelsPerSecond != mDefaultPixelsPerSecond || mPixelsPerHz != mDefaultPixelsPerHz;
    mPixelsPerSecond = mDefaultPixelsPerSecond;
    mPixelsPerHz = mDefaultPixelsPerHz;
    return changed;
}

bool KoViewScale::SetScales(float pixelsPerSecond, float pixelsPerHz)
{
    const auto set = [](float& scale, float wanted, float lower, float upper) {
        if (!(wanted > 0) || !std::isfinite(wanted))
            return false;
        // Out-of-range values are clamped to the zoom limits rather than refused, so 100000 px/s
        // becomes 32768.
        const float held = std::clamp(wanted, lower, upper);
        const bool changed = held != scale;
        scale = held;
        return changed;
    };
    const bool time = set(mPixelsPerSecond, pixelsPerSecond, kMinPixelsPerSecond, kMaxPixelsPerSecond);
    const bool freq = set(mPixelsPerHz, pixelsPerHz, kMinPixelsPerHz, kMaxPixelsPerHz);
    return time || freq;
}

bool KoViewScale::UpdateTimeLimits(float setMaxTime)
{
    mMinTime = 0;
    // With mMaxTime at 100 s, a new extent of 95 keeps 100, while 85 shrinks it to 85 and 101
    // grows it to 101.
    if (setMaxTime > mMaxTime || setMaxTime < 0.9f * mMaxTime) {
        mMaxTime = setMaxTime;
        return true;
    }
    return false;
}

int KoViewScale::GetDrawStride(float minTimeSpan, bool& showPoints) const
{
    const float spacing = minTimeSpan >= kMinStrideSpacing ? minTimeSpan : kMinStrideSpacing;
    // At 200 px/s and 4 ms spacing, 10 / 200 / 0.004 = 12.5 rounds to a stride of 13. At 3200 px/s
    // it is 0.78, which becomes 1, so dots are shown.
    const int stride = std::max(KoRoundPixel(double(kStridePixels / mPixelsPerSecond / spacing)), 1);
    showPoints = stride == 1;
    return stride;
}

float KoAmplitudeRange::LevelOf(float amplitude) const
{
    if (floorDb == kNoFloor) {
        // The default ceiling keeps the exact factor of the original drawing.
        const float gain = ceilingDb == kDefaultCeilingDb ? 6000.0f : 240.0f / std::pow(10.0f, ceilingDb / 20.0f);
        return 240.0f - gain * amplitude;
    }
    // With a floor, a zero or negative amplitude has no dB level and gets the lightest grey, 240.
    if (!(amplitude > 0))
        return std::isnan(amplitude) ? amplitude : 240.0f;  // NaN stays NaN: black, as without a floor
    // With a floor of -60 dB and a ceiling of -20 dB, amplitude 0.01 (-40 dB) gives a share of 0.5
    // and level 120.
    const float share = (20.0f * std::log10(amplitude) - floorDb) / (ceilingDb - floorDb);
    return 240.0f - 240.0f * std::clamp(share, 0.0f, 1.0f);
}

bool KoAmplitudeRange::Usable() const
{
    return std::isfinite(ceilingDb) && (floorDb == kNoFloor || (std::isfinite(floorDb) && floorDb < ceilingDb));
}
