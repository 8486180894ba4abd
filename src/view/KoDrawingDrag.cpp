/*
 * Runs one mouse drag of a drawing tool from press to release. Press creates the tool's gesture
 * object (a KoDrawStroke, KoReshape or KoAmplitudeBrush) and its per-tool state; Step then
 * dispatches on whichever gesture exists and records the mouse position for the next step. Each
 * step helper fills mChanged with the data box to redraw and mPartials with partials whose bounds
 * moved, which the view reads after Step. Finish or Abandon closes the gesture, and the destructor
 * calls Abandon.
 */
#include "view/KoDrawingDrag.h"

#include "model/Ko_ParSet.h"
#include "view/KoDrawLogic.h"
#include "view/KoHitTest.h"
#include "view/KoToolModel.h"
#include "view/KoViewDocument.h"
#include "view/KoViewScale.h"

#include <algorithm>

namespace {

// The segments around point k, which a change of point k redraws.
void AddAround(KoDataBox& box, const Ko_Par& partial, int32_t k)
{
    // Clamped to the partial's ends; the neighbours are included because the line segments joining
    // them to point k move with it.
    const int32_t first = std::max(k - 1, 0);
    const int32_t last = std::min(k + 1, partial.PointCount() - 1);
    for (int32_t i = first; i <= last; ++i)
        box.AddPoint(partial.Row(i)[kParTime], partial.Row(i)[kParFrequency]);
}

}

bool KoIsDrawingTool(int tool)
{
    return tool == KoToolModel::kDrawTool || tool == KoToolModel::kReshapeTool || tool == KoToolModel::kBrushTool;
}

KoDrawingDrag::KoDrawingDrag(int tool, Ko_ParSet& set, int x, int y)
    : mTool(tool), mSet(set), mPressX(x), mPressY(y), mLastX(x), mLastY(y)
{
}

KoDrawingDrag::~KoDrawingDrag()
{
    Abandon();
}

std::unique_ptr<KoDrawingDrag> KoDrawingDrag::Press(int tool, KoViewDocument& document, Ko_ParSet& set,
                                                    const KoViewScale& scale, int x, int y,
                                                    const KoDrawSettings& settings, KoDrawModifier modifiers)
{
    // Made with new because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<KoDrawingDrag> drag(new KoDrawingDrag(tool, set, x, y));
    KoUndoManager* undo = document.UndoManager();
    switch (tool) {
    case KoToolModel::kDrawTool:
        drag->mHop = KoDrawHop(document.AnalysisHopSeconds());
        // The press point is the stroke's first breakpoint and the origin of the hop grid; a
        // frequency below 0 Hz is held at 0.
        drag->mPressTime = scale.TimeOfVirtualX(x);
        drag->mPressFreq = std::max(scale.FreqOfVirtualY(y), 0.0f);
        // Shift is read only at the press, so the held frequency is the press frequency for the
        // whole drag.
        drag->mHoldFreq = Has(modifiers, KoDrawModifier::kHoldFrequency);
        drag->mStroke = std::make_unique<KoDrawStroke>(set, undo, settings.drawLevelDb);
        drag->mStroke->Extend({{drag->mPressTime, drag->mPressFreq}});
        return drag;
    case KoToolModel::kReshapeTool: {
        KoHit hit;
        const float time = scale.TimeOfVirtualX(x), freq = scale.FreqOfVirtualY(y);
        // Reshape needs a partial under the press; an untested press or a miss returns null and
        // frees the drag just made.
        if (KoHitTest(set, scale, time, freq, x, y, hit) != KoHitStatus::kTested || hit.partial < 0)
            return nullptr;
        const Ko_Par& partial = *set.Partial(hit.partial);
        // The hit only chooses the partial; the grabbed breakpoint is the nearest one in pixels,
        // which can differ from hit.point.
        const int32_t grabbed = KoNearestPoint(partial, scale, x, y);
        auto weights = KoReshapeWeights(partial, scale, grabbed, settings.reshapeRadius);
        // The box starts as every weighted point with its neighbours, the area the first step must
        // redraw over.
        for (const auto& [k, weight] : weights)
            AddAround(drag->mReshapeBox, partial, k);
        drag->mReshapePartial = hit.partial;
        drag->mReshape = std::make_unique<KoReshape>(set, undo, hit.partial, std::move(weights));
        return drag;
    }
    case KoToolModel::kBrushTool: {
        // Alt flips the sign, so the same gesture lowers instead of raising.
        const float step = Has(modifiers, KoDrawModifier::kLower) ? -settings.brushStepDb : settings.brushStepDb;
        drag->mBrush = std::make_unique<KoAmplitudeBrush>(set, undo, step);
        drag->mBrushRadius = settings.brushRadius;
        // The press is the first pass.
        drag->mUnderBrush = KoBrushHits(set, scale, x, y, x, y, drag->mBrushRadius);
        // Step resets mChanged, so the press's box can be read only before the first step.
        if (drag->mBrush->Apply(drag->mUnderBrush)) {
            drag->mEdited = true;
            for (const KoPointRef& ref : drag->mUnderBrush)
                AddAround(drag->mChanged, *set.Partial(ref.partial), ref.point);
        }
        return drag;
    }
    default:
        return nullptr;
    }
}

bool KoDrawingDrag::Step(const KoViewScale& scale, int x, int y)
{
    // Reset every step so ChangedBox and ChangedPartials describe this step only.
    mChanged = KoDataBox();
    mPartials.clear();
    bool changed = false;
    if (mStroke)
        changed = StepDraw(scale, x, y);
    else if (mReshape)
        changed = StepReshape(scale, y);
    else if (mBrush)
        changed = StepBrush(scale, x, y);
    // Stored even when nothing changed, so the next step's stroke interpolation and brush sweep
    // start from here.
    mLastX = x;
    mLastY = y;
    mEdited = mEdited || changed;
    return changed;
}

bool KoDrawingDrag::StepDraw(const KoViewScale& scale, int x, int y)
{
    const int32_t before = mStroke->Partial();
    // Until the stroke has a partial the press time stands as the last time, so the first grid
    // point is one hop after the press.
    float lastTime = mPressTime;
    if (before >= 0) {
        const Ko_Par& partial = *mSet.Partial(before);
        lastTime = partial.Time(partial.PointCount() - 1);
    }
    // from is the previous mouse position, so frequencies follow the mouse's path between steps
    // instead of jumping to the new one.
    const KoDrawnPoint from{scale.TimeOfVirtualX(mLastX), scale.FreqOfVirtualY(mLastY)};
    const KoDrawnPoint to{scale.TimeOfVirtualX(x), scale.FreqOfVirtualY(y)};
    const std::vector<KoDrawnPoint> points = KoStrokePoints(mPressTime, mHop, lastTime, from, to, mHoldFreq, mPressFreq);
    const int32_t countBefore = mStroke->PointCount();
    if (!mStroke->Extend(points))
        return false;
    const Ko_Par& partial = *mSet.Partial(mStroke->Partial());
    // Starts one before the old count so the segment from the old last point to the first new one
    // is redrawn too.
    for (int32_t k = std::max(countBefore - 1, 0); k < partial.PointCount(); ++k)
        mChanged.AddPoint(partial.Row(k)[kParTime], partial.Row(k)[kParFrequency]);
    mPartials.push_back(uint32_t(mStroke->Partial()));
    return true;
}

bool KoDrawingDrag::StepReshape(const KoViewScale& scale, int y)
{
    // Measured from the press, not the last step; moving up (smaller y) raises. Example: 0.5 px/Hz
    // and 20 px up give 40 Hz.
    const float hertz = float(mPressY - y) / scale.mPixelsPerHz;
    if (!mReshape->MoveBy(hertz))
        return false;
    const Ko_Par& partial = *mSet.Partial(mReshapePartial);
    KoDataBox after;
    // Reshape changes only frequencies, so the points to redraw are those whose times lie in the
    // previous box's time span.
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        const float t = partial.Time(k);
        if (t >= mReshapeBox.t0 && t <= mReshapeBox.t1)
            after.AddPoint(t, partial.Row(k)[kParFrequency]);
    }
    // The redraw covers the old and new shapes; the new box becomes the old one for the next step.
    mChanged = mReshapeBox;
    mChanged.Add(after);
    mReshapeBox = after;
    mPartials.push_back(uint32_t(mReshapePartial));
    return true;
}

bool KoDrawingDrag::StepBrush(const KoViewScale& scale, int x, int y)
{
    // The sweep spans from the last mouse position to the new one, so a fast move does not skip
    // points between steps.
    const std::vector<KoPointRef> swept = KoBrushHits(mSet, scale, mLastX, mLastY, x, y, mBrushRadius);
    // Points already under the resting brush got their step when it arrived, so a brush held still
    // adds nothing.
    const std::vector<KoPointRef> reached = KoNewlyReached(swept, mUnderBrush);
    // Updated even when Apply changes nothing, so the resting set always matches the current
    // position.
    mUnderBrush = KoBrushHits(mSet, scale, x, y, x, y, mBrushRadius);
    if (!mBrush->Apply(reached))
        return false;
    for (const KoPointRef& ref : reached)
        AddAround(mChanged, *mSet.Partial(ref.partial), ref.point);
    return true;
}

void KoDrawingDrag::Finish()
{
    if (mStroke)
        mStroke->Finish();
    if (mReshape)
        mReshape->Finish();
    if (mBrush)
        mBrush->Finish();
}

void KoDrawingDrag::Abandon()
{
    if (mStroke)
        mStroke->Abandon();
    if (mReshape)
        mReshape->Abandon();
    if (mBrush)
        mBrush->Abandon();
}
