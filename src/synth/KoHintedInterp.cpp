#include "synth/KoHintedInterp.h"

#include "model/Ko_Par.h"

namespace {

// As the partial rounds its interpolations: once, to single precision.
float Lerp(float a, float b, float w)
{
    return float(double(a) + double(w) * (double(b) - double(a)));
}

// Whether i is what the binary search of FindElemIndex finds for t in
// strictly increasing times: the point at t, else the first point after t
// (the point count when there is none).
bool FoundAt(const Ko_Par& partial, float t, int64_t i)
{
    const int32_t count = partial.PointCount();
    if (i < 0 || i > count)
        return false;
    return (i == count || partial.Time(int32_t(i)) >= t) && (i == 0 || partial.Time(int32_t(i - 1)) < t);
}

}

bool KoHintedInterpAllValues(const Ko_Par& partial, float t, int32_t* point, float* out, bool onlySelected)
{
    int32_t i = *point;
    bool exact;
    if (FoundAt(partial, t, i)) {
        exact = i < partial.PointCount() && partial.Time(i) == t;
    } else if (FoundAt(partial, t, int64_t(i) + 1)) {
        ++i;
        exact = i < partial.PointCount() && partial.Time(i) == t;
    } else {
        exact = partial.FindElemIndex(t, kParTime, &i);
    }
    *point = i;

    if (onlySelected && !partial.selection.contains(uint32_t(i)))
        return false;
    if (exact) {
        partial.GetElemData(i, out);
        return true;
    }
    if (i == 0 || i >= partial.PointCount())
        return false;
    const float* p = partial.Row(i - 1);
    const float* q = partial.Row(i);
    const float w = (t - p[kParTime]) / (q[kParTime] - p[kParTime]);
    out[kParFrequency] = Lerp(p[kParFrequency], q[kParFrequency], w);
    out[kParAmplitude] = Lerp(p[kParAmplitude], q[kParAmplitude], w);
    if (partial.GetDataTypeCount() > kParNoise)
        out[kParNoise] = Lerp(p[kParNoise], q[kParNoise], w);
    return true;
}
