/*
 * Writes a Ko_ParSet as an ATS type 2 file. It first collects each non-empty partial's frame span
 * and a busy interval one frame wider on each side, then packs the busy intervals into tracks with
 * KoPackTracks. Each track keeps its partials in time order and a KoFrameSampler for the current
 * one. A zero header comes first, then one double of time plus amplitude, frequency and phase per
 * track for every frame, while the largest amplitude and frequency are tracked. Last, it seeks
 * back, writes the real header and commits through KoSafeFileWriter. Every double passes through
 * LittleEndian.
 */
#include "formats/KoATSFile.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "formats/KoByteOrder.h"
#include "formats/KoFormatIO.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>

namespace {

constexpr const char* kATSWriter = "WriteATSFile";
constexpr double kType = 2;  // amplitude, frequency, phase per slot
constexpr int kValuesPerSlot = 3;

double LittleEndian(double value)
{
    return kKoHostIsLittleEndian ? value : KoSwapped(value);
}

// Converts the values in place, so the vector no longer holds host values afterwards. The frame is
// refilled each time and the header reassigned before reuse.
bool WriteDoubles(FILE* file, std::vector<double>& values)
{
    for (double& value : values)
        value = LittleEndian(value);
    return std::fwrite(values.data(), sizeof(double), values.size(), file) == values.size();
}

// One track's partials in time order and the one it is at.
struct Track {
    std::vector<int32_t> partials;  // positions in the set
    std::vector<KoFrameSpan> spans;
    size_t current = 0;
    KoFrameSampler sampler;
};

}

std::vector<int32_t> KoPackTracks(const std::vector<KoFrameSpan>& intervals, int32_t& trackCount)
{
    std::vector<size_t> order(intervals.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // A stable sort by first frame keeps ties in the given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return intervals[a].first < intervals[b].first; });
    // (last frame, track) of every track, the one that frees up first on top.
    using TrackEnd = std::pair<int64_t, int32_t>;
    std::priority_queue<TrackEnd, std::vector<TrackEnd>, std::greater<TrackEnd>> ends;
    std::vector<int32_t> track(intervals.size(), 0);
    trackCount = 0;
    for (const size_t i : order) {
        int32_t t = 0;
        // A track is reused only when its last frame is strictly before the new first. For
        // example, spans [5,10] and [13,19] have busy [4,11] and [12,20] and share a track, with
        // two silent frames between them. Spans [5,10] and [12,19] have busy [4,11] and [11,20],
        // so the second gets a new track.
        if (!ends.empty() && ends.top().first < intervals[i].first) {
            t = ends.top().second;
            ends.pop();
        } else {
            t = trackCount++;
        }
        track[i] = t;
        // Records the track's new last frame; the heap top is always the track that frees up
        // earliest.
        ends.push({intervals[i].last, t});
    }
    return track;
}

bool WriteATSFile(const char* path, const Ko_ParSet& set, const KoExportOptions& options)
{
    const double rate = options.frameRate;
    if (!KoValidExportOptions(options, kATSWriter) || !KoExportableSet(set, kATSWriter))
        return false;

    // A partial keeps its track from the silent frame before its span to the
    // silent frame after it.
    std::vector<int32_t> positions;
    std::vector<KoFrameSpan> spans, busy;
    int64_t lastFrame = 0;
    for (int32_t p = 0; p < set.PartialCount(); ++p) {
        const Ko_Par& partial = *set.Partial(p);
        if (partial.PointCount() == 0)
            continue;
        const KoFrameSpan span = KoFrameSpanOf(partial, rate);
        positions.push_back(p);
        spans.push_back(span);
        busy.push_back({span.first - 1, span.last + 1});
        // The frames written run from 0 to the largest busy end, so every partial gets its closing
        // silent frame.
        lastFrame = std::max(lastFrame, span.last + 1);
    }
    int32_t trackCount = 0;
    const std::vector<int32_t> trackOf = KoPackTracks(busy, trackCount);
    std::vector<size_t> order(positions.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Orders by span start, so each track lists its partials in time order. Sorting busy.first =
    // span.first - 1 in KoPackTracks gives the same order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].first < spans[b].first; });
    std::vector<Track> tracks(size_t(trackCount), Track{{}, {}, 0, KoFrameSampler(*set.Partial(positions[0]), rate)});
    for (const size_t i : order) {
        Track& track = tracks[size_t(trackOf[i])];
        track.partials.push_back(positions[i]);
        track.spans.push_back(spans[i]);
    }
    // Every track numbered by KoPackTracks received at least one interval, so front() has a
    // partial.
    for (Track& track : tracks)
        track.sampler = KoFrameSampler(*set.Partial(track.partials.front()), rate);
    // The frame times k / rate for frames 0 to lastFrame must be distinct.
    if (!KoDistinctFrameTimes(lastFrame, rate, kATSWriter))
        return false;
    KoLog("%s: %d partials in %d tracks, %lld frames at %g frames per second", kATSWriter, int(positions.size()),
          int(trackCount), static_cast<long long>(lastFrame + 1), rate);

    KoSafeFileWriter out(path);
    FILE* file = out.File();
    if (!file) {
        KoLog("%s: failed to open file %s: %s", kATSWriter, path, out.Error().c_str());
        return false;
    }
    const int64_t frameCount = lastFrame + 1;
    std::vector<double> header(kATSHeaderValues, 0.0);
    // Zeros reserve the header's space; the real values are written at the end, once the maxima
    // are known.
    if (!WriteDoubles(file, header))  // the real header once the maxima are known
        return false;

    double maxAmplitude = 0, maxFrequency = 0;
    // One time and then amplitude, frequency, phase for each track: 1 + 3 * tracks doubles per
    // frame.
    std::vector<double> frame(1 + size_t(trackCount) * kValuesPerSlot);
    for (int64_t k = 0; k < frameCount; ++k) {
        if (!SetReadProgress(k, frameCount, false))
            return false;
        frame[0] = double(k) / rate;
        for (size_t j = 0; j < tracks.size(); ++j) {
            Track& track = tracks[j];
            // The next partial takes over in the silent frame before its span.
            if (track.current + 1 < track.partials.size() && k >= track.spans[track.current + 1].first - 1) {
                ++track.current;
                track.sampler = KoFrameSampler(*set.Partial(track.partials[track.current]), rate);
            }
            float frequency = 0, amplitude = 0, phase = 0;
            track.sampler.Sample(k, frequency, amplitude, phase);
            const KoFrameSpan& span = track.spans[track.current];
            // Outside the span only the amplitude is zeroed; the sampler's frequency and phase are
            // kept.
            if (k < span.first || k > span.last)
                amplitude = 0;
            maxAmplitude = std::max(maxAmplitude, double(amplitude));
            maxFrequency = std::max(maxFrequency, double(frequency));
            double* slot = &frame[1 + j * kValuesPerSlot];
            slot[0] = amplitude;
            slot[1] = frequency;
            slot[2] = phase;
        }
        if (!WriteDoubles(file, frame)) {
            KoLog("%s: failed to write frame %lld", kATSWriter, static_cast<long long>(k));
            return false;
        }
    }
    SetReadProgress(frameCount, frameCount, true);

    // For example, 44100 Hz analysis at 100 frames per second gives 441 samples, written as both
    // the frame size and the window size.
    const double frameSize = options.analysisRate / rate;  // samples
    // The duration is frameCount / rate, for example 501 frames at 100 per second give 5.01
    // seconds.
    header = {kATSMagic, options.analysisRate, frameSize, frameSize, double(trackCount), double(frameCount),
              maxAmplitude, maxFrequency, double(frameCount) / rate, kType};
    if (std::fseek(file, 0, SEEK_SET) != 0 || !WriteDoubles(file, header)) {
        KoLog("%s: failed to write the header", kATSWriter);
        return false;
    }
    // Nothing replaces the file at path before this commit, so each earlier return leaves an
    // existing file as it was.
    if (!out.Commit()) {
        KoLog("%s: failed to write file %s: %s", kATSWriter, path, out.Error().c_str());
        return false;
    }
    return true;
}
