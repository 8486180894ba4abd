#pragma once

#include "analysis/KoPartialTracker.h"

// The Burg predictions of several tracks at once, one track per vector lane.
// A single track's prediction is a chain of dependent additions (the mean, the
// sums of each Burg stage, the predictor), so one track at a time leaves the
// processor waiting on each addition; four tracks side by side fill those
// waits. Every lane performs exactly the float operations of
// PredictNextPoints, in the same order (values a lane does not have are zeros
// it adds, which change no sum), so each track's prediction is the same, bit
// for bit, whichever tracks share its batch. Any thread.

constexpr int kPredictionLanes = 4;
// The most frames ahead a lane predicts; PredictNextPoints takes the rest.
constexpr int kMostLaneSteps = 8;

// True when PredictLastPoints takes this track: it has enough points for
// Burg prediction (see PredictNextPoints) and predicts at most
// kMostLaneSteps frames ahead.
bool KoPredictsInLanes(const PartialTrack& track, int steps);

// For each of the `count` (1 to kPredictionLanes) tracks, which
// KoPredictsInLanes accepts with steps[i], writes the last of its steps[i]
// predictions into predicted[i]: PredictNextPoints(*tracks[i], out,
// steps[i]) would write the same value into out[steps[i] - 1].
void PredictLastPoints(const PartialTrack* const* tracks, const int* steps, int count, float* predicted);
