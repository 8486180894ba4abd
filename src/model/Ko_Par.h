#pragma once

#include "model/Ko_ParSelection.h"
#include "model/MDataArray.h"

#include <cstdint>
#include <cstdio>

// Value indices within a point.
enum Ko_ParValue : int32_t {
    kParTime = 0,       // seconds
    kParFrequency = 1,  // Hz
    kParAmplitude = 2,  // linear
    kParPhase = 3,      // radians
    kParNoise = 4,      // noise share, as the source supplies it
};

// Magic of a flattened partial record: the bytes "kopr" read as a big-endian
// 32-bit value, stored in host order.
constexpr uint32_t kFlattenedPartialMagic = 0x6B6F7072;
constexpr size_t kFlattenedHeaderSize = 32;

// Bytes between a file's position and its end, or -1 when unknown (a stream
// without a descriptor, or not a regular file).
int64_t KoFlattenedBytesLeft(FILE* file);

// A function applied to the values of each selected point.
class par_point_op {
public:
    virtual ~par_point_op() = default;
    virtual void operator()(float* point) = 0;
};

// Accumulates the amplitude-weighted mean frequency of the points it visits.
class par_avg_freq : public par_point_op {
public:
    float weightedFrequencySum = 0;
    float amplitudeSum = 0;
    void operator()(float* point) override
    {
        weightedFrequencySum += point[kParFrequency] * point[kParAmplitude];
        amplitudeSum += point[kParAmplitude];
    }
};

// One partial: points of 3 (time, frequency, amplitude), 4 (+ phase) or 5
// (+ noise) floats in strictly increasing time order, with cached time span
// and frequency range and the selection of its points.
//
// The cached values are recomputed only by UpdateTime, UpdateFrequency and
// UpdateStats (or adjusted in place by the whole-partial transforms); code
// that changes points calls the update it needs. No lock of its own: partials
// in a set are guarded by the set's access lock.
class Ko_Par : public MDataArray<float> {
public:
    float startTime = 0;  // seconds, time of the first point
    float endTime = 0;    // seconds, time of the last point
    float minFreq = 0;    // Hz
    float maxFreq = 0;    // Hz
    Ko_ParSelection selection;

    Ko_Par(int32_t width, int32_t initialStorage) : MDataArray<float>(width, initialStorage) {}

    int32_t PointCount() const { return elemCount; }
    float Time(int32_t point) const { return data[RowOffset(point)]; }
    bool HasSelection() const { return !selection.empty(); }

    // Writes the flattened record (32-byte header, then the points) at the
    // file's position. Logs and returns false on a short write.
    bool Flatten(int32_t index, FILE* file) const;

    // Reads one flattened record at the file's position, replacing points,
    // width and cached values (not the selection). Returns the stored index,
    // or -1: on a wrong magic or impossible header the partial is unchanged;
    // on a short point read it is left empty with the record's width.
    int32_t UnFlatten(FILE* file);
    // The same for a run of records read one after the other: `bytesLeft`
    // holds what lies between the file's position and its end (from
    // KoFlattenedBytesLeft, -1 when unknown) and goes down by what the record
    // took, so that the file is not asked again for each record.
    int32_t UnFlatten(FILE* file, int64_t& bytesLeft);

    // All values at time t, interpolated linearly between the neighbouring
    // points; false (out untouched) when t lies outside [startTime, endTime].
    // out holds at least the partial's width.
    bool InterpAllValues(float t, float* out) const;

    // Frequency, amplitude and (width 5) noise at time t for the synthesis
    // engine; out[0] and out[3] are not written unless t hits a point
    // exactly. With onlySelected, false unless the point at or after t is
    // selected. The caller guarantees startTime <= t <= endTime. Real-time
    // safe: no allocation, no lock.
    bool FastInterpAllValues(float t, float* out, bool onlySelected) const;

    void UpdateTime();
    void UpdateFrequency();
    void UpdateStats()
    {
        UpdateTime();
        UpdateFrequency();
    }

    // Smallest positive spacing of consecutive points (all = true) or the
    // first spacing (all = false); 0 with fewer than two points.
    float UpdateMinTimeSpan(bool all) const;

    // Times of the first and last selected point; untouched when nothing is
    // selected.
    void GetSelectionMinMaxTime(float* tmin, float* tmax) const;

    // Whole-partial transforms; the cached values are adjusted, not recomputed.
    void DataShift(float d, int32_t valueIndex);
    void DataScale(float k, int32_t valueIndex);
    void DataScale(float k, int32_t valueIndex, float origin);
    void FrequencyShift(float df);
    void FrequencyScale(float k);
    void TimeShift(float dt);
    void TimeScale(float k);  // about the partial's own start

    // Selected-point transforms.
    void DataShiftSelected(float d, int32_t valueIndex);
    void DataScaleSelected(float k, int32_t valueIndex);
    void DataScaleSelected(float k, int32_t valueIndex, float origin, float newOrigin);
    // Scales by a factor that rises from 1 to k over `ramp` seconds at the
    // start of each selected run and falls back at its end (cubic Hermite).
    void DataScaleSelectedSmooth(float k, int32_t valueIndex, float ramp);
    void FrequencyShiftSelected(float df);
    void FrequencyScaleSelected(float k, float ramp);
    // Stretches each selected run by k about its (moved) start and moves the
    // points after it along, so time order is kept for k > 0.
    void TimeScaleSelected(float k, bool aboutOrigin, float origin);
    void ApplyFunctionSelected(par_point_op& op);
};

// Appends points [first, end) of src to the empty partial dst, converting
// from srcWidth to dstWidth values per point: extra values are dropped,
// missing ones (phase, noise) become 0. scratch holds dstWidth floats.
void CopyPartialData(Ko_Par* dst, const Ko_Par* src, int32_t first, int32_t end,
                     int32_t dstWidth, int32_t srcWidth, float* scratch);
