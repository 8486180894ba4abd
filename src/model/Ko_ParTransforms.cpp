/*
 * Applies arithmetic to one value column of a partial's points, either every point or only the
 * selected ones. Whole-partial time and frequency edits adjust the cached bounds directly. The
 * selected-point frequency and time edits call UpdateFrequency or UpdateTime afterwards.
 */
#include "model/Ko_Par.h"

#include <algorithm>

// The point-level edits of one partial. None takes a lock: callers hold the
// set's access lock around them, since the audio thread may be reading.

namespace {

// Calls visit(point index) for every selected point that exists.
template <typename Visit>
void ForEachSelectedPoint(const Ko_Par& partial, Visit visit)
{
    // Run ends past the point count are clamped, so only existing points are visited.
    const uint32_t count = uint32_t(partial.PointCount());
    for (const auto& [first, end] : partial.selection) {
        for (uint32_t i = first; i < std::min(end, count); ++i)
            visit(int32_t(i));
    }
}

}

void Ko_Par::DataShift(float d, int32_t valueIndex)
{
    for (int32_t i = 0; i < elemCount; ++i)
        Row(i)[valueIndex] += d;
}

void Ko_Par::DataScale(float k, int32_t valueIndex)
{
    for (int32_t i = 0; i < elemCount; ++i)
        Row(i)[valueIndex] *= k;
}

// Scales about origin, which stays put: origin 1 with k 2 maps 3 to 5.
void Ko_Par::DataScale(float k, int32_t valueIndex, float origin)
{
    for (int32_t i = 0; i < elemCount; ++i) {
        float& value = Row(i)[valueIndex];
        value = k * (value - origin) + origin;
    }
}

void Ko_Par::FrequencyShift(float df)
{
    DataShift(df, kParFrequency);
    // The bounds follow arithmetically instead of by a rescan.
    minFreq += df;
    maxFreq += df;
}

void Ko_Par::FrequencyScale(float k)
{
    DataScale(k, kParFrequency);
    minFreq *= k;
    maxFreq *= k;
}

void Ko_Par::TimeShift(float dt)
{
    DataShift(dt, kParTime);
    startTime += dt;
    endTime += dt;
}

// Scales about startTime, so it stays fixed: start 1, end 3 and k 2 give end 5.
void Ko_Par::TimeScale(float k)
{
    DataScale(k, kParTime, startTime);
    endTime = k * (endTime - startTime) + startTime;
}

void Ko_Par::DataShiftSelected(float d, int32_t valueIndex)
{
    ForEachSelectedPoint(*this, [&](int32_t i) { Row(i)[valueIndex] += d; });
}

void Ko_Par::DataScaleSelected(float k, int32_t valueIndex)
{
    ForEachSelectedPoint(*this, [&](int32_t i) { Row(i)[valueIndex] *= k; });
}

// Maps origin to newOrigin and scales distances from it by k: origin 1, newOrigin 10 and k 2 map 3
// to 14.
void Ko_Par::DataScaleSelected(float k, int32_t valueIndex, float origin, float newOrigin)
{
    ForEachSelectedPoint(*this, [&](int32_t i) {
        float& value = Row(i)[valueIndex];
        value = k * (value - origin) + newOrigin;
    });
}

// Cubic ramps of ramp seconds at each end of a run ease the gain from 1 to k and back, with zero
// slope at each ramp's ends. t0 and t1 are the first and last point times, so points must be
// time-ordered. Runs shorter than two ramps get plain k.
void Ko_Par::DataScaleSelectedSmooth(float k, int32_t valueIndex, float ramp)
{
    const int32_t count = elemCount;
    for (const auto& [first, rangeEnd] : selection) {
        const int32_t a = int32_t(first);
        const int32_t b = int32_t(std::min<uint32_t>(rangeEnd, uint32_t(count)));
        if (a >= b)
            continue;
        const float t0 = Time(a);
        const float t1 = Time(b - 1);
        if (t1 - t0 < 2 * ramp) {
            for (int32_t i = a; i < b; ++i)
                Row(i)[valueIndex] *= k;
            continue;
        }
        for (int32_t i = a; i < b; ++i) {
            const float t = Time(i);
            float g = k;
            if (t < t0 + ramp) {
                const float x = (t - t0) / ramp;
                // At x 0 the gain is 1 and at x 1 it is k; with k 2, x 0.5 gives 1.5.
                g = x * x * ((2 - 2 * k) * x + (3 * k - 3)) + 1;
            } else if (t > t1 - ramp) {
                const float x = (t - (t1 - ramp)) / ramp;
                // Mirrors the leading ramp: k at x 0, 1 at x 1.
                g = x * x * ((2 * k - 2) * x + (3 - 3 * k)) + k;
            }
            Row(i)[valueIndex] *= g;
        }
    }
}

void Ko_Par::FrequencyShiftSelected(float df)
{
    DataShiftSelected(df, kParFrequency);
    UpdateFrequency();
}

void Ko_Par::FrequencyScaleSelected(float k, float ramp)
{
    if (ramp > 0)
        DataScaleSelectedSmooth(k, kParFrequency, ramp);
    else
        DataScaleSelected(k, kParFrequency);
    UpdateFrequency();
}

// Stretches each run by k about its first point and moves every later point by the accumulated
// offset. Times 0,1,2,3,4 with [1,3) and k 2 become 0,1,3,4,5. With aboutOrigin, everything from
// the first selected point on is first moved as scaling about origin would move it.
void Ko_Par::TimeScaleSelected(float k, bool aboutOrigin, float origin)
{
    if (elemCount == 0 || selection.empty())
        return;
    const int32_t count = elemCount;
    const auto shift = [this](int32_t from, int32_t to, float offset) {
        for (int32_t i = from; i < to; ++i)
            Row(i)[kParTime] += offset;
    };

    const int32_t s0 = int32_t(std::min<uint32_t>(selection.begin()->first, uint32_t(count)));
    float offset = 0;
    if (aboutOrigin && s0 < count)
        offset = (k * (Time(s0) - origin) + origin) - Time(s0);

    int32_t previousEnd = s0;
    for (const auto& [first, rangeEnd] : selection) {
        const int32_t a = int32_t(std::min<uint32_t>(first, uint32_t(count)));
        const int32_t b = int32_t(std::min<uint32_t>(rangeEnd, uint32_t(count)));
        shift(previousEnd, a, offset);
        if (a < b) {
            const float base = Time(a);
            const float lastBefore = Time(b - 1);
            for (int32_t i = a; i < b; ++i) {
                float& t = Row(i)[kParTime];
                t = k * (t - base) + base + offset;
            }
            // The run's last point already includes the earlier offset, so the new offset carries
            // it forward.
            offset = Time(b - 1) - lastBefore;
        }
        previousEnd = b;
    }
    shift(previousEnd, count, offset);
    UpdateTime();
}

void Ko_Par::ApplyFunctionSelected(par_point_op& op)
{
    ForEachSelectedPoint(*this, [&](int32_t i) { op(Row(i)); });
}
