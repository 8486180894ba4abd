// The document window: placement and titles, the two document lists and the
// Window menu, the toolbar and the display area's layout, activation, the
// partials and the selection queries.

#include "KoAppFixture.h"
#include "KoAudioCapture.h"

#include "KoModelFixtures.h"

#include "appkit/KoMenus.h"
#include "appkit/KoUtils.h"
#include "document/KoDocumentLogic.h"
#include "document/RSashLayoutWindow.h"
#include "synth/SynthModel.h"
#include "view/KoFloatingWindows.h"
#include "view/KoPlaybackCursor.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>


namespace {

// The texts of a Window menu's document entries and where the check mark is.
std::vector<std::string> WindowEntries(KoDocument* document, int* checked = nullptr)
{
    std::vector<std::string> texts;
    wxMenu* menu = document->WindowMenu();
    const size_t documents = menu->GetMenuItemCount() - size_t(kWindowMenuTrailingCount);
    for (size_t i = 0; i < documents; ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), int(512 + i));
        texts.push_back(item->GetItemLabelText().utf8_string());
        if (checked && item->IsChecked())
            *checked = int(i);
    }
    return texts;
}

TEST_F(KoAppTest, NewWindowsCascadeAndStartAgainAfterTwelve)
{
    std::vector<KoDocument*> documents;
    for (int i = 0; i < 13; ++i)
        documents.push_back(NewDocument());
    KoScreenBounds screen;
    GetWindowPositionBounds(&screen.left, &screen.top, &screen.right, &screen.bottom);
    const KoRect first = KoCascadeRect(screen, 0);
    EXPECT_EQ(documents[0]->GetPosition(), wxPoint(first.x, first.y));
    EXPECT_EQ(documents[1]->GetPosition(), documents[0]->GetPosition() + wxPoint(20, 20));
    EXPECT_EQ(documents[11]->GetPosition(), documents[0]->GetPosition() + wxPoint(220, 220));
    EXPECT_EQ(documents[12]->GetPosition(), documents[0]->GetPosition());
    EXPECT_EQ(documents[12]->GetSize(), documents[0]->GetSize());
}

TEST_F(KoAppTest, UntitledNumbersAreNeverReused)
{
    KoDocument* first = NewDocument();
    const int number = KoDocument::UntitledCount();
    EXPECT_EQ(first->GetTitle(), KoUntitledTitle(number));
    first->Close();
    FlushDestroyed();
    KoDocument* second = NewDocument();
    EXPECT_EQ(second->GetTitle(), "Untitled " + std::to_string(number + 1));
}

TEST_F(KoAppTest, WindowMenuListsEveryDocumentAboveItsFixedEntries)
{
    KoDocument* a = NewDocument();
    KoDocument* b = NewDocument();
    KoDocument* c = NewDocument();
    // Each window's menu was brought up to date when it was made.
    EXPECT_EQ(WindowEntries(a).size(), 1u);
    int checked = -1;
    EXPECT_EQ(WindowEntries(c, &checked),
              (std::vector<std::string>{a->GetTitle().utf8_string(), b->GetTitle().utf8_string(),
                                        c->GetTitle().utf8_string()}));
    EXPECT_EQ(checked, 2);

    a->Close();
    b->Close();
    FlushDestroyed();
    c->DoActivate(true);
    checked = -1;
    EXPECT_EQ(WindowEntries(c, &checked), std::vector<std::string>{c->GetTitle().utf8_string()});
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(c->WindowMenu()->GetMenuItemCount(), 1u + 6u);
    // The fixed entries stay at the foot.
    EXPECT_TRUE(c->WindowMenu()->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(c->WindowMenu()->FindItemByPosition(6)->GetId(), kCmdShowConsole);

    // A new document shows up in the others' menus when they are activated.
    KoDocument* d = NewDocument();
    c->DoActivate(true);
    EXPECT_EQ(WindowEntries(c, &checked),
              (std::vector<std::string>{c->GetTitle().utf8_string(), d->GetTitle().utf8_string()}));
    EXPECT_EQ(checked, 0);

    // Choosing an entry brings that document forward.
    EXPECT_TRUE(Command(c, 512 + 1));
    EXPECT_TRUE(Command(c, 512 + 5));  // no document there: nothing happens
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(KoAppTest, ActivationOrdersTheDocumentsAndMakesOneCurrent)
{
    KoDocument* a = NewDocument();
    KoDocument* b = NewDocument();
    KoDocument* c = NewDocument();
    a->DoActivate(true);
    EXPECT_EQ(KoDocument::Current(), a);
    EXPECT_EQ(KoUndoManager::Current(), a->UndoManager());
    EXPECT_EQ(wxTheApp->GetTopWindow(), a);
    EXPECT_EQ(KoDocument::ByActivation(), (KoDocumentArray{{b, c, a}}));
    EXPECT_EQ(KoDocument::Windows(), (KoDocumentArray{{a, b, c}}));

    // A real activate event does the same.
    wxActivateEvent activate(wxEVT_ACTIVATE, true, b->GetId());
    activate.SetEventObject(b);
    b->ProcessWindowEvent(activate);
    EXPECT_EQ(KoDocument::Current(), b);
    EXPECT_EQ(KoDocument::ByActivation(), (KoDocumentArray{{c, a, b}}));

    b->DoActivate(false);
    EXPECT_EQ(KoDocument::Current(), nullptr);
    EXPECT_EQ(KoUndoManager::Current(), nullptr);

    // Closing a background document leaves the active one current.
    c->DoActivate(true);
    a->Close();
    EXPECT_EQ(KoDocument::Current(), c);
    c->Close();
    EXPECT_EQ(KoDocument::Current(), nullptr);
    EXPECT_EQ(KoUndoManager::Current(), nullptr);
}

TEST_F(KoAppTest, DirtyDocumentsShowTheModifiedMark)
{
    KoDocument* document = NewDocument();
    const wxString title = document->GetTitle();
    document->SetDirty(true);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(document->wxFrame::GetTitle(), "*" + title);
    EXPECT_EQ(document->GetTitle(), title);
    document->SetTitle("piece.sdif");
    EXPECT_EQ(document->wxFrame::GetTitle(), "*piece.sdif");
    EXPECT_EQ(WindowEntries(document), std::vector<std::string>{"piece.sdif"});
    document->SetDirty(false);
    EXPECT_EQ(document->wxFrame::GetTitle(), "piece.sdif");

    // Titles are menu text, not mnemonics.
    document->SetTitle("Bach & Sons.sdif");
    EXPECT_EQ(WindowEntries(document), std::vector<std::string>{"Bach & Sons.sdif"});
}

TEST_F(KoAppTest, ToolbarHasThirteenToolsWithOurIcons)
{
    KoDocument* document = NewDocument();
    wxToolBar* toolbar = document->GetToolBar();
    ASSERT_TRUE(toolbar);
    const struct {
        int id;
        const char* tip;
    } tools[] = {{5002, "New file"}, {5000, "Open file"}, {5003, "Save file"}, {-1, ""},
                 {5007, "Undo"},     {5008, "Redo"},      {5030, "Cut"},       {5031, "Copy"},
                 {5032, "Paste"},    {5033, "Clear"},     {5036, "Select All"}, {-1, ""},
                 {36, "Zoom Out"},   {35, "Zoom In"},     {37, "Reset Zoom"}};
    ASSERT_EQ(toolbar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(i));
        if (tools[i].id < 0) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id) << i;
        EXPECT_EQ(tool->GetShortHelp(), tools[i].tip) << i;
        EXPECT_EQ(tool->GetLabel(), wxString()) << i;
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 16)) << i;
        EXPECT_EQ(toolbar->GetToolEnabled(tools[i].id), tools[i].id != 5033) << i;
    }
    // A tool delivers the command of the menu item it stands for.
    const size_t before = Documents().size();
    EXPECT_TRUE(Command(toolbar, kCmdNew));
    EXPECT_EQ(Documents().size(), before + 1);
}

TEST_F(KoAppTest, DisplayAreaIsLaidOutAndKeepsItsSashRatios)
{
    KoDocument* document = NewDocument();
    document->Show();
    document->SetClientSize(800, 500);
    ASSERT_TRUE(KoWaitUntilSized(document, document->GetSize()));
    document->DoLayout();

    RSashLayoutWindow* sash = document->SashWindow();
    EXPECT_EQ(document->Panel()->GetSize(), document->GetClientSize());
    EXPECT_EQ(sash->GetSize(), document->GetClientSize());
    auto expectLayout = [&] {
        const int border = sash->GetDefaultBorderSize() + 1;
        const KoDocumentLayout layout =
            KoLayoutDisplayArea(sash->GetSize().x - border, sash->GetSize().y - border,
                                KoDocument::ScrollControlSize(), KoDocument::ScrollOverlap());
        auto rect = [](wxWindow* w) {
            const wxRect r = w->GetRect();
            return KoRect{r.x, r.y, r.width, r.height};
        };
        EXPECT_EQ(rect(document->Scroller()), layout.scroller);
        EXPECT_EQ(rect(document->FrequencyScrollBar()), layout.verticalBar);
        EXPECT_EQ(rect(document->TimeScrollBar()), layout.horizontalBar);
        EXPECT_EQ(rect(document->ZoomButton(kCmdZoomInFrequency)), layout.zoomInFrequency);
        EXPECT_EQ(rect(document->ZoomButton(kCmdZoomOutFrequency)), layout.zoomOutFrequency);
        EXPECT_EQ(rect(document->ZoomButton(kCmdZoomInTime)), layout.zoomInTime);
        EXPECT_EQ(rect(document->ZoomButton(kCmdZoomOutTime)), layout.zoomOutTime);
    };
    expectLayout();
    EXPECT_EQ(document->TimeScrollBar()->GetId(), 0);
    EXPECT_EQ(document->FrequencyScrollBar()->GetId(), 1);
    EXPECT_EQ(document->ZoomButton(kCmdZoomInTime)->GetId(), 31);
    EXPECT_EQ(document->ZoomButton(kCmdZoomOutTime)->GetId(), 32);
    EXPECT_EQ(document->ZoomButton(kCmdZoomInFrequency)->GetId(), 33);
    EXPECT_EQ(document->ZoomButton(kCmdZoomOutFrequency)->GetId(), 34);
    EXPECT_EQ(document->Scroller()->GetName(), "scroller");

    // Dragging the sash beyond the frame clamps to the client area; a drag
    // to half the width keeps half the width when the frame grows.
    const wxSize client = document->GetClientSize();
    wxSashEvent drag(sash->GetId(), wxSASH_RIGHT);
    drag.SetEventObject(sash);
    drag.SetDragStatus(wxSASH_STATUS_OK);
    drag.SetDragRect(wxRect(0, 0, client.x * 3, client.y * 3));
    sash->ProcessWindowEvent(drag);
    EXPECT_FLOAT_EQ(sash->mWidthRatio, 1.0f);
    EXPECT_FLOAT_EQ(sash->mHeightRatio, 1.0f);

    drag.SetDragRect(wxRect(0, 0, client.x / 2, client.y));
    sash->ProcessWindowEvent(drag);
    EXPECT_FLOAT_EQ(sash->mWidthRatio, 0.5f);
    document->SetClientSize(1000, 600);
    ASSERT_TRUE(KoWaitUntilSized(document, document->GetSize()));
    document->DoLayout();
    EXPECT_EQ(sash->GetSize(), wxSize(500, document->GetClientSize().y));
    expectLayout();

    // A drag that did not end within range changes nothing.
    drag.SetDragStatus(wxSASH_STATUS_OUT_OF_RANGE);
    drag.SetDragRect(wxRect(0, 0, 100, 100));
    sash->ProcessWindowEvent(drag);
    EXPECT_FLOAT_EQ(sash->mWidthRatio, 0.5f);
}

TEST_F(KoAppTest, SetPartialsInstallsTheNewSetAndResetsTheMarker)
{
    KoDocument* document = NewDocument();
    Ko_ParSet* original = document->Partials();
    std::unique_ptr<Ko_ParSet> none;
    document->SetPartials(none, true);
    EXPECT_EQ(document->Partials(), original);

    document->SetMarkerTime(1.5f);
    auto partials = std::make_unique<Ko_ParSet>(4, true);
    partials->AppendElem(MakeRamp(10).release());
    Ko_ParSet* installed = partials.get();
    document->SetPartials(partials, false);
    EXPECT_EQ(document->Partials(), installed);
    EXPECT_EQ(partials, nullptr);
    EXPECT_FLOAT_EQ(document->GetMarkerTime(), 1.5f);

    auto again = std::make_unique<Ko_ParSet>(4, true);
    document->SetPartials(again, true);
    EXPECT_FLOAT_EQ(document->GetMarkerTime(), 0.0f);
}

// Zoom commands, buttons and the toolbar's reset reach the scroller; the
// scroll keys move the view; a new set starts at time 0 at the lowest
// frequencies.
TEST_F(KoAppTest, ZoomAndScrollCommandsMoveTheView)
{
    KoDocument* document = NewDocument();
    document->SetClientSize(800, 500);
    auto partials = std::make_unique<Ko_ParSet>(4, true);
    partials->AppendElem(MakeRamp(600, 0, 0.05f, 440).release());  // 30 s
    partials->UpdateTimeSet();
    document->SetPartials(partials, true);
    ASSERT_TRUE(KoYieldUntil([&] { return document->View()->IsShownOnScreen(); }));
    ASSERT_TRUE(KoWaitUntilSized(document, document->GetSize()));
    KoView* view = document->View();
    EXPECT_EQ(view->GetPartials(), document->Partials());

    auto scroll = [&] {
        int x = 0;
        int y = 0;
        view->GetViewScroll(&x, &y);
        return wxPoint(x, y);
    };
    const wxPoint bottomLeft(0, view->GetVirtualSize().y - view->GetClientSize().y);
    EXPECT_EQ(scroll(), bottomLeft);

    const float pps = view->Scale().mPixelsPerSecond;
    const float pph = view->Scale().mPixelsPerHz;
    const struct {
        int id;
        bool button;
        float time;
        float frequency;
    } zooms[] = {{31, false, 1.25f, 1}, {32, false, 0.8f, 1}, {33, true, 1, 1.25f},
                 {34, true, 1, 0.8f},   {35, false, 1.25f, 1.25f}, {36, false, 0.8f, 0.8f},
                 {31, true, 1.25f, 1}};
    for (const auto& z : zooms) {
        const float beforeTime = view->Scale().mPixelsPerSecond;
        const float beforeFrequency = view->Scale().mPixelsPerHz;
        if (z.button) {
            wxCommandEvent click(wxEVT_BUTTON, z.id);
            click.SetEventObject(document->FindWindow(z.id));
            document->FindWindow(z.id)->ProcessWindowEvent(click);
        } else {
            ASSERT_TRUE(Command(document, z.id));
        }
        EXPECT_NEAR(view->Scale().mPixelsPerSecond, beforeTime * z.time, beforeTime * 1e-4f) << z.id;
        EXPECT_NEAR(view->Scale().mPixelsPerHz, beforeFrequency * z.frequency, beforeFrequency * 1e-4f) << z.id;
    }
    ASSERT_TRUE(Command(document->GetToolBar(), kCmdZoomReset));
    EXPECT_FLOAT_EQ(view->Scale().mPixelsPerSecond, pps);
    EXPECT_FLOAT_EQ(view->Scale().mPixelsPerHz, pph);

    // Scroll keys: later in time, up in frequency, then home and end.
    const wxPoint start = scroll();
    ASSERT_TRUE(Command(document, kCmdScrollRight));
    EXPECT_GT(scroll().x, start.x);
    ASSERT_TRUE(Command(document, kCmdScrollPageRight));
    const int paged = scroll().x;
    ASSERT_TRUE(Command(document, kCmdScrollPageLeft));
    EXPECT_LT(scroll().x, paged);
    ASSERT_TRUE(Command(document, kCmdScrollPageUp));
    EXPECT_LT(scroll().y, start.y);
    ASSERT_TRUE(Command(document, kCmdScrollEnd));
    EXPECT_EQ(scroll(), wxPoint(view->GetVirtualSize().x - view->GetClientSize().x, bottomLeft.y));
    ASSERT_TRUE(Command(document, kCmdScrollHome));
    EXPECT_EQ(scroll(), bottomLeft);

    // A scroll-bar event goes to the scroller as it is.
    wxScrollEvent thumb(wxEVT_SCROLL_THUMBTRACK, kHorizontalScrollBarId, 100, wxHORIZONTAL);
    thumb.SetEventObject(document->TimeScrollBar());
    document->TimeScrollBar()->ProcessWindowEvent(thumb);
    EXPECT_EQ(scroll().x, 100);

    // Installing a set with reset goes back to the start.
    auto another = std::make_unique<Ko_ParSet>(4, true);
    another->AppendElem(MakeRamp(600, 0, 0.05f, 440).release());
    another->UpdateTimeSet();
    document->SetPartials(another, true);
    EXPECT_EQ(scroll(), wxPoint(0, view->GetVirtualSize().y - view->GetClientSize().y));
}

// The engine holds a plain pointer to the set it plays: a document stops
// playback of its set before it replaces it or goes away.
TEST_F(KoAppTest, ReplacingOrClosingADocumentStopsItsPlayback)
{
    // The process's audio output, taking the sound as a sound card would.
    std::string reason;
    ASSERT_TRUE(KoAudioCapture::Get(&reason)) << reason;

    auto longSet = [] {
        auto partials = std::make_unique<Ko_ParSet>(4, true);
        partials->AppendElem(MakeRamp(1000, 0, 1.0f, 440).release());  // 1000 s
        partials->UpdateTimeSet();
        return partials;
    };
    KoDocument* document = NewDocument();
    auto first = longSet();
    document->SetPartials(first, true);
    ASSERT_TRUE(gSynthControl);
    gSynthControl->mStartTime = -1;
    ASSERT_TRUE(SynthModel::ToggleSynthPlay(document->Partials())) << KoLastAudioErrorText();
    EXPECT_TRUE(gSynthControl->mPlaying);
    // The view follows the engine with its wiper.
    ASSERT_TRUE(KoGetPlaybackCursor());
    EXPECT_TRUE(KoGetPlaybackCursor()->IsPlaying(document->Partials()));
    EXPECT_TRUE(KoYieldUntil([&] { return document->View()->GetWiperX() >= 0; }));

    auto second = longSet();
    document->SetPartials(second, true);
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_EQ(gSynthControl->mPlaySet, nullptr);

    ASSERT_TRUE(SynthModel::ToggleSynthPlay(document->Partials()));
    EXPECT_TRUE(gSynthControl->mPlaying);
    document->Close();
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_EQ(gSynthControl->mPlaySet, nullptr);
}

TEST_F(KoAppTest, SelectionQueriesFollowTheSetAndItsSelection)
{
    KoDocument* document = NewDocument();
    bool all = true;
    // Empty set: nothing to work on.
    EXPECT_EQ(document->CheckSelection(), nullptr);
    EXPECT_EQ(document->CheckSelectionAll(all), nullptr);

    auto partials = std::make_unique<Ko_ParSet>(4, true);
    partials->AppendElem(MakeRamp(10).release());
    document->SetPartials(partials, true);
    Ko_ParSet* set = document->Partials();

    // Partials without a selection: only "all" operations apply.
    EXPECT_EQ(document->CheckSelection(), nullptr);
    all = true;
    EXPECT_EQ(document->CheckSelectionAll(all), set);
    EXPECT_TRUE(all);
    all = false;
    EXPECT_EQ(document->CheckSelectionAll(all), nullptr);

    // With a selection: the selected points.
    set->SelectAll();
    EXPECT_EQ(document->CheckSelection(), set);
    all = true;
    EXPECT_EQ(document->CheckSelectionAll(all), set);
    EXPECT_FALSE(all);
}

TEST_F(KoAppTest, StatusTextGoesToTheLastActiveDocument)
{
    KoDocument* first = NewDocument();
    KoDocument* second = NewDocument();
    second->DoActivate(true);
    first->DoActivate(true);
    KoApp::SetCurrentStatusText("Arrow tool");
    EXPECT_EQ(first->GetStatusBar()->GetStatusText(0), "Arrow tool");
    EXPECT_NE(second->GetStatusBar()->GetStatusText(0), "Arrow tool");
    EXPECT_EQ(first->GetStatusBar()->GetFieldsCount(), 1);
    // A click in the palette takes the focus from the document; its help
    // text still goes to the document the user works in.
    first->DoActivate(false);
    ASSERT_EQ(KoDocument::Current(), nullptr);
    KoFloatingWindows::ShowStatusText("Time tool");
    EXPECT_EQ(first->GetStatusBar()->GetStatusText(0), "Time tool");
}

}

namespace {

// Keys pressed over a document window deliver their commands, once each: the
// extra accelerators and the shortcuts of the menu items (Shift+letter ones
// too, which GTK would take as typed text).
TEST_F(KoAppTest, KeysDeliverTheirCommands)
{
    KoDocument* document = NewDocument();
    const wxRect place(100, 100, 800, 500);
    document->SetSize(place);
    document->Raise();
    ASSERT_TRUE(KoWaitUntilPlaced(document, place));

    std::vector<int> received;
    document->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        received.push_back(event.GetId());
        event.Skip();
    });
    const struct {
        int key;
        int modifiers;
        int command;
    } keys[] = {
        {'a', wxMOD_NONE, 2200},        {'b', wxMOD_NONE, 2209},       {WXK_LEFT, wxMOD_NONE, 43},
        {WXK_PAGEUP, wxMOD_NONE, 48},   {WXK_HOME, wxMOD_NONE, 50},     {WXK_DOWN, wxMOD_ALT, 49},
        {WXK_RIGHT, wxMOD_CONTROL, 31}, {']', wxMOD_CONTROL, 35},      {'T', wxMOD_SHIFT, 70},
    };
    wxUIActionSimulator user;
    KoMovePointer(user, document->Scroller()->GetScreenRect().GetPosition() + wxPoint(50, 50));
    for (const auto& k : keys) {
        received.clear();
        // Until its release is handled: a second delivery would have come by then.
        Press(k.key, k.modifiers);
        EXPECT_EQ(received, std::vector<int>{k.command}) << "key " << k.key << " modifiers " << k.modifiers;
    }
}

}
