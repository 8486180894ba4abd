/*
 * Draws partials into a pixel buffer as thick lines and dots, and keeps KoPartialLayer, a cached
 * picture that is redrawn only where it is invalid. Scrolls, edits, moves and selection changes
 * only add rectangles to mInvalid through AddInvalid; Render later draws them all, calling
 * Candidates to shorten the list of partials to visit. Candidates picks the shorter of two lists.
 * One is the overview's partials long enough for the current stride. The other is the partials in
 * the time-index slots under the invalid area, plus those moved since the index was built. Whether
 * the index is trusted depends on the doubt flags and the set's timeSetBuilds count, checked at
 * each render.
 */
#include "view/KoPartialRaster.h"

#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Pixels beyond the redrawn rectangle that still count: a line reaches one
// pixel past its path and a dot two, so breakpoints this close outside must
// still be visited.
constexpr int kDrawMargin = 8;

// More invalid rectangles than this are merged into their bounding box.
constexpr size_t kMaxInvalidRects = 8;

// A breakpoint in client pixels of the current pass, with what its colours need.
struct DrawnPoint {
    int x = 0;
    int y = 0;
    float amplitude = 0;
    bool selected = false;
};

DrawnPoint PointAt(const Ko_Par& partial, int32_t i, const KoViewScale& scale, const KoDrawBox& box)
{
    const float* row = partial.Row(i);
    DrawnPoint p;
    // Virtual pixels are scaled and then scrolled, and y is flipped so that higher frequencies sit
    // higher up; 100 px/s at 1.5 s with scrollX 50 gives 150 - 50 = 100.
    p.x = KoRoundPixel(double(scale.mPixelsPerSecond) * row[kParTime]) - box.scrollX;
    p.y = box.virtualHeight - KoRoundPixel(double(scale.mPixelsPerHz) * row[kParFrequency]) - box.scrollY;
    p.amplitude = row[kParAmplitude];
    // An empty selection skips the lookup.
    p.selected = !partial.selection.empty() && partial.selection.contains(uint32_t(i));
    return p;
}

KoColour DotColour(const DrawnPoint& p)
{
    // Zero amplitude takes its own colour even when the point is selected.
    if (p.amplitude == 0)
        return kKoZeroAmplitudeDotColour;
    return p.selected ? kKoSelectedDotColour : kKoDotColour;
}

KoPartialBounds BoundsOf(const Ko_Par& p)
{
    return {p.startTime, p.endTime, p.minFreq, p.maxFreq, p.PointCount()};
}

// True when both ends lie beyond the same edge, where the segment cannot cross the box. A segment
// passing outside a corner is still drawn, so this test only skips segments and never loses a
// line.
bool OutsideOneSide(const DrawnPoint& a, const DrawnPoint& b, const KoDrawBox& box)
{
    return (a.x < box.left && b.x < box.left) || (a.x > box.right && b.x > box.right)
        || (a.y < box.top && b.y < box.top) || (a.y > box.bottom && b.y > box.bottom);
}

}

KoColour KoSegmentColour(float amplitude, bool selected, const KoAmplitudeRange& range)
{
    const float level = range.LevelOf(amplitude);
    // Truncates and clamps: level 300 gives 255, -5 gives 0 and 127.9 gives 127.
    const int g = level >= 255.0f ? 255 : (level > 0 ? int(level) : 0);  // NaN gives 0
    if (selected) {
        // Red stays at 240 while green and blue lose 80: grey 200 becomes (240, 120, 120) and
        // black becomes (240, 0, 0).
        const int gb = std::max(g - 80, 0);
        return KoRGB(240, gb, gb);
    }
    return KoRGB(g, g, g);
}

KoDrawBox KoMakeDrawBox(const KoViewScale& scale, int scrollX, int scrollY, const KoPixelRect& update)
{
    KoDrawBox box;
    box.scrollX = scrollX;
    box.scrollY = scrollY;
    box.virtualHeight = scale.VirtualHeight();
    box.left = update.left - kDrawMargin;
    box.top = update.top - kDrawMargin;
    box.right = update.right + kDrawMargin;
    box.bottom = update.bottom + kDrawMargin;
    // The scroll is added back to get virtual x; the margin already in the box widens the time
    // range so that points just outside are still visited.
    box.tMin = scale.TimeOfVirtualX(box.left + scrollX);
    box.tMax = scale.TimeOfVirtualX(box.right + scrollX);
    // Frequency grows upward while y grows downward, so the bottom edge gives fMin and the top
    // edge gives fMax.
    box.fMin = scale.FreqOfVirtualY(box.bottom + scrollY);
    box.fMax = scale.FreqOfVirtualY(box.top + scrollY);
    return box;
}

void KoDrawPartial(const Ko_Par& partial, const KoViewScale& scale, const KoDrawBox& box, int stride,
                   bool showPoints, KoRasterPainter& painter)
{
    const int32_t n = partial.PointCount();
    if (n == 0 || partial.dataTypeCount < 3)
        return;
    // A partial that ends exactly at tMin, or peaks exactly at fMin, is skipped.
    if (partial.endTime <= box.tMin || partial.startTime > box.tMax || partial.maxFreq <= box.fMin
        || partial.minFreq > box.fMax)
        return;
    // At a stride above 1, a partial with n - 1 <= stride is left out. At stride 4, 5 points are
    // skipped and 6 are drawn.
    if (stride != 1 && stride >= n - 1)
        return;

    int32_t i = 0;
    // i stays 0 unless FindElemIndex sets it; an index of n or more leaves nothing to start on.
    partial.FindElemIndex(box.tMin, kParTime, &i);
    if (i >= n)
        return;
    // Stepping back one point draws the segment that enters the box from its left.
    if (i > 0)
        --i;
    // Rounds down to a multiple of the stride, so the same breakpoints are drawn whatever the
    // scroll: stride 4 and i 9 give 8.
    i -= i % stride;

    DrawnPoint previous = PointAt(partial, i, scale, box);
    // A one-point partial pairs its point with itself; otherwise the walk moves stride by stride,
    // in 64 bits so that i + stride cannot overflow.
    int64_t index = n == 1 ? i : int64_t(i) + stride;
    bool dotDrawn = false;
    // Stops before any segment whose start lies right of the box.
    while (previous.x <= box.right) {
        // The last step is clamped to the final breakpoint, so the walk ends on it even when n - 1
        // is not a multiple of the stride.
        const bool last = index >= n - 1;
        if (last)
            index = n - 1;
        const DrawnPoint current = PointAt(partial, int32_t(index), scale, box);
        if (!OutsideOneSide(previous, current, box)) {
            // With dots shown, a segment is red only when both of its ends are selected; without
            // dots, it follows its start point.
            const bool selected = showPoints ? previous.selected && current.selected : previous.selected;
            // Each segment is coloured by the amplitude at its end.
            painter.ThickLine(previous.x, previous.y, current.x, current.y,
                              KoSegmentColour(current.amplitude, selected, scale.mAmplitudeRange));
            if (showPoints) {
                // Each drawn segment dots its start; its end is dotted by the next segment or
                // after the loop.
                painter.Dot(previous.x, previous.y, DotColour(previous));
                dotDrawn = true;
            }
        }
        previous = current;
        if (last)
            break;
        index += stride;
    }
    // The final end point gets its dot only when some segment was drawn.
    if (dotDrawn)
        painter.Dot(previous.x, previous.y, DotColour(previous));
}

void KoCollectBounds(const Ko_ParSet& set, std::vector<KoPartialBounds>& bounds)
{
    // Each partial is a separate allocation: fetch a few ahead, or every one
    // of them is a cache miss in turn.
    constexpr int32_t kAhead = 16;
    // Sized first so that entry i holds partial i.
    bounds.resize(size_t(set.PartialCount()));
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        if (i + kAhead < set.PartialCount())
            __builtin_prefetch(set.Partial(i + kAhead));
        bounds[size_t(i)] = BoundsOf(*set.Partial(i));
    }
}

void KoDrawVisiblePartials(const Ko_ParSet* set, const KoViewScale& scale, int scrollX, int scrollY,
                           const KoPixelRect& update, KoPixelBuffer& buffer,
                           const std::vector<KoPartialBounds>* bounds, const std::vector<int32_t>* only)
{
    buffer.Fill(update, kKoWhite);
    // The whole set is skipped when its first partial has fewer than three values; the update
    // rectangle stays white.
    if (!set || set->PartialCount() == 0 || set->Partial(0)->dataTypeCount < 3)
        return;
    const KoDrawBox box = KoMakeDrawBox(scale, scrollX, scrollY, update);
    bool showPoints = false;
    // One stride and one showPoints, taken from the set's minTimeSpan, apply to every partial in
    // the pass.
    const int stride = scale.GetDrawStride(set->minTimeSpan, showPoints);
    KoRasterPainter painter(buffer, update);
    // Bounds whose size differs from the partial count are ignored, and each partial then runs its
    // own bounds test.
    const bool useBounds = bounds && bounds->size() == size_t(set->PartialCount());
    const auto draw = [&](int32_t i) {
        if (useBounds) {
            const KoPartialBounds& b = (*bounds)[size_t(i)];
            if (b.endTime <= box.tMin || b.startTime > box.tMax || b.maxFreq <= box.fMin || b.minFreq > box.fMax)
                return;
        }
        KoDrawPartial(*set->Partial(i), scale, box, stride, showPoints, painter);
    };
    if (only) {
        // Out-of-range indices in `only` are skipped.
        for (const int32_t i : *only) {
            if (i >= 0 && i < set->PartialCount())
                draw(i);
        }
        return;
    }
    for (int32_t i = 0; i < set->PartialCount(); ++i)
        draw(i);
}

void KoPartialLayer::Resize(int width, int height)
{
    // The same size keeps the picture; a new size resets the pixels to white and marks all of them
    // invalid.
    if (width == mPixels.Width() && height == mPixels.Height())
        return;
    mPixels.Resize(width, height);
    RedrawAll();
}

void KoPartialLayer::ScrollTo(int x, int y)
{
    // Pixels move by the difference of the origins: an origin 10 to the right gives dx -10,
    // shifting the pixels left and leaving the right 10 columns to draw.
    const int dx = mOriginX - x;
    const int dy = mOriginY - y;
    mOriginX = x;
    mOriginY = y;
    if (dx == 0 && dy == 0)
        return;
    const int width = mPixels.Width();
    const int height = mPixels.Height();
    // A shift of a full width or height leaves nothing to reuse, and Shift would move nothing
    // anyway.
    if (std::abs(dx) >= width || std::abs(dy) >= height) {
        RedrawAll();
        return;
    }
    mPixels.Shift(dx, dy);
    std::vector<KoPixelRect> moved;
    // Pending invalid rectangles move with the pixels; AddInvalid clips off the parts that leave
    // the picture.
    moved.swap(mInvalid);
    for (const KoPixelRect& r : moved)
        AddInvalid(r.Offset(dx, dy));
    if (dx > 0)
        AddInvalid({0, 0, dx, height});
    else if (dx < 0)
        AddInvalid({width + dx, 0, width, height});
    if (dy > 0)
        AddInvalid({0, 0, width, dy});
    else if (dy < 0)
        AddInvalid({0, height + dy, width, height});
}

void KoPartialLayer::Invalidate(const KoPixelRect& rect)
{
    // Unlike Edited, this drops the overview and doubts the time index from the next render on.
    mOverview.Clear();
    mDoubtFromNext = true;
    AddInvalid(rect);
}

void KoPartialLayer::RedrawAll()
{
    mInvalid.clear();
    AddInvalid(mPixels.Bounds());
}

void KoPartialLayer::Redraw(const KoPixelRect& virtualRect)
{
    AddInvalid(virtualRect.Offset(-mOriginX, -mOriginY));
}

void KoPartialLayer::PartialsMoved(const Ko_ParSet& set, const std::vector<uint32_t>& partials,
                                   const KoPixelRect& virtualRect)
{
    mOverview.PartialsChanged(set, partials);
    // When timeSetBuilds has changed, the moved list is cleared before the new partials are added.
    if (!mMoved.empty() && mMovedBuilds != set.timeSetBuilds)
        mMoved.clear();
    mMovedBuilds = set.timeSetBuilds;
    // Recorded so that TimeIndexTrusted can tell when rows were inserted or removed.
    mMovedCount = set.PartialCount();
    mMoved.insert(mMoved.end(), partials.begin(), partials.end());
    // Kept sorted and unique so that Candidates can copy it straight into its list.
    std::sort(mMoved.begin(), mMoved.end());
    mMoved.erase(std::unique(mMoved.begin(), mMoved.end()), mMoved.end());
    Redraw(virtualRect);
}

void KoPartialLayer::PartialsMovedAnywhere(const Ko_ParSet& set)
{
    // Doubt starts now, tied to the current build count, and ends when the set rebuilds its index.
    mDoubt = true;
    mDoubtFromNext = false;
    mDoubtBuilds = set.timeSetBuilds;
}

void KoPartialLayer::AddInvalid(const KoPixelRect& rect)
{
    const KoPixelRect r = rect.Intersect(mPixels.Bounds());
    if (r.Empty())
        return;
    for (const KoPixelRect& old : mInvalid) {
        // A rectangle already covered adds nothing; any rectangles it covers are dropped.
        if (old.Contains(r))
            return;
    }
    mInvalid.erase(std::remove_if(mInvalid.begin(), mInvalid.end(),
                                  [&](const KoPixelRect& old) { return r.Contains(old); }),
                   mInvalid.end());
    mInvalid.push_back(r);
    // More than eight rectangles collapse into one bounding box, which may cover valid pixels: two
    // opposite corners become the whole picture.
    if (mInvalid.size() > kMaxInvalidRects) {
        KoPixelRect all;
        for (const KoPixelRect& old : mInvalid)
            all = all.Union(old);
        mInvalid.assign(1, all);
    }
}

void KoPartialLayer::InvalidateAll()
{
    mInvalid.clear();
    // Clears first; Invalidate then adds the full bounds, drops the overview and sets the deferred
    // doubt.
    Invalidate(mPixels.Bounds());
}

bool KoPartialLayer::TimeIndexTrusted(const Ko_ParSet& set)
{
    // A doubt requested by Invalidate records the build count only here, so it lasts until a
    // rebuild after this render, not one before it.
    if (mDoubtFromNext) {
        mDoubt = true;
        mDoubtFromNext = false;
        mDoubtBuilds = set.timeSetBuilds;
    } else if (mDoubt && mDoubtBuilds != set.timeSetBuilds) {
        mDoubt = false;
    }
    if (!mMoved.empty() && mMovedBuilds != set.timeSetBuilds)
        mMoved.clear();
    // Rows put in or taken out since the moves were seen: their indices no
    // longer name them.
    if (!mMoved.empty() && mMovedCount != set.PartialCount()) {
        mMoved.clear();
        mDoubt = true;
        mDoubtBuilds = set.timeSetBuilds;
    }
    // An empty index or a slot rate of zero or less also leaves the index unused.
    return !mDoubt && !set.timeSet.empty() && set.timeSlotsPerSecond > 0;
}

const std::vector<int32_t>* KoPartialLayer::Candidates(const Ko_ParSet& set, const KoViewScale& scale)
{
    const bool indexTrusted = TimeIndexTrusted(set);
    mOverview.Update(set);
    bool showPoints = false;
    const int stride = scale.GetDrawStride(set.minTimeSpan, showPoints);
    const int64_t partials = set.PartialCount();
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();

    // At a stride above 1, this is the overview's count for partials longer than stride + 1
    // points, the only ones KoDrawPartial draws; otherwise it is kNone.
    const int64_t listed = stride > 1 && mOverview.Lists(stride + 1) ? mOverview.LongerThanAtMost(stride + 1) : kNone;

    // The slots of the time index that the invalid parts show.
    int64_t firstSlot = 0, lastSlot = -1;
    int64_t alive = kNone;
    if (indexTrusted) {
        float tMin = 0, tMax = 0;
        for (size_t k = 0; k < mInvalid.size(); ++k) {
            const KoDrawBox box = KoMakeDrawBox(scale, mOriginX, mOriginY, mInvalid[k]);
            // The union of the time ranges of all invalid rectangles, each already widened by the
            // draw margin.
            tMin = k == 0 ? box.tMin : std::min(tMin, box.tMin);
            tMax = k == 0 ? box.tMax : std::max(tMax, box.tMax);
        }
        // One slot more on each side covers the rounding of the index.
        const double rate = set.timeSlotsPerSecond;
        const double last = double(set.timeSet.size()) - 1;
        // At 10 slots per second, tMin 2.35 s gives floor(23.5) - 1 = 22 and tMax 3.0 s gives 30 +
        // 1 = 31, both clamped to the index.
        firstSlot = int64_t(std::clamp(std::floor(double(tMin) * rate) - 1, 0.0, last));
        lastSlot = int64_t(std::clamp(std::floor(double(tMax) * rate) + 1, 0.0, last));
        // alive counts a partial again for each slot that lists it and for the moved list, so it
        // is an upper bound on the distinct partials.
        alive = int64_t(mMoved.size());
        for (int64_t slot = firstSlot; slot <= lastSlot; ++slot)
            alive += int64_t(set.timeSet[size_t(slot)].size());
    }

    // Listing the candidates costs more than visiting every partial when
    // they are most of the set.
    if (std::min(listed, alive) > partials / 2)
        return nullptr;
    // Ties go to the overview list. When neither list is available both are kNone, and the test
    // above has already returned null.
    if (listed <= alive) {
        mOverview.PartialsLongerThan(stride + 1, mDrawn);
        return &mDrawn;
    }
    // Moved partials are added because the index may not show where they went; sorting and
    // removing duplicates give the ascending order KoDrawVisiblePartials expects.
    mDrawn.assign(mMoved.begin(), mMoved.end());
    for (int64_t slot = firstSlot; slot <= lastSlot; ++slot)
        mDrawn.insert(mDrawn.end(), set.timeSet[size_t(slot)].begin(), set.timeSet[size_t(slot)].end());
    std::sort(mDrawn.begin(), mDrawn.end());
    mDrawn.erase(std::unique(mDrawn.begin(), mDrawn.end()), mDrawn.end());
    return &mDrawn;
}

int64_t KoPartialLayer::Render(const Ko_ParSet* set, const KoViewScale& scale)
{
    if (mInvalid.empty())
        return 0;
    // Without a set, the overview is dropped and only white is drawn.
    const std::vector<int32_t>* only = nullptr;
    if (!set)
        mOverview.Clear();
    else
        only = Candidates(*set, scale);
    int64_t pixels = 0;
    for (const KoPixelRect& r : mInvalid) {
        // No bounds are passed: `only` and each partial's own bounds test do the skipping.
        KoDrawVisiblePartials(set, scale, mOriginX, mOriginY, r, mPixels, nullptr, only);
        pixels += int64_t(r.Width()) * r.Height();
    }
    mInvalid.clear();
    mRenderedPixels += pixels;
    return pixels;
}
