#pragma once

#include "model/KoDrawEdits.h"

#include <cstdint>
#include <utility>
#include <vector>

class Ko_Par;
class Ko_ParSet;
class KoViewScale;

// The geometry of the drawing tools, without a window: where a stroke puts
// its breakpoints, how far reshaping bends a contour, which breakpoints the
// amplitude brush passes over. Pixels are virtual canvas pixels (KoViewScale).

// Breakpoint spacing of a drawn partial, seconds: the document's analysis hop
// in seconds (its recorded hop in samples over the analysis rate), held
// between 1 ms and 50 ms; 10 ms when the document records none (NaN, 0).
float KoDrawHop(float analysisHopSeconds);

// The breakpoints one drag step of the Draw Partial tool adds. They sit on a
// grid of `hop` seconds starting at the press (pressTime + k hop, k >= 1),
// only after `lastTime` (the last breakpoint drawn: moving left never goes
// back in time) and up to the mouse's time `to.time`. Their frequency follows
// the mouse's path from `from` (previous position) to `to`, or is `heldFreq`
// when `holdFreq` is set (Shift: a straight horizontal line). Empty when the
// mouse has not passed the next grid time or `hop` is not positive. At most
// kKoMaxStrokeStep points (a far jump of a slow canvas stays bounded).
std::vector<KoDrawnPoint> KoStrokePoints(float pressTime, float hop, float lastTime, KoDrawnPoint from,
                                         KoDrawnPoint to, bool holdFreq, float heldFreq);
constexpr size_t kKoMaxStrokeStep = 100000;

// Reshape's falloff: 1 at the grabbed breakpoint, 0 from `radius` pixels on,
// a raised cosine in between (0.5 at half the radius), so the contour bends
// smoothly instead of kinking. 0 for a radius that is not positive, except
// at distance 0.
float KoFalloffWeight(float distance, float radius);

// The breakpoints of `partial` within `radius` pixels in time of breakpoint
// `grabbed`, each with its falloff weight, in point order.
std::vector<std::pair<int32_t, float>> KoReshapeWeights(const Ko_Par& partial, const KoViewScale& scale,
                                                        int32_t grabbed, float radius);

// The breakpoint of `partial` nearest (Euclidean, pixels) to virtual (x, y);
// -1 for an empty partial.
int32_t KoNearestPoint(const Ko_Par& partial, const KoViewScale& scale, int x, int y);

// The breakpoints of the set within `radius` pixels of the segment from
// virtual (x0, y0) to (x1, y1) (a point: a disc), sorted. Only the partials
// the time index lists around the segment are looked at, so the set's time
// index must be current.
std::vector<KoPointRef> KoBrushHits(const Ko_ParSet& set, const KoViewScale& scale, int x0, int y0, int x1, int y1,
                                    float radius);

// The breakpoints in `swept` that are not in `resting` (both sorted): a brush
// pass gives one step to every breakpoint it reaches that was not under the
// brush where it rested before.
std::vector<KoPointRef> KoNewlyReached(const std::vector<KoPointRef>& swept, const std::vector<KoPointRef>& resting);
