#pragma once

#include "view/KoRaster.h"
#include "view/KoViewScale.h"

#include <cstdint>
#include <vector>

class Ko_Par;
class Ko_ParSet;

// Colours of the partial drawing.
constexpr KoColour kKoSelectedDotColour = KoRGB(200, 20, 20);
constexpr KoColour kKoZeroAmplitudeDotColour = KoRGB(20, 20, 200);
constexpr KoColour kKoDotColour = KoRGB(90, 45, 45);

// Grey g = trunc(level) clamped to [0, 255] for a segment ending at linear
// amplitude a, the level from the amplitude range: by default
// 240 - 6000 a, so 0 gives light grey 240, 0.04 and more black. Selected
// segments are (240, max(g - 80, 0), max(g - 80, 0)).
KoColour KoSegmentColour(float amplitude, bool selected, const KoAmplitudeRange& range = {});

// What one drawing pass covers, in client pixels of the window whose top-left
// corner is virtual (scrollX, scrollY); box = the rectangle being redrawn grown
// by 8 pixels, so that lines and dots reaching into it from outside are drawn.
struct KoDrawBox {
    float tMin = 0, tMax = 0;  // seconds visible in the box
    float fMin = 0, fMax = 0;  // Hz visible in the box
    int scrollX = 0, scrollY = 0;
    int virtualHeight = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The box for redrawing `update` (client pixels) at the given scroll offset.
KoDrawBox KoMakeDrawBox(const KoViewScale& scale, int scrollX, int scrollY, const KoPixelRect& update);

// Draws one partial as 3-pixel lines between every stride-th breakpoint, in
// grey by amplitude, red where selected, with 5 x 5 dots on its breakpoints
// when showPoints. Partials outside the box, and at a stride above 1
// partials with no more than stride + 1 breakpoints, are not drawn. The walk
// starts at a multiple of the stride, so the same breakpoints are drawn
// whatever part of the partial is visible, and it stops at the first
// breakpoint right of the box.
void KoDrawPartial(const Ko_Par& partial, const KoViewScale& scale, const KoDrawBox& box, int stride,
                   bool showPoints, KoRasterPainter& painter);

// The time and frequency bounds of one partial, packed so that a drawing pass
// can skip the partials outside its box without visiting each of them.
struct KoPartialBounds {
    float startTime = 0, endTime = 0;  // seconds
    float minFreq = 0, maxFreq = 0;    // Hz
    int32_t points = 0;
};

// The bounds of every partial of the set, in set order.
void KoCollectBounds(const Ko_ParSet& set, std::vector<KoPartialBounds>& bounds);

// Makes `update` white and draws every partial of the set into it, later
// partials over earlier ones. Nothing is drawn for a null or empty set or
// one whose points have fewer than three values. `bounds`, when given, are
// the set's bounds from KoCollectBounds.
// `only`, when given, lists in ascending order the partials that may be
// drawn at all (the others would draw nothing at this scale).
void KoDrawVisiblePartials(const Ko_ParSet* set, const KoViewScale& scale, int scrollX, int scrollY,
                           const KoPixelRect& update, KoPixelBuffer& buffer,
                           const std::vector<KoPartialBounds>* bounds = nullptr,
                           const std::vector<int32_t>* only = nullptr);

// The overview of a set for drawing it zoomed out: the bounds of every
// partial, and the partials grouped by point count. Zoomed
// out, the drawing skips every partial of no more than stride + 1 points, so
// it only needs the groups of the longest: the picture is the full drawing's,
// pixel for pixel, at a cost that follows the points drawn instead of the
// partials held. Kept until the set may have changed (Clear).
class KoSetOverview {
public:
    // Takes the set again unless it is the one taken since the last Clear;
    // true if it did.
    bool Update(const Ko_ParSet& set);
    void Clear();
    const std::vector<KoPartialBounds>& Bounds() const { return mBounds; }
    // The partials with more than `points` points, in set order; false, and
    // `indices` left empty, when they are most of the set: listing them then
    // costs more than letting the drawing visit every partial.
    bool PartialsLongerThan(int32_t points, std::vector<int32_t>& indices) const;
    // The partials' bounds changed for these only (a drag): taken again
    // without visiting the others.
    void PartialsMoved(const Ko_ParSet& set, const std::vector<uint32_t>& partials);

private:
    std::vector<KoPartialBounds> mBounds;
    // Bucket b lists, in set order, the partials of 2^b to 2^(b+1) - 1
    // points (bucket 0 also those of none).
    std::vector<std::vector<int32_t>> mByPoints;
    const Ko_ParSet* mSet = nullptr;
    bool mValid = false;
};

// The partials as last drawn for a window: a picture of the client area whose
// top-left corner is virtual (OriginX(), OriginY()), and the parts of it that
// must be drawn again before it is shown. Scrolling moves the pixels and
// leaves only the uncovered strips to draw; the marks drawn over the partials
// (marker, wiper, rubber band) are never part of it.
//
// It also keeps the set's overview (KoSetOverview) as of the last time
// anything was invalidated: scrolling and zooming change no partial, so the
// strip a scroll uncovers, or a zoomed-out picture, is drawn without visiting
// every partial. Main thread only.
class KoPartialLayer {
public:
    // A new size keeps nothing.
    void Resize(int width, int height);
    // Moves the picture so that its top-left corner shows virtual (x, y).
    void ScrollTo(int x, int y);
    // The partials changed in `rect` (client pixels), or anywhere.
    void Invalidate(const KoPixelRect& rect);
    void InvalidateAll();
    // The whole picture is drawn again but no partial changed (a new zoom or
    // amplitude range): the overview is kept.
    void RedrawAll();
    // The partials look different in `virtualRect` (virtual pixels) but none
    // of them moved: a selection changed.
    void Redraw(const KoPixelRect& virtualRect);
    // Only the listed partials (indices in `set`) changed, within
    // `virtualRect`: their bounds are taken again, not every partial's.
    void PartialsMoved(const Ko_ParSet& set, const std::vector<uint32_t>& partials, const KoPixelRect& virtualRect);
    // The view shows another set: nothing of the overview is kept, even if
    // the new set lives where the old one did.
    void SetReplaced() { mOverview.Clear(); }

    bool NeedsDrawing() const { return !mInvalid.empty(); }
    // Draws the invalid parts; returns how many pixels it redrew.
    int64_t Render(const Ko_ParSet* set, const KoViewScale& scale);

    const KoPixelBuffer& Pixels() const { return mPixels; }
    int OriginX() const { return mOriginX; }
    int OriginY() const { return mOriginY; }
    int Width() const { return mPixels.Width(); }
    int Height() const { return mPixels.Height(); }
    // Every pixel redrawn since construction: lets tests see what a scroll or
    // a mark cost.
    int64_t RenderedPixels() const { return mRenderedPixels; }

private:
    void AddInvalid(const KoPixelRect& rect);

    KoPixelBuffer mPixels;
    std::vector<KoPixelRect> mInvalid;
    KoSetOverview mOverview;
    std::vector<int32_t> mDrawn;  // scratch: the partials a zoomed-out pass visits
    int mOriginX = 0;
    int mOriginY = 0;
    int64_t mRenderedPixels = 0;
};
