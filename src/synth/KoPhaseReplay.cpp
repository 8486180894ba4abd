#include "synth/KoPhaseReplay.h"

#include "model/Ko_ParSet.h"
#include "synth/KoEngineSteps.h"
#include "synth/KoHintedInterp.h"

#include <algorithm>
#include <cmath>

namespace {

// The time the engine gives the block at `position`.
float BlockTime(int64_t position)
{
    return float(double(position) / SynthModel::kSampleRate);
}

// How many blocks before the one at `position`, `step` samples apart and
// none before firstPosition, lie at or after `startTime`.
int64_t BlocksSince(float startTime, int64_t position, int64_t step, int64_t firstPosition)
{
    if (step <= 0 || position <= firstPosition)
        return 0;
    const int64_t most = (position - firstPosition) / step;
    const double startPosition = std::ceil(double(startTime) * SynthModel::kSampleRate);
    int64_t count = std::clamp<int64_t>(int64_t(std::floor((double(position) - startPosition) / double(step))),
                                        0, most);
    // The estimate is off by float rounding at most: settle it on the
    // engine's own test.
    while (count > 0 && BlockTime(position - count * step) < startTime)
        --count;
    while (count < most && BlockTime(position - (count + 1) * step) >= startTime)
        ++count;
    return count;
}

// Runs the engine's steps for one partial over the `blocks` blocks before
// the request's position; true with the phase it reaches when it sounded in
// the last of them.
bool ReplayPartial(const Ko_Par& partial, const KoReplayRequest& request, int64_t step, int64_t blocks,
                   SynthModel::freqPhaseInfo* reached)
{
    SynthModel::freqPhaseInfo last;
    bool sounded = false;
    int32_t point = 0;
    for (int64_t k = blocks; k >= 1; --k) {
        const float t = BlockTime(int64_t(request.position) - k * step);
        const KoPlayedValues played = KoHintedPlayedValues(partial, t, &point, request.selectedOnly);
        if (!played.plays) {
            sounded = false;
            continue;
        }
        const double f = double(played.frequency) * request.frequencyScale;
        const SynthModel::freqPhaseInfo before = sounded ? last : SynthModel::freqPhaseInfo{};
        last = SynthModel::freqPhaseInfo{f, KoNextBlockPhase(before.phase, before.frequency, f), point};
        sounded = true;
    }
    *reached = last;
    return sounded;
}

}

int64_t KoReplayPhases(const Ko_ParSet& set, const KoReplayRequest& request, SynthModel::PhaseTable& table)
{
    const float t = BlockTime(request.position);
    const float slot = std::floor(t * set.timeSlotsPerSecond);
    if (!(slot >= 0.0f && slot < float(set.timeSet.size())))
        return 0;
    const int64_t step = int64_t(KoNextBlockPosition(request.position, request.hop, request.stretch))
        - request.position;
    const int32_t partialCount = set.PartialCount();
    int64_t spent = 0;
    for (const uint32_t index : set.timeSet[size_t(slot)]) {
        if (table.UsedCount() >= request.maxEntries)
            break;
        if (index >= uint32_t(partialCount))
            continue;
        const Ko_Par& partial = *set.Partial(int32_t(index));
        if (!KoEnginePlays(partial, t, request.selectedOnly))
            continue;
        const int64_t blocks = BlocksSince(partial.startTime, request.position, step, request.firstPosition);
        if (blocks == 0 || spent + blocks > request.budget)
            continue;
        spent += blocks;
        SynthModel::freqPhaseInfo reached;
        if (ReplayPartial(partial, request, step, blocks, &reached))
            table.insert(int(index), reached);
    }
    return spent;
}
