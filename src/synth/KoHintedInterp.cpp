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

// The point at or after t from the hint (see the header), and whether it
// lies at t.
int32_t FindFromHint(const Ko_Par& partial, float t, int32_t hint, bool* exact)
{
    int32_t i = hint;
    if (FoundAt(partial, t, i)) {
        *exact = i < partial.PointCount() && partial.Time(i) == t;
    } else if (FoundAt(partial, t, int64_t(i) + 1)) {
        ++i;
        *exact = i < partial.PointCount() && partial.Time(i) == t;
    } else {
        *exact = partial.FindElemIndex(t, kParTime, &i);
    }
    return i;
}

}

bool KoHintedInterpAllValues(const Ko_Par& partial, float t, int32_t* point, float* out, bool onlySelected)
{
    const KoPlayedValues played = KoHintedPlayedValues(partial, t, point, onlySelected);
    if (!played.plays)
        return false;
    // A point at t gives all its values; between points only those the
    // engine plays are interpolated.
    if (partial.Time(*point) == t) {
        partial.GetElemData(*point, out);
        return true;
    }
    out[kParFrequency] = played.frequency;
    out[kParAmplitude] = played.amplitude;
    if (partial.GetDataTypeCount() > kParNoise)
        out[kParNoise] = played.noise;
    return true;
}

KoPlayedValues KoHintedPlayedValues(const Ko_Par& partial, float t, int32_t* point, bool onlySelected)
{
    bool exact = false;
    const int32_t i = FindFromHint(partial, t, *point, &exact);
    *point = i;

    KoPlayedValues played;
    if (onlySelected && !partial.selection.contains(uint32_t(i)))
        return played;
    const bool noisy = partial.GetDataTypeCount() > kParNoise;
    if (exact) {
        const float* row = partial.Row(i);
        played.frequency = row[kParFrequency];
        played.amplitude = row[kParAmplitude];
        played.noise = noisy ? row[kParNoise] : 0.0f;
        played.plays = true;
        return played;
    }
    if (i == 0 || i >= partial.PointCount())
        return played;
    const float* p = partial.Row(i - 1);
    const float* q = partial.Row(i);
    const float w = (t - p[kParTime]) / (q[kParTime] - p[kParTime]);
    played.frequency = Lerp(p[kParFrequency], q[kParFrequency], w);
    played.amplitude = Lerp(p[kParAmplitude], q[kParAmplitude], w);
    played.noise = noisy ? Lerp(p[kParNoise], q[kParNoise], w) : 0.0f;
    played.plays = true;
    return played;
}
