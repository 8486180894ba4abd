#pragma once

#include "model/KoParSetSelect.h"
#include "view/KoDataBox.h"
#include "view/KoRaster.h"

#include <vector>

class Ko_ParSet;
class KoViewScale;

KoSelectMode KoSelectModeOf(bool shift, bool command);

struct KoPixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const KoPixelPoint& p) const { return x == p.x && y == p.y; }
};

// A closed polygon (the lasso) in virtual pixels; the last point joins the
// first. Inside by the odd-even rule: a pixel is inside when a ray from it
// crosses the outline an odd number of times.
class KoPolygon {
public:
    std::vector<KoPixelPoint> points;

    bool Contains(int x, int y) const;
    // The pixels the points cover, half-open; empty without points.
    KoPixelRect Bounds() const;
};

// A region to select: breakpoints with t0 <= time < t1 and f0 <= frequency <
// f1 (either pair may be infinite) and, with a polygon, whose drawn pixel
// lies inside it.
struct KoRegion {
    float t0 = 0, t1 = 0;  // seconds
    float f0 = 0, f1 = 0;  // Hz
    const KoPolygon* polygon = nullptr;  // virtual pixels at the scale given with it
};

// Applies a region to the selection of every partial (KoSelectPointsWhere,
// the polygon as its further test). Returns the box of the partials whose
// selection may have changed.
KoDataBox KoSelectPointsIntersecting(Ko_ParSet& set, const KoViewScale& scale, const KoRegion& region,
                                     KoSelectMode mode, bool wholePartials);

// The rubber band of a region tool from the anchor (ax, ay) to (x, y), both
// in virtual pixels, half-open. The time tool's band spans the whole client
// height (its y values are client pixels: ay becomes clientHeight, y 0) and
// the frequency tool's the whole client width (x values in client pixels: x
// becomes clientWidth, ax 0); the anchor is updated with what was used.
KoPixelRect KoBandRect(int tool, int x, int y, int& ax, int& ay, int clientWidth, int clientHeight);
