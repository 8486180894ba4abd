/*
 * Selects every breakpoint of each partial the rule matches, and passes the list to the shared
 * apply step.
 */
#include "harmonics/KoRuleSelect.h"

#include "harmonics/KoSelectionApply.h"
#include "model/KoEditProgress.h"
#include "model/Ko_ParSet.h"

KoEditResult KoSelectByRule(Ko_ParSet& set, KoUndoManager& undo, const KoRule& rule, KoSelectMode mode)
{
    if (!rule.HasCondition())
        return KoEditResult::Refused("The rule has no condition.");
    KoFoundPoints found;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        KoEditProgress::Advance();
        const Ko_Par& partial = *set.Partial(i);
        if (!rule.Matches(partial))
            continue;
        found.partials.push_back(i);
        // The range [0, PointCount) covers the whole partial, and indices go in ascending order as
        // KoApplyFoundPoints expects.
        found.points.emplace_back().AddRange(0, uint32_t(partial.PointCount()));
    }
    return KoApplyFoundPoints(set, undo, std::move(found), mode, "No partial matches the rule.");
}
