/*
 * Renders a set's partials sample by sample, one oscillator per partial, and hands the result to a
 * sound file. SynthWithPhase opens the file and passes a writing sink to SynthesizeWithPhaseSlots.
 * That function walks the time slots in order and gives each partial an oscil_state the first time
 * a slot lists it, using SetupSegment. It then renders each slot in chunks through RenderSlot and
 * erases each oscillator once its last segment is done. SetupSegment turns two points into forward
 * differences that RenderSlot adds once per sample. A single NoiseSource serves every partial and
 * slot, so the noise depends on the rendering order.
 */
#include "synth/SynthFile.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "model/KoPhase.h"
#include "model/Ko_ParSet.h"
#include "synth/IFFT.h"
#include "synth/KoClampToInt.h"
#include "synth/KoSoundFileOut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// Scales the noise low-pass's output for inputs spread evenly over -1 ... 1.
constexpr double kNoiseScale = 0.00012864661;

// Rounding as the sample grid does it: the integer part of x + 0.5.
int RoundToSample(double x)
{
    // For a positive x this rounds half up: 2.5 becomes 3.0, which yields 3.
    return KoClampToInt(x + 0.5);
}

// The noise's random source: 31-bit values from a fixed seed, so a file
// renders the same every time.
class NoiseSource {
public:
    uint32_t Next()
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the state's top 31 bits, giving values in [0, 2^31); the division by
        // 2147483648 in RenderSlot maps them to [0, 1).
        return uint32_t(mState >> 33);
    }

private:
    uint64_t mState = 0x2545F4914F6CDD1Dull;
};

// One step of the third-order low-pass (direct form II, single precision).
float LowpassStep(float x, float* z)
{
    // w is the input plus the fed-back delay line, with z[0] the newest entry; z[3] is not touched
    // here.
    const float w = x + kLowpassY[1] * z[0] + kLowpassY[2] * z[1] + kLowpassY[3] * z[2];
    const float y = kLowpassX[0] * w + kLowpassX[1] * z[0] + kLowpassX[2] * z[1] + kLowpassX[3] * z[2];
    z[2] = z[1];
    z[1] = z[0];
    z[0] = w;
    return y;
}

// Renders `state` into the buffer of samples [slotStart, slotEnd) (a slot or
// a piece of one; sample slotStart is buffer[0]) until they end or the
// partial does. False when the partial has ended
// (its state is then done with).
bool RenderSlot(const Ko_Par& partial, int index, double rate, int slotStart, int slotEnd,
                std::vector<float>& buffer, oscil_state& state, NoiseSource& random)
{
    // A partial with n points has n - 1 segments, numbered 0 to n - 2. For example, with 3 points,
    // finishing segment 1 moves to 2, which equals lastSegment, so the partial ends.
    const int lastSegment = partial.PointCount() - 1;
    const int bufferLength = int(buffer.size());
    for (;;) {
        if (state.sample >= state.segmentEndSample) {
            ++state.segment;
            if (state.segment >= lastSegment)
                return false;
            // Later segments take their start from the previous segmentEndSample, so segments must
            // be set up in order. A zero-length segment leaves sample at or past its end, and the
            // loop moves straight on.
            SetupSegment(partial, index, 0.0, rate, true, state);
            continue;
        }
        if (state.sample >= slotEnd)
            return true;

        // A run of samples inside both the segment and the slot, kept in
        // locals so the loop carries no checks.
        const int run = std::min(state.segmentEndSample, slotEnd) - state.sample;
        double amplitude = state.amplitude;
        double amplitudeStep = state.amplitudeStep;
        double phase = state.phase;
        double phaseStep = state.phaseStep;
        double phaseStepChange = state.phaseStepChange;
        double noise = state.noise;
        // The noise share is linear over the run, so it is positive somewhere in the run only if
        // it is positive at one of its ends.
        const bool noisy = noise > 0.0 || noise + run * state.noiseStep > 0.0;
        // When the whole run lies in the buffer, the per-sample bounds test is skipped. Samples
        // outside the buffer still advance the curves but add nothing.
        const bool inside = state.sample - slotStart >= 0 && state.sample - slotStart + run <= bufferLength;
        for (int i = 0; i < run; ++i) {
            double level = amplitude;
            // Random values are drawn only while the share is positive. Draws from the shared
            // source interleave across partials in sounding order.
            if (noisy && noise > 0.0) {
                // The share is capped at 1. For example, at 0.25 the level is scaled by 0.866 plus
                // 0.707 times the scaled filtered noise.
                const double share = noise > 1.0 ? 1.0 : noise;
                const float x = float(2.0 * (double(random.Next()) / 2147483648.0) - 1.0);
                const float y = LowpassStep(x, state.filterState);
                level *= std::sqrt(1.0 - share) + std::sqrt(2.0 * share) * y * kNoiseScale;
            }
            const int d = state.sample - slotStart + i;
            if (inside || (d >= 0 && d < bufferLength))
                buffer[size_t(d)] += float(level * std::cos(phase));
            // Each value is advanced with the step from before that step's own update, which is
            // what makes these the forward differences of a quadratic amplitude and a cubic phase.
            amplitude += amplitudeStep;
            amplitudeStep += state.amplitudeStepChange;
            phase += phaseStep;
            phaseStep += phaseStepChange;
            phaseStepChange += state.phaseThirdDifference;
            noise += state.noiseStep;
        }
        // The curves are written back so the next chunk or slot continues exactly where this run
        // stopped.
        state.amplitude = amplitude;
        state.amplitudeStep = amplitudeStep;
        state.phase = phase;
        state.phaseStep = phaseStep;
        state.phaseStepChange = phaseStepChange;
        state.noise = noise;
        state.sample += run;
    }
}

}

bool SetupSegment(const Ko_Par& partial, int partialIndex, double slotStartTime, double R,
                  bool usePhase, oscil_state& state)
{
    const int k = state.segment;
    const int n = partial.PointCount();
    if (k < 0 || k + 1 >= n)
        return false;
    const int width = partial.GetDataTypeCount();
    // Points are stored as rows of `width` floats and read by kPar* column; q is the row of the
    // segment's end point.
    const float* p = partial.data + size_t(k) * size_t(width);
    const float* q = p + width;

    // Later segments start at the previous end sample, so rounding leaves no gap or overlap
    // between them.
    const int start = k == 0 ? RoundToSample(double(p[kParTime]) * R) : state.segmentEndSample;
    const int end = RoundToSample(double(q[kParTime]) * R);
    state.segmentStartSample = start;
    state.segmentEndSample = end;
    if (k == 0 && double(p[kParTime]) < slotStartTime) {
        KoLog("for partial %d starting time is %f %f, ending time is %f, time slot starts at %f!",
              partialIndex, double(p[kParTime]), double(partial.startTime), double(partial.endTime),
              slotStartTime);
        return false;
    }
    // Only the first segment places the oscillator. Later ones continue from the sample RenderSlot
    // reached, which equals the previous end.
    if (k == 0)
        state.sample = start;

    // Two points on one sample: nothing to render, and no curve to fit.
    const double N = double(end) - double(start);
    // This also covers an end that rounds before the start. The steps are zeroed and the phase and
    // amplitude are left as they were.
    if (N <= 0.0) {
        state.amplitudeStep = state.amplitudeStepChange = 0.0;
        state.phaseStep = state.phaseStepChange = state.phaseThirdDifference = 0.0;
        state.noiseStep = 0.0;
        return true;
    }

    const double w0 = double(float(kKoTwoPi * double(p[kParFrequency])));  // radians per second
    const double w1 = double(float(kKoTwoPi * double(q[kParFrequency])));
    if (usePhase && width > kParPhase) {
        const double theta0 = std::fmod(double(p[kParPhase]), kKoTwoPi);
        const double theta1 = std::fmod(double(q[kParPhase]), kKoTwoPi);
        const double T = N / R;
        // M is the number of whole turns added to θ1, found by rounding (trunc of 0.5 plus a
        // positive value) the turns the smoothest cubic would travel.
        const double M = std::trunc(0.5 + ((theta0 + w0 * T - theta1) + (w1 - w0) * T / 2.0) / kKoTwoPi);
        const double e = kKoTwoPi * M + theta1 - theta0 - w0 * T;
        // The phase is θ0 + (w0/R)n + αn² + βn³. At n = N, αN² + βN³ sums to e, so the phase ends
        // at θ1 + 2πM. Its forward differences at n = 0 are w0/R + α + β, then 2α + 6β, then 6β.
        const double beta = -2.0 * e / (N * N * N) + (w1 - w0) / (N * N * R);
        const double alpha = 3.0 * e / (N * N) - (w1 - w0) / (N * R);
        state.phase = theta0;
        state.phaseStep = w0 / R + alpha + beta;
        state.phaseStepChange = 2.0 * alpha + 6.0 * beta;
        state.phaseThirdDifference = 6.0 * beta;
    } else {
        // Without stored phases, the phase keeps its running value and the frequency glides
        // linearly from w0 to w1.
        state.phaseStep = w0 / R;
        state.phaseStepChange = (w1 - w0) / (R * N);
        state.phaseThirdDifference = 0.0;
    }

    const bool first = k == 0;
    const bool last = k + 1 == n - 1;
    const double a0 = p[kParAmplitude];
    const double a1 = q[kParAmplitude];
    // The curve is a(n) = gn + hn². For N = 100, F = 50: it peaks at the mean at sample 50 and
    // returns to 0 at sample 100.
    if (first && last) {
        const double mean = (a0 + a1) / 2.0;
        const double F = std::max(1.0, std::trunc(N / 2.0));
        const double h = -mean / (F * F);
        const double g = 2.0 * mean / F;
        state.amplitude = 0.0;
        state.amplitudeStep = g + h;
        state.amplitudeStepChange = 2.0 * h;
    } else if (first) {
        // Rises from 0 to a1 at sample N with zero slope there, since a(n) = (2a1/N)n − (a1/N²)n².
        const double g = 2.0 * a1 / N;
        const double h = -a1 / (N * N);
        state.amplitude = 0.0;
        state.amplitudeStep = g + h;
        state.amplitudeStepChange = 2.0 * h;
    } else if (last) {
        // a(n) = a0 + hn², which reaches 0 at sample N.
        const double h = -a0 / (N * N);
        state.amplitude = a0;
        state.amplitudeStep = h;
        state.amplitudeStepChange = 2.0 * h;
    } else {
        state.amplitude = a0;
        state.amplitudeStep = (a1 - a0) / N;
        state.amplitudeStepChange = 0.0;
    }

    if (width > kParNoise) {
        state.noise = p[kParNoise];
        state.noiseStep = (double(q[kParNoise]) - double(p[kParNoise])) / N;
    } else {
        state.noise = 0.0;
        state.noiseStep = 0.0;
    }
    return true;
}

void SynthesizeWithPhaseSlots(const Ko_ParSet& set, double R, bool allPartials, const KoPhaseSlotSink& sink,
                              int maxChunkSamples)
{
    const double slotsPerSecond = set.timeSlotsPerSecond;
    // The slot length in samples, with one sample of rounding slack. For example, at 44100 Hz and
    // 8 slots/s, 5512.5 + 1.5 truncates to 5514. The buffer never exceeds this.
    const int slotLength = int(R / slotsPerSecond + 1.5);
    std::vector<float> buffer(static_cast<size_t>(std::clamp(maxChunkSamples, 1, std::max(slotLength, 1))));
    const int chunkLength = int(buffer.size());
    // Keyed by partial index and kept across slots. Element pointers held in `sounding` stay valid
    // when later emplaces rehash the map.
    std::unordered_map<int, oscil_state> oscillators;
    // The partials sounding in the slot; `ended` once their last segment is
    // rendered, so later chunks of the slot leave them alone.
    struct Sounding {
        int index;
        oscil_state* state;
        bool ended;
    };
    std::vector<Sounding> sounding;
    NoiseSource random;
    const int64_t slotCount = int64_t(set.timeSet.size());
    const int32_t partialCount = set.PartialCount();
    int previousSlotEnd = 0;

    for (int64_t i = 0; i < slotCount; ++i) {
        const double t0 = double(i) / slotsPerSecond;
        // Slot i covers [round(i/sps·R), round((i+1)/sps·R)), so consecutive slots tile the
        // samples exactly.
        const int slotStart = previousSlotEnd;
        const int slotEnd = RoundToSample(double(i + 1) / slotsPerSecond * R);
        previousSlotEnd = slotEnd;

        sounding.clear();
        for (const uint32_t index : set.timeSet[size_t(i)]) {
            if (index >= uint32_t(partialCount))
                continue;
            const Ko_Par& partial = *set.Partial(int32_t(index));
            if (partial.PointCount() < 2 || (!allPartials && !partial.HasSelection()))
                continue;
            auto found = oscillators.find(int(index));
            if (found == oscillators.end()) {
                oscil_state state;
                // A refused partial is not stored, so it is tried again whenever a later slot
                // lists it.
                if (!SetupSegment(partial, int(index), t0, R, true, state))
                    continue;
                found = oscillators.emplace(int(index), state).first;
            } else if (found->second.sample != slotStart) {
                KoLog("for partial %d starting sample is %d, time slot starts at %d!", int(index),
                      found->second.sample, slotStart);
            }
            sounding.push_back({int(index), &found->second, false});
        }

        for (int chunkStart = slotStart;;) {
            const int chunkEnd = slotEnd - chunkStart > chunkLength ? chunkStart + chunkLength : slotEnd;
            // Cleared for every chunk, because each partial adds into it.
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            for (Sounding& s : sounding) {
                if (!s.ended)
                    s.ended = !RenderSlot(*set.Partial(s.index), s.index, R, chunkStart, chunkEnd, buffer, *s.state,
                                          random);
            }
            // A slot rounding to no samples still reaches the sink, with count 0. A false from the
            // sink stops all remaining slots.
            if (!sink(buffer.data(), std::max(chunkEnd - chunkStart, 0), i, slotCount))
                return;
            if (chunkEnd >= slotEnd)
                break;
            chunkStart = chunkEnd;
        }
        // Erasing waits until every chunk is done, so the pointers in `sounding` stay valid
        // throughout the slot.
        for (const Sounding& s : sounding) {
            if (s.ended)
                oscillators.erase(s.index);
        }
    }
}

bool SynthWithPhase(Ko_ParSet* set, const std::string& path, double sampleRate, bool allPartials)
{
    // A rate below 1, or beyond the int range, is passed on as 0.
    const int rate = sampleRate >= 1.0 && sampleRate < double(std::numeric_limits<int>::max())
        ? int(sampleRate)
        : 0;
    // The type the extension names (a ".wav" or ".ogg" name holding AIFF
    // bytes misleads every program that opens it); AIFF for any other name.
    int format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    int named = 0;
    if (KoSoundFileFormatForPath(path, &named))
        format = named;
    StSoundFile file(KoOpenSoundFileForWriting(path, format, 1, rate));
    if (!file) {
        KoLog("Error opening output sound file");
        return false;
    }
    KoLog("Output file opened successfully");
    KoProgressDialogScope dialog("Synthesizing", "Synthesizing file...");
    // A null set leaves the opened, empty file and counts as success.
    if (!set)
        return true;

    bool written = true;
    SynthesizeWithPhaseSlots(*set, double(rate), allPartials,
                             [&](const float* samples, int count, int64_t slot, int64_t slotCount) {
                                 // A short write ends rendering with false. Otherwise the progress
                                 // call's result decides whether to go on, so a cancel still
                                 // returns true.
                                 if (sf_write_float(file.Get(), samples, count) != count) {
                                     KoLog("Error writing output sound file: %s", sf_strerror(file.Get()));
                                     written = false;
                                     return false;
                                 }
                                 return SetReadProgress(slot, slotCount, false);
                             });
    return written;
}
