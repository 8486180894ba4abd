/*
 * Turns the view commands into calls on this document's scroller and view. Zoom factors and scroll
 * steps come from small tables keyed by command identifier. The two range dialogs hand their texts
 * to accept functions, and only an accepted value is applied. The amplitude range is stored as a
 * setting and applied to every open document's view; every other command here affects this
 * document alone.
 */
#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "document/KoAmplitudeRangeDialog.h"
#include "document/KoViewRangeDialog.h"
#include "view/KoScroller.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <algorithm>
#include <iterator>
#include <optional>

// The view commands: zoom, scroll, view and amplitude ranges, tools.

void KoDocument::OnZoom(wxCommandEvent& event)
{
    // Zooming in scales by 1.25 and out by 0.8, so one step in followed by one step out gives 1.25
    // × 0.8 = 1.0, back to the start.
    struct Zoom {
        int id;
        float time;       // factor on the time scale
        float frequency;  // factor on the frequency scale
    };
    static const Zoom kZooms[] = {
        {kCmdZoomInTime, 1.25f, 1.0f},      {kCmdZoomOutTime, 0.8f, 1.0f},
        {kCmdZoomInFrequency, 1.0f, 1.25f}, {kCmdZoomOutFrequency, 1.0f, 0.8f},
        {kCmdZoomIn, 1.25f, 1.25f},         {kCmdZoomOut, 0.8f, 0.8f},
    };
    // Reset is handled before the table. An identifier found in no row does nothing.
    if (event.GetId() == kCmdZoomReset) {
        mScroller->ZoomReset();
        return;
    }
    for (const Zoom& zoom : kZooms) {
        if (zoom.id == event.GetId())
            mScroller->ZoomXY(zoom.time, zoom.frequency);
    }
}

void KoDocument::OnSetViewRange(wxCommandEvent&)
{
    float startTime = 0, endTime = 0, lowFreq = 0, highFreq = 0;
    mScroller->GetVisibleRange(&startTime, &endTime, &lowFreq, &highFreq);
    // A view taller than the canvas reaches below 0 Hz.
    const KoViewRange shown{startTime, endTime, std::max(lowFreq, 0.0f), highFreq};
    std::optional<KoViewRange> asked;
    {
        // The dialog is destroyed before the scroller moves. When it is cancelled, or its texts
        // are not accepted, asked stays empty and the view is left as it was.
        KoViewRangeDialog dialog(this, KoViewRangeTextsOf(shown));
        if (dialog.ShowModal() == kButtonOK)
            asked = KoAcceptViewRange(dialog.Texts());
    }
    if (asked)
        mScroller->ShowRange(float(asked->startTime), float(asked->endTime), float(asked->lowFrequency),
                             float(asked->highFrequency));
    SetFocus();
}

void KoDocument::OnSetAmplitudeRange(wxCommandEvent&)
{
    KoAmplitudeRangeTexts texts = KoAmplitudeRangeTextsOf(mView->Scale().mAmplitudeRange);
    {
        KoAmplitudeRangeDialog dialog(this, texts);
        if (dialog.ShowModal() != kButtonOK)
            return;
        texts = dialog.Texts();
    }
    // Rejected texts only bring up the message. The dialog does not reopen, and the setting and
    // views stay unchanged.
    const std::optional<KoAmplitudeRange> range = KoAcceptAmplitudeRange(texts);
    if (!range) {
        ShowMessageDialog("The floor (or none) must lie below the ceiling, both numbers of dB.", wxEmptyString,
                          wxOK | wxICON_INFORMATION, this);
    } else {
        // Every view draws with the setting.
        KoSetAmplitudeRangeSetting(*range);
        // Every document in the window list redraws with the new range.
        for (KoDocument* document : sWindowList)
            document->mView->SetAmplitudeRange(*range);
    }
    SetFocus();
}

void KoDocument::OnScroll(wxScrollEvent& event)
{
    mScroller->OnScroll(event);
}

void KoDocument::OnScrollStep(wxCommandEvent& event)
{
    struct Step {
        wxEventType type;
        int orientation;
    };
    // Identifiers 42 to 49: right, left, up, down by a line; left, right,
    // up, down by a page.
    static const Step kSteps[] = {
        {wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL}, {wxEVT_SCROLL_LINEUP, wxHORIZONTAL},
        {wxEVT_SCROLL_LINEUP, wxVERTICAL},     {wxEVT_SCROLL_LINEDOWN, wxVERTICAL},
        {wxEVT_SCROLL_PAGEUP, wxHORIZONTAL},   {wxEVT_SCROLL_PAGEDOWN, wxHORIZONTAL},
        {wxEVT_SCROLL_PAGEUP, wxVERTICAL},     {wxEVT_SCROLL_PAGEDOWN, wxVERTICAL},
    };
    // The index counts from kCmdScrollRight. For example, kCmdScrollRight + 5 gives a horizontal
    // page-down, which scrolls right by a page. Identifiers outside the eight rows are ignored.
    const int index = event.GetId() - kCmdScrollRight;
    if (index < 0 || index >= static_cast<int>(std::size(kSteps)))
        return;
    const Step& step = kSteps[index];
    wxScrollEvent scroll(step.type, step.orientation == wxHORIZONTAL ? kHorizontalScrollBarId : kVerticalScrollBarId,
                         0, step.orientation);
    mScroller->OnScroll(scroll);
}

void KoDocument::OnScrollHomeEnd(wxCommandEvent& event)
{
    const wxSize canvas = mView->GetVirtualSize();
    const wxSize client = mView->GetClientSize();
    // Home scrolls to x = 0 and End to the width of the canvas minus the width of the client area.
    // For example, a canvas 2000 pixels wide with an 800-pixel client gives 1200. Both commands
    // set y to the bottom.
    const int x = event.GetId() == kCmdScrollEnd ? canvas.x - client.x : 0;
    mScroller->SetScroll(x, canvas.y - client.y, true);
}

void KoDocument::OnToolSelected(wxCommandEvent& event)
{
    KoToolModel::DoSetTool(event.GetId(), true);
    mView->AdjustCursor();
}
