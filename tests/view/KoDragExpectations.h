#pragma once

#include "model/Ko_Par.h"
#include "view/KoToolModel.h"

// What a whole drag of the selection does to a partial with selected
// breakpoints, by tool, as one application of the partial transform: dt
// seconds and df Hz moved in all, `ratio` the product of the transpose
// steps, `stretch` that of the stretch steps (without ripple).
struct KoDragTotals {
    float dt = 0, df = 0, ratio = 1, stretch = 1;
};

inline void KoApplyExpectedDrag(int tool, const KoDragTotals& totals, Ko_Par& partial)
{
    switch (tool) {
    case KoToolModel::kFreqShiftTool:
        partial.FrequencyShiftSelected(totals.df);
        break;
    case KoToolModel::kTransposeTool:
        partial.FrequencyScaleSelected(totals.ratio, 0);
        break;
    case KoToolModel::kMoveTool:
        partial.TimeShift(totals.dt);
        partial.FrequencyShiftSelected(totals.df);
        break;
    case KoToolModel::kTimeOffsetTool:
        partial.TimeShift(totals.dt);
        break;
    case KoToolModel::kTimeStretchTool:
        partial.TimeScaleSelected(totals.stretch, false, 0);
        break;
    default:
        break;
    }
}

constexpr int kKoDataDragTools[] = {KoToolModel::kFreqShiftTool, KoToolModel::kTransposeTool,
                                    KoToolModel::kMoveTool, KoToolModel::kTimeOffsetTool,
                                    KoToolModel::kTimeStretchTool};
