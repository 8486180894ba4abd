/*
 * Finds the breakpoints common to two selections. It also gives the plain box selection, which is
 * KoSelectPointsWhere with a test that accepts every point and a report that does nothing.
 */
#include "model/KoParSetSelect.h"

#include <algorithm>
#include <iterator>

Ko_ParSelection KoSelectionIntersection(const Ko_ParSelection& a, const Ko_ParSelection& b)
{
    Ko_ParSelection both;
    for (const auto& [first, end] : a) {
        // The scan starts at the last range of b beginning at or before first, because it may
        // still reach into [first, end). For a = [5,10) and b = {[2,7),[8,20)} this yields [5,7)
        // and [8,10).
        for (auto it = b.upper_bound(first) == b.begin() ? b.begin() : std::prev(b.upper_bound(first));
             it != b.end() && it->first < end; ++it) {
            const uint32_t lo = std::max(first, it->first);
            const uint32_t hi = std::min(end, it->second);
            if (lo < hi)
                both.AddRange(lo, hi);
        }
    }
    return both;
}

void KoSelectPointsIn(Ko_ParSet& set, const KoSelectBox& box, KoSelectMode mode, KoSelectWhole whole)
{
    KoSelectPointsWhere(set, box, mode, whole, [](float, float) { return true; }, [](const Ko_Par&) {});
}
