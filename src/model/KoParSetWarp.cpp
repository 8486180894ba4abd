/*
 * Moves the time or the frequency of each targeted point through a piecewise-linear map, in place.
 * Both commands take the targets, refuse when there are none or when the KoEdit check gives a
 * reason, record the state before, change the points under the set's lock and record the state
 * after; `all` tells whether every partial or only the selection is acted on.
 */
#include "model/KoWarpCommands.h"

#include "model/KoCommandRecording.h"
#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"

#include <vector>

// Time Warp and Frequency Warp: a piecewise-linear map applied to one value
// of the targeted points, in place.

namespace {

const char* NothingToWarp(bool all)
{
    return all ? "There are no partials to warp." : "Nothing is selected.";
}

}

KoEditResult KoTimeWarp(Ko_ParSet& set, KoUndoManager& undo, const KoPiecewiseMap& map)
{
    bool all = true;
    const std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    if (targets.empty())
        return KoEditResult::Refused(NothingToWarp(all));
    if (std::string why = KoEdit::TimeWarpRefusal(set, map, all); !why.empty())
        return KoEditResult::Refused(std::move(why));

    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        std::vector<float> times;
        for (const int32_t i : targets) {
            Ko_Par& partial = *set.Partial(i);
            // WarpedTimes fills `times` with one new time per target point in the order
            // ForEachTargetPoint visits them, which the iterator below relies on; the vector is
            // reused across partials.
            KoEdit::WarpedTimes(partial, map, all, times);
            auto time = times.begin();
            KoCommandRecording::ForEachTargetPoint(partial, all,
                                                   [&](int32_t k) { partial.Row(k)[kParTime] = *time++; });
            partial.UpdateTime();
        }
        set.UpdateTimeSet();
        // Selection bounds follow the moved times only when a selection is acted on.
        if (!all)
            KoEdit::UpdateSelectionBounds(set);
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}

KoEditResult KoFrequencyWarp(Ko_ParSet& set, KoUndoManager& undo, const KoPiecewiseMap& map)
{
    bool all = true;
    const std::vector<int32_t> targets = KoCommandRecording::Targets(set, all);
    if (targets.empty())
        return KoEditResult::Refused(NothingToWarp(all));
    if (std::string why = KoEdit::FrequencyWarpRefusal(set, map, all); !why.empty())
        return KoEditResult::Refused(std::move(why));

    KoCommandRecording::Recording recording(undo);
    KoCommandRecording::RecordBefore(undo, set, all);
    {
        smLocker locker(set.accessLock);
        for (const int32_t i : targets) {
            Ko_Par& partial = *set.Partial(i);
            KoCommandRecording::ForEachTargetPoint(partial, all, [&](int32_t k) {
                float& frequency = partial.Row(k)[kParFrequency];
                frequency = map.Map(frequency);
            });
            // Times are untouched, so neither the set's time span nor the selection bounds are
            // refreshed.
            partial.UpdateFrequency();
        }
    }
    KoCommandRecording::RecordAfter(undo, set, all);
    return KoEditResult::Done();
}
