// The partial view's drawing tools: Draw Partial, Reshape and the Amplitude
// Brush start, step and end here like the other data drags (a press, one
// step per idle event from the last mouse position with auto-scroll, the
// release), and the brush's outline follows the mouse. Main thread only.

#include "view/KoView.h"

#include "model/Ko_ParSet.h"
#include "view/KoDrawingDrag.h"
#include "view/KoToolModel.h"
#include "view/KoViewDocument.h"

#include <wx/config.h>
#include <wx/dc.h>

#include <cmath>

namespace {

const wxColour kBrushOutlineColour(40, 40, 40);

// A stored setting, or `fallback` when there is none or it lies outside
// [lowest, highest].
float StoredSetting(const char* key, double lowest, double highest, float fallback)
{
    double value = fallback;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config || !config->Read(key, &value) || !std::isfinite(value) || value < lowest || value > highest)
        return fallback;
    return float(value);
}

}

KoDrawSettings KoLoadDrawSettings()
{
    KoDrawSettings settings;
    settings.drawLevelDb = StoredSetting(kKoDrawLevelKey, -120, 0, settings.drawLevelDb);
    settings.reshapeRadius = StoredSetting(kKoReshapeRadiusKey, 1, 1000, settings.reshapeRadius);
    settings.brushRadius = StoredSetting(kKoBrushRadiusKey, 1, 200, settings.brushRadius);
    settings.brushStepDb = StoredSetting(kKoBrushStepKey, 0.01, 24, settings.brushStepDb);
    return settings;
}

void KoView::StartDrawing(const wxMouseEvent& event)
{
    if (!mParSet || !mDocument)
        return;
    KoDrawModifier modifiers = KoDrawModifier::kNone;
    if (event.ShiftDown())
        modifiers = modifiers | KoDrawModifier::kHoldFrequency;
    if (event.AltDown())
        modifiers = modifiers | KoDrawModifier::kLower;
    mDrawing = KoDrawingDrag::Press(KoToolModel::CurrentTool, *mDocument, *mParSet, mScale, mAnchorX, mAnchorY,
                                    KoLoadDrawSettings(), modifiers);
    if (!mDrawing)
        return;
    mDataDrag = true;
    if (!mDrawing->ChangedBox().empty)
        RefreshData(mDrawing->ChangedBox());
}

bool KoView::HandleDragDrawing(int vx, int vy, const KoScrollStep& scroll)
{
    bool scrolled = false;
    if (mDrawing->Step(mScale, vx, vy)) {
        if (scroll.Any()) {
            DoScroll(scroll.dx, scroll.dy, true, true);
            mNoErasePaint = false;
            mMarksScrolled = false;
            wxWindow::Refresh(false);
            scrolled = true;
        }
        RefreshData(mDrawing->ChangedBox(), &mDrawing->ChangedPartials());
        if (mDrawing->DrawnPartial() >= 0)
            mDocument->PartialsReach(mParSet->maxTime);
    } else if (scroll.Any()) {
        // Drawing on past the edge: the canvas follows even when this step
        // added nothing.
        DoScroll(scroll.dx, scroll.dy, true, false);
        scrolled = true;
    }
    mDragX = vx;
    mDragY = vy;
    return scrolled;
}

void KoView::FinishDrawing()
{
    const int32_t drawn = mDrawing->DrawnPartial();
    mDrawing->Finish();
    if (drawn >= 0) {
        UpdateTimeLimits();
        Refresh(false);
    }
    if (mDrawing->Edited())
        mDocument->DrawingEdited();
}

void KoView::DrawBrushOutline(wxDC& dc)
{
    if (mBrushOutline.IsEmpty())
        return;
    dc.SetPen(wxPen(kBrushOutlineColour, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int radius = mBrushOutline.width / 2;
    dc.DrawCircle(mBrushOutline.x + radius, mBrushOutline.y + radius, radius);
}

void KoView::MoveBrushOutline(int x, int y)
{
    wxRect outline;
    if (KoToolModel::CurrentTool == KoToolModel::kBrushTool && x >= 0) {
        const int radius = int(std::lround(KoLoadDrawSettings().brushRadius));
        outline = wxRect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1);
    }
    if (outline == mBrushOutline)
        return;
    // Showing the cached picture again where the old outline was erases it.
    if (!mBrushOutline.IsEmpty())
        RefreshMarks(wxRect(mBrushOutline).Inflate(2));
    mBrushOutline = outline;
    if (!outline.IsEmpty())
        RefreshMarks(wxRect(outline).Inflate(2));
}
