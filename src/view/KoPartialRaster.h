#pragma once

#include "view/KoRaster.h"
#include "view/KoSetOverview.h"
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

// The partials as last drawn for a window: a picture of the client area whose
// top-left corner is virtual (OriginX(), OriginY()), and the parts of it that
// must be drawn again before it is shown. Scrolling moves the pixels and
// leaves only the uncovered strips to draw; the marks drawn over the partials
// (marker, wiper, rubber band) are never part of it.
//
// It also keeps the set's overview (KoSetOverview), which follows the set's
// recorded changes, and uses the set's time index: a zoomed-out picture visits
// only the partials long enough to show, a zoomed-in one only those alive in
// the times it shows. Main thread only.
class KoPartialLayer {
public:
    // A new size keeps nothing.
    void Resize(int width, int height);
    // Moves the picture so that its top-left corner shows virtual (x, y).
    void ScrollTo(int x, int y);
    // The partials changed in `rect` (client pixels), or anywhere, in ways
    // the set's changes may not tell (its points written directly): the
    // overview is taken again and the time index is not trusted until the
    // set rebuilds it.
    void Invalidate(const KoPixelRect& rect);
    void InvalidateAll();
    // The partials changed in `rect` (client pixels), or anywhere, through
    // the set's edits, which tell what they changed (KoSetChanges).
    void Edited(const KoPixelRect& rect) { AddInvalid(rect); }
    void EditedAll() { AddInvalid(mPixels.Bounds()); }
    // The whole picture is drawn again but no partial changed (a new zoom or
    // amplitude range).
    void RedrawAll();
    // The partials look different in `virtualRect` (virtual pixels) but none
    // of them moved: a selection changed.
    void Redraw(const KoPixelRect& virtualRect);
    // Only the listed partials (indices in `set`) changed, within
    // `virtualRect`, and maybe left the set's time index behind (a drag):
    // they are read again, not every partial.
    void PartialsMoved(const Ko_ParSet& set, const std::vector<uint32_t>& partials, const KoPixelRect& virtualRect);
    // Any partial may have moved in time past the set's time index (a
    // rippling drag): it is not trusted until the set rebuilds it.
    void PartialsMovedAnywhere(const Ko_ParSet& set);
    // The view shows another set: nothing of the overview is kept, even if
    // the new set lives where the old one did.
    void SetReplaced()
    {
        mOverview.Clear();
        mMoved.clear();
        mDoubt = mDoubtFromNext = false;
    }

    // Brings the overview up to the set's changes now instead of at the next
    // paint (the caller may let events run meanwhile).
    void FollowSet(const Ko_ParSet& set) { mOverview.Update(set); }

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
    const KoSetOverview& Overview() const { return mOverview; }

private:
    void AddInvalid(const KoPixelRect& rect);

    KoPixelBuffer mPixels;
    std::vector<KoPixelRect> mInvalid;
    // The partials that may be drawn at all in the invalid parts, in set
    // order, or null for every partial.
    const std::vector<int32_t>* Candidates(const Ko_ParSet& set, const KoViewScale& scale);
    bool TimeIndexTrusted(const Ko_ParSet& set);

    KoSetOverview mOverview;
    std::vector<int32_t> mDrawn;  // scratch: the partials a pass visits
    // Partials moved since the time index was built (timeSetBuilds then).
    std::vector<int32_t> mMoved;
    uint64_t mMovedBuilds = 0;
    int32_t mMovedCount = 0;  // partials in the set then
    // The time index is not trusted while the set's timeSetBuilds is
    // mDoubtBuilds; mDoubtFromNext takes the count at the next render.
    bool mDoubt = false;
    bool mDoubtFromNext = false;
    uint64_t mDoubtBuilds = 0;
    int mOriginX = 0;
    int mOriginY = 0;
    int64_t mRenderedPixels = 0;
};
