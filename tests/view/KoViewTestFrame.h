#pragma once

#include "KoFakeViewDocument.h"
#include "KoGuiTest.h"
#include "model/Ko_ParSet.h"
#include "view/KoPlaybackCursor.h"
#include "view/KoRaster.h"
#include "view/KoScroller.h"
#include "view/KoView.h"
#include "view/KoViewDocument.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <cstdlib>
#include <memory>
#include <string>

// Stands in for the synthesis engine: plays `set` at `time` while `playing`,
// and keeps what the scrub tool writes.
class KoFakePlayback : public KoPlaybackCursor {
public:
    bool IsPlaying(const Ko_ParSet* s) const override { return playing && s == set; }
    float CurrentTime() const override { return time; }
    void SetScrubTime(float seconds) override
    {
        scrubTime = seconds;
        ++scrubWrites;
    }
    void SetPitchFactor(float factor) override { pitchFactor = factor; }
    const Ko_ParSet* set = nullptr;
    bool playing = false;
    float time = 0;
    float scrubTime = -1;
    int scrubWrites = 0;
    float pitchFactor = 1;
};

// A frame laid out as a document window's display area: the scroller with
// its view, a vertical bar at the right and a horizontal bar below, their
// events routed to the scroller.
class KoViewTestFrame : public wxFrame {
public:
    static constexpr int kBar = 16;

    explicit KoViewTestFrame(const wxSize& clientSize)
        : wxFrame(nullptr, wxID_ANY, "view test", wxPoint(20, 20), wxDefaultSize), mClientSize(clientSize)
    {
        SetClientSize(clientSize);
        hbar = new RScrollBar(this, 0, wxDefaultPosition, wxSize(100, kBar), wxSB_HORIZONTAL);
        vbar = new RScrollBar(this, 1, wxDefaultPosition, wxSize(kBar, 100), wxSB_VERTICAL);
        scroller = new KoScroller(this, hbar, vbar);
        view = new KoView(scroller, wxID_ANY, &document, wxDefaultPosition, wxSize(100, 100));
        scroller->SetView(view);
        document.onTimeLimits = [this] { view->UpdateTimeLimits(); };
        for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
            Bind(type, [this](wxScrollEvent& event) { scroller->OnScroll(event); });
        }
        Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Arrange(); });
        view->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++viewPaints;
            event.Skip();
        });
        Arrange();
        view->SetPartials(&set);
        Show();
    }

    void Arrange()
    {
        const wxSize size = GetClientSize();
        scroller->SetSize(0, 0, size.x - kBar, size.y - kBar);
        vbar->SetSize(size.x - kBar, 0, kBar, size.y - kBar);
        hbar->SetSize(0, size.y - kBar, size.x - kBar, kBar);
    }

    // Waits until the frame is on screen at the size asked for, the view laid
    // out and painted.
    bool Settle()
    {
        const wxSize expected(mClientSize.x - kBar - view->mAxisMargin, mClientSize.y - kBar - view->mAxisMargin);
        return KoYieldUntil([&] {
            return IsShownOnScreen() && GetClientSize() == mClientSize && view->GetClientSize() == expected
                && viewPaints > 0 && !view->Layer().NeedsDrawing() && view->Layer().Width() == expected.x;
        });
    }

    // Scrolls to the lowest frequencies at time 0, as a new document does.
    void ScrollToBottom()
    {
        scroller->SetScroll(0, view->GetVirtualSize().y - view->GetClientSize().y, true);
    }

    // Hands the filled set to the view again and shows its lowest frequencies.
    void Load()
    {
        set.UpdateTimeSet();
        view->SetPartials(&set);
        ScrollToBottom();
        view->Update();
    }

    Ko_ParSet set{0, true};
    KoFakeViewDocument document{set};
    RScrollBar* hbar = nullptr;
    RScrollBar* vbar = nullptr;
    KoScroller* scroller = nullptr;
    KoView* view = nullptr;
    int viewPaints = 0;

private:
    wxSize mClientSize;
};

// What the window shows now, read back from the screen.
inline wxImage KoGrabClient(wxWindow* window)
{
    window->Update();
    wxYield();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxClientDC from(window);
        wxMemoryDC to(bitmap);
        to.Blit(0, 0, size.x, size.y, &from, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// Saves what the window shows as a PNG named `name` in the folder
// KORVO_VIEW_SCREENSHOTS (the current folder without it), for looking at.
inline bool KoSaveScreenshot(wxWindow* window, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const char* folder = std::getenv("KORVO_VIEW_SCREENSHOTS");
    const std::string path = std::string(folder ? folder : ".") + "/" + name;
    return KoGrabClient(window).SaveFile(path, wxBITMAP_TYPE_PNG);
}

inline KoColour KoPixel(const wxImage& image, int x, int y)
{
    return KoRGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Creates the frame before each test and closes it after.
class KoViewFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new KoViewTestFrame(wxSize(716, 516));  // a 652 x 452 view
        ASSERT_TRUE(frame->Settle());
    }
    void TearDown() override
    {
        KoSetPlaybackCursor(nullptr);
        frame->Destroy();
        KoYieldUntil([&] { return !wxPendingDelete.Member(frame); });
    }
    KoView* View() const { return frame->view; }
    KoScroller* Scroller() const { return frame->scroller; }
    // Client pixel of a data point at the current scroll.
    wxPoint ClientOf(float seconds, float hz) const
    {
        int x = 0, y = 0;
        View()->GetViewScroll(&x, &y);
        return wxPoint(View()->Scale().VirtualXOfTime(seconds) - x, View()->Scale().VirtualYOfFreq(hz) - y);
    }

    KoViewTestFrame* frame = nullptr;
};
