/*
 * Moves breakpoint amplitudes of a partial set towards a timbre envelope's level. EnvelopeLookup
 * converts the envelope's knots once into log2 frequency and log2 amplitude, and is rewound for
 * each partial so that its cursor can walk forward through the frames as the partial's breakpoint
 * times grow. KoApplySpectralEnvelope maps each breakpoint's time linearly from the target span
 * onto the envelope's span. It looks up the level by interpolating between frames in time and
 * between knots in log frequency, blends it in with the mix, and can rescale each partial to its
 * former energy. All of this happens inside one undo group.
 */
#include "timbre/KoApplyEnvelope.h"

#include "model/KoEditLimits.h"
#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The envelope with its knot frequencies as log2 Hz, looked up along one
// partial whose times only grow: the frame cursor only moves forward.
class EnvelopeLookup {
public:
    // Levels are looked up as log2 of the amplitude, as the breakpoints are
    // moved: float log2 and exp2 per breakpoint instead of dB in double.
    explicit EnvelopeLookup(const KoTimbreEnvelope& envelope) : mEnvelope(envelope)
    {
        // The converted arrays stay parallel to knotHz and knotDb, so frameStarts indexes all of
        // them alike.
        mLogHz.reserve(envelope.knotHz.size());
        for (float hz : envelope.knotHz)
            mLogHz.push_back(std::log2(hz));
        mLog2Amplitude.reserve(envelope.knotDb.size());
        for (float db : envelope.knotDb)
            mLog2Amplitude.push_back(db * kLog2PerDb);
    }

    // dB / 20 is log10 of the amplitude, and multiplying by log2(10) turns that into log2: -20 dB
    // gives -3.32, which is an amplitude of 0.1.
    static constexpr float kLog2PerDb = 0.16609640474f;  // log2(10) / 20

    // The next lookup starts a new partial: its frame is searched for, the
    // following ones are walked to.
    void Rewind() { mSearch = true; }

    float Log2AmplitudeAt(float time, float logHz)
    {
        const std::vector<float>& times = mEnvelope.frameTimes;
        // A full binary search is done for a new partial or when the time went back before the
        // cursor's frame; otherwise the cursor only moves forward, which is cheap for ascending
        // times.
        if (mSearch || (mNext > 0 && time < times[mNext - 1])) {
            mNext = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin());
            mSearch = false;
        }
        while (mNext < times.size() && times[mNext] <= time)
            ++mNext;
        // Times before the first frame or after the last one are clamped to that frame's level
        // rather than extrapolated.
        if (mNext == 0)
            return FrameDb(0, logHz);
        if (mNext == times.size())
            return FrameDb(times.size() - 1, logHz);
        const float t0 = times[mNext - 1], t1 = times[mNext];
        // Linear in time: with frames at 1.0 s and 1.5 s, a time of 1.2 s gives w = 0.4.
        const float w = (time - t0) / (t1 - t0);
        const float a = FrameDb(mNext - 1, logHz), b = FrameDb(mNext, logHz);
        return a + w * (b - a);
    }

private:
    float FrameDb(size_t frame, float logHz) const
    {
        // A frame's knots are the range [frameStarts[frame], frameStarts[frame + 1]), so
        // frameStarts needs one more entry than there are frames, and each frame's knots must
        // ascend in frequency for upper_bound to work.
        const float* first = mLogHz.data() + mEnvelope.frameStarts[frame];
        const float* end = mLogHz.data() + mEnvelope.frameStarts[frame + 1];
        const float* db = mLog2Amplitude.data() + mEnvelope.frameStarts[frame];
        const float* upper = std::upper_bound(first, end, logHz);
        // Frequencies outside the frame's knots take the nearest knot's level; between knots the
        // level is interpolated linearly in log2 Hz.
        if (upper == first)
            return db[0];
        if (upper == end)
            return db[end - first - 1];
        const size_t i = size_t(upper - first);
        const float w = (logHz - first[i - 1]) / (first[i] - first[i - 1]);
        return db[i - 1] + w * (db[i] - db[i - 1]);
    }

    const KoTimbreEnvelope& mEnvelope;
    std::vector<float> mLogHz;
    std::vector<float> mLog2Amplitude;
    size_t mNext = 0;  // the first frame after the last lookup's time
    bool mSearch = true;
};

// KoTimbreEnvelope::kFloorDb as log2 of an amplitude.
const float kFloorLog2 = KoTimbreEnvelope::kFloorDb * EnvelopeLookup::kLog2PerDb;

}

std::string KoEnvelopeMixRefusal(float mixPercent)
{
    // A NaN mix fails isfinite, so it is refused with the same sentence as an out-of-range one.
    if (!std::isfinite(mixPercent) || mixPercent < 0 || mixPercent > 100)
        return "The mix must be a number from 0 to 100 %.";
    if (mixPercent == 0)
        return "A mix of 0 % changes nothing.";
    return {};
}

KoEditResult KoApplySpectralEnvelope(Ko_ParSet& set, KoUndoManager& undo, const KoTimbreEnvelope& envelope,
                                     float mixPercent, KoKeepLoudness keep)
{
    std::string refusal = KoEnvelopeMixRefusal(mixPercent);
    if (!refusal.empty())
        return KoEditResult::Refused(refusal);
    if (envelope.Empty())
        return KoEditResult::Refused("There is no spectral envelope to apply: extract or load one first.");
    bool all = true;
    if (!KoEdit::Targets(set, all))
        return KoEditResult::Refused("There are no partials to change.");

    const double s0 = all ? set.minTime : set.selMinTime, s1 = all ? set.maxTime : set.selMaxTime;
    const double e0 = envelope.StartTime(), e1 = envelope.EndTime();
    // When the span is a single instant, the slope is 0 and every breakpoint reads the envelope at
    // its start time.
    const double slope = s1 > s0 ? (e1 - e0) / (s1 - s0) : 0.0;
    const float mix = mixPercent / 100;
    EnvelopeLookup lookup(envelope);

    // The destructor calls StopRecord on every return after this point, which closes the undo
    // group.
    struct GroupCloser {
        KoUndoManager& undo;
        ~GroupCloser() { undo.StopRecord(); }
    } closer{undo};
    KoEdit::RecordEditUndo(undo, set, all);
    {
        smLocker lock(set.accessLock);
        for (int32_t i = 0; i < set.PartialCount(); ++i) {
            Ko_Par& p = *set.Partial(i);
            if (!all && !p.HasSelection())
                continue;
            lookup.Rewind();
            double energyBefore = 0, energyAfter = 0;
            const auto change = [&](uint32_t first, uint32_t end) {
                for (uint32_t k = first; k < end; ++k) {
                    float* point = p.Row(int32_t(k));
                    const float amplitude = point[kParAmplitude];
                    // Silent breakpoints and non-positive frequencies are skipped, because log2 is
                    // undefined there; this is also why a fade's end stays silent.
                    if (!(amplitude > 0) || !(point[kParFrequency] > 0))
                        continue;
                    const float time = float(e0 + (double(point[kParTime]) - s0) * slope);
                    const float level = std::max(std::log2(amplitude), kFloorLog2);
                    const float target = lookup.Log2AmplitudeAt(time, std::log2(point[kParFrequency]));
                    // The blend is done in log2, which is the same as blending in dB: a level of
                    // -3, a target of -5 and a mix of 0.5 give 2^-4 = 0.0625.
                    const float moved = std::min(std::exp2(level + mix * (target - level)), KoEdit::kKoMaxAmplitude);
                    if (keep == KoKeepLoudness::kYes) {
                        energyBefore += double(amplitude) * amplitude;
                        energyAfter += double(moved) * moved;
                    }
                    point[kParAmplitude] = moved;
                }
            };
            const auto scale = [&](uint32_t first, uint32_t end, float gain) {
                for (uint32_t k = first; k < end; ++k) {
                    float* point = p.Row(int32_t(k));
                    point[kParAmplitude] = std::min(point[kParAmplitude] * gain, KoEdit::kKoMaxAmplitude);
                }
            };
            const auto eachRun = [&](const auto& run) {
                if (all)
                    run(0u, uint32_t(p.PointCount()));
                else
                    for (const auto& [first, end] : p.selection)
                        run(first, end);
            };
            eachRun(change);
            if (keep == KoKeepLoudness::kYes && energyAfter > 0 && energyBefore > 0) {
                // The gain restores the energy: 1.0 before and 4.0 after gives a gain of 0.5, and
                // the scaled amplitudes are clamped again.
                const float gain = float(std::sqrt(energyBefore / energyAfter));
                eachRun([&](uint32_t first, uint32_t end) { scale(first, end, gain); });
            }
        }
    }
    KoEdit::RecordEditRedo(undo, set, all);
    return KoEditResult::Done();
}
