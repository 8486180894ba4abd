#include "KoViewBenchSet.h"

#include "KoDenseSet.h"

#include <algorithm>
#include <cmath>

Ko_ParSet& KoDenseBenchSet()
{
    return KoDenseSet::Get();
}

KoBenchViewAt::KoBenchViewAt(float zoom)
{
    scale.SetExtent(KoDenseBenchSet().maxTime);
    if (zoom > 0) {
        scale.mPixelsPerSecond *= zoom;
        scale.mPixelsPerHz *= zoom;
    } else {
        while (scale.ZoomXY(0.8f, 0.8f)) {
        }
    }
    scrollX = std::max(scale.VirtualWidth() / 2 - kKoBenchViewWidth / 2, 0);
    scrollY = std::max(scale.VirtualHeight() - kKoBenchViewHeight, 0);
}
