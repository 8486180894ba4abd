/*
 * Stores partials as flattened records: a 32-byte header followed by the raw point floats. When
 * reading, the header is checked against the bytes left in the file before the partial is changed.
 * The file also interpolates a partial's values at a time and recomputes its cached time span and
 * frequency range. It copies runs of points between partials of different widths.
 */
#include "model/Ko_Par.h"

#include "base/KoLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Eight 4-byte fields, written raw in host byte order.
struct FlattenedHeader {
    uint32_t magic;
    int32_t index;
    float startTime;
    float endTime;
    float minFreq;
    float maxFreq;
    int32_t pointCount;
    int32_t width;
};
static_assert(sizeof(FlattenedHeader) == kFlattenedHeaderSize, "record header is 32 bytes");

// Widest point a record may carry; anything wider is a corrupt header.
constexpr int32_t kMaxRecordWidth = 64;

// The bytes of the record's points; -1 for an impossible header.
int64_t PointBytes(const FlattenedHeader& header)
{
    // Widths must lie in 1..64 and the count must not be negative. Example: 100 points of width 5
    // take 100 × 5 × 4 = 2000 bytes, computed in 64 bits so that no product overflows.
    if (header.width < 1 || header.width > kMaxRecordWidth || header.pointCount < 0)
        return -1;
    return int64_t(header.pointCount) * header.width * int64_t(sizeof(float));
}

// `bytesLeft`: after the header, -1 when unknown.
bool RecordSizeFits(int64_t bytes, int64_t bytesLeft)
{
    // A negative size (impossible header) never fits. With an unknown remainder the cap is 2^31
    // bytes, and otherwise the points must fit in what remains.
    return bytes >= 0 && (bytesLeft < 0 ? bytes <= (int64_t(1) << 31) : bytes <= bytesLeft);
}

// One rounding to single precision at the end, as the stored values expect.
inline float Lerp(float a, float b, float w)
{
    // The math is done in double, so the only rounding to float happens at the end.
    return float(double(a) + double(w) * (double(b) - double(a)));
}

}

int64_t KoFlattenedBytesLeft(FILE* file)
{
    // Example: a 10000-byte regular file at position 4000 gives 6000. A pipe, a stream without a
    // descriptor, or a failed fstat gives -1.
    const int fd = fileno(file);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const long position = std::ftell(file);
    return position < 0 ? -1 : int64_t(info.st_size) - position;
}

bool Ko_Par::Flatten(int32_t index, FILE* file) const
{
    const FlattenedHeader header{kFlattenedPartialMagic, index, startTime, endTime,
                                 minFreq, maxFreq, elemCount, dataTypeCount};
    if (std::fwrite(&header, sizeof header, 1, file) != 1) {
        KoLog("fwrite error writing partial header %s!!!", std::strerror(errno));
        return false;
    }
    // RowOffset(elemCount) is the float count of all points, so an empty partial writes only its
    // header.
    const size_t values = RowOffset(elemCount);
    if (values > 0 && std::fwrite(data, sizeof(float), values, file) != values) {
        KoLog("fwrite error writing partial data %s!!!", std::strerror(errno));
        return false;
    }
    return true;
}

int32_t Ko_Par::UnFlatten(FILE* file)
{
    int64_t bytesLeft = KoFlattenedBytesLeft(file);
    return UnFlatten(file, bytesLeft);
}

int32_t Ko_Par::UnFlatten(FILE* file, int64_t& bytesLeft)
{
    FlattenedHeader header;
    if (std::fread(&header, sizeof header, 1, file) != 1) {
        KoLog("fread error reading partial header %s!!!", std::strerror(errno));
        return -1;
    }
    // The result is clamped at 0 because a negative value would mean "unknown" and would switch
    // off the size check.
    if (bytesLeft >= 0)
        bytesLeft = std::max<int64_t>(0, bytesLeft - int64_t(sizeof header));
    const int64_t bytes = PointBytes(header);
    // Both checks run before anything is modified, so a corrupt record leaves the partial as it
    // was.
    if (header.magic != kFlattenedPartialMagic || !RecordSizeFits(bytes, bytesLeft)) {
        KoLog("PARTIAL DATA IS CORRUPT");
        return -1;
    }
    // An unknown remainder stays -1.
    if (bytesLeft >= 0)
        bytesLeft -= bytes;

    // From here on the partial changes; it is cleared before its width is replaced.
    RemoveAll();
    dataTypeCount = header.width;
    if (!SetStorage(header.pointCount))
        return -1;
    const size_t values = size_t(header.pointCount) * size_t(header.width);
    if (values > 0 && std::fread(data, sizeof(float), values, file) != values) {
        KoLog("fread error reading partial data %s!!!", std::strerror(errno));
        return -1;
    }
    // The count is set only after a full read, so a short read leaves the partial empty.
    elemCount = header.pointCount;
    startTime = header.startTime;
    endTime = header.endTime;
    minFreq = header.minFreq;
    maxFreq = header.maxFreq;
    return header.index;
}

bool Ko_Par::InterpAllValues(float t, float* out) const
{
    if (t < startTime || t > endTime)
        return false;
    int32_t i = 0;
    // The code treats `i` as the first point after t. Example: times 0, 0.1, 0.2 and t = 0.15 give
    // i = 2 and w = (0.15 − 0.1) / (0.2 − 0.1) = 0.5.
    if (FindElemIndex(t, kParTime, &i)) {
        GetElemData(i, out);
        return true;
    }
    // Cached times that disagree with the points leave nothing to interpolate.
    if (i == 0 || i >= elemCount)
        return false;
    const float* p = Row(i - 1);
    const float* q = Row(i);
    out[kParTime] = t;
    // A width-1 partial has nothing but time to fill.
    if (dataTypeCount == 1)
        return true;
    const float w = (t - p[kParTime]) / (q[kParTime] - p[kParTime]);
    // Every value after time is interpolated, including phase, whose linear mix ignores
    // wrap-around.
    for (int32_t j = 1; j < dataTypeCount; ++j)
        out[j] = Lerp(p[j], q[j], w);
    return true;
}

bool Ko_Par::FastInterpAllValues(float t, float* out, bool onlySelected) const
{
    int32_t i = 0;
    const bool exact = FindElemIndex(t, kParTime, &i);
    // The selection test uses the point at or after t, before the exact-hit case is decided.
    if (onlySelected && !selection.contains(uint32_t(i)))
        return false;
    if (exact) {
        GetElemData(i, out);
        return true;
    }
    if (i == 0 || i >= elemCount)
        return false;
    const float* p = Row(i - 1);
    const float* q = Row(i);
    const float w = (t - p[kParTime]) / (q[kParTime] - p[kParTime]);
    out[kParFrequency] = Lerp(p[kParFrequency], q[kParFrequency], w);
    out[kParAmplitude] = Lerp(p[kParAmplitude], q[kParAmplitude], w);
    // Noise is written only for width-5 partials.
    if (dataTypeCount > kParNoise)
        out[kParNoise] = Lerp(p[kParNoise], q[kParNoise], w);
    return true;
}

void Ko_Par::UpdateTime()
{
    // An empty partial gets a zero span; its frequency range is left unchanged by UpdateFrequency.
    if (elemCount == 0) {
        startTime = endTime = 0;
        return;
    }
    startTime = Time(0);
    endTime = Time(elemCount - 1);
}

void Ko_Par::UpdateFrequency()
{
    if (elemCount == 0)
        return;
    float low = Row(0)[kParFrequency];
    float high = low;
    for (int32_t i = 1; i < elemCount; ++i) {
        const float f = Row(i)[kParFrequency];
        low = std::min(low, f);
        high = std::max(high, f);
    }
    minFreq = low;
    maxFreq = high;
}

float Ko_Par::UpdateMinTimeSpan(bool all) const
{
    if (elemCount < 2)
        return 0;
    // Zero spacings are skipped, and a zero first span gives way to the first positive one.
    // Example: times 0, 0, 0.2, 0.25 give 0, then 0.2, then 0.05.
    float span = Time(1) - Time(0);
    if (all) {
        for (int32_t k = 2; k < elemCount; ++k) {
            const float d = Time(k) - Time(k - 1);
            if (d > 0 && (d < span || span == 0))
                span = d;
        }
    }
    return span;
}

void Ko_Par::GetSelectionMinMaxTime(float* tmin, float* tmax) const
{
    if (selection.empty())
        return;
    // An index outside the points yields 0 s; the last selected point is one before the last run's
    // end.
    const auto timeOf = [this](int64_t point) {
        return point >= 0 && point < elemCount ? Time(int32_t(point)) : 0.0f;
    };
    *tmin = timeOf(selection.begin()->first);
    *tmax = timeOf(int64_t(selection.rbegin()->second) - 1);
}

void CopyPartialData(Ko_Par* dst, const Ko_Par* src, int32_t first, int32_t end,
                     int32_t dstWidth, int32_t srcWidth, float* scratch)
{
    // An empty or reversed range adds nothing.
    const int32_t count = end - first;
    if (count <= 0)
        return;
    // Storage is grown once for the whole run, instead of once per appended point.
    dst->SetStorage(dst->elemCount + count);
    if (dstWidth == srcWidth) {
        // Equal widths copy the whole block to the end of dst in one call.
        dst->AddElems(src->Row(first), srcWidth, count, dst->elemCount);
    } else if (dstWidth < srcWidth) {
        // A narrower dst takes the first dstWidth values of each source point.
        for (int32_t i = first; i < end; ++i)
            dst->AppendElem(src->Row(i), dstWidth);
    } else {
        // The tail of scratch is zeroed once, and each point overwrites only its head. Example: a
        // width-3 source copied to width 5 gets phase 0 and noise 0.
        std::fill(scratch + srcWidth, scratch + dstWidth, 0.0f);
        for (int32_t i = first; i < end; ++i) {
            std::copy(src->Row(i), src->Row(i) + srcWidth, scratch);
            dst->AppendElem(scratch, dstWidth);
        }
    }
}
