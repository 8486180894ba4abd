/*
 * GUI tests for the floating tool palette, the status window, the named cursors and how these
 * windows stack over a document window. The tests drive real windows with wxUIActionSimulator and
 * read pixels back to check them. There are two ways to read pixels: from a window's client DC, or
 * from the whole screen through ImageMagick's import, which is the one that shows stacking order.
 * The palette and the status window are reached through the global KoFloatingWindows pointers.
 * Each fixture therefore destroys its window at once in TearDown and resets the shared state
 * (current tool, status text route, cursor report), so no test sees what an earlier one left
 * behind.
 */
#include "KoViewTestFrame.h"
#include "view/KoCursorArt.h"
#include "view/KoCursorReadout.h"
#include "floating/KoFloatingFrames.h"
#include "floating/KoStatusWindow.h"
#include "floating/KoToolWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the screen shows in a rectangle of a top-level window's client area
// (the part another window covers shows that window). A screen DC would not
// do: on GTK 3 it reads the root window without the windows on it.
wxImage GrabScreen(wxWindow* window, const wxRect& rect)
{
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        // The DCs live in their own block so the memory DC lets go of the bitmap before
        // ConvertToImage reads it.
        wxClientDC from(window);
        wxMemoryDC to(bitmap);
        to.Blit(0, 0, rect.width, rect.height, &from, rect.x, rect.y);
    }
    return bitmap.ConvertToImage();
}

// What the screen shows in a rectangle of screen pixels, stacking order and
// all, read back by ImageMagick's import (a screen DC on GTK 3 reads the root
// window without the windows on it).
wxImage GrabScreen(const wxRect& rect)
{
    // The PNG handler is registered only if it is missing, so repeated grabs don't stack up
    // duplicate handlers.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // CreateTempFileName makes an empty file under the bare name, and import writes a second file
    // with ".png" added. That is why both are removed below.
    const wxString path = wxFileName::CreateTempFileName("korvo-screen") + ".png";
    // The geometry is WxH+X+Y. For example, a rect at (100, 50) of 32 x 30 gives "-crop
    // 32x30+100+50".
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d %s", rect.width, rect.height,
                                              rect.x, rect.y, path);
    wxImage shot;
    // If import fails, the image is never loaded and the caller gets one that is not IsOk(). The
    // temp files are removed either way.
    if (std::system(command.utf8_str()) == 0)
        shot.LoadFile(path, wxBITMAP_TYPE_PNG);
    wxRemoveFile(path);
    wxRemoveFile(path.BeforeLast('.'));
    return shot;
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // Only the RGB bytes are compared, 3 per pixel: a 30 x 28 picture is 2520 bytes. Alpha and
    // mask are ignored. The size check comes first, so std::equal never reads past the end of b.
    return a.GetSize() == b.GetSize()
        && std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// The picture a tool's button shows now, and the one it should show.
bool ShowsPicture(KoToolWindow* palette, int tool, bool highlighted)
{
    // Compares the bitmap the button now carries with the one the palette would make for that
    // state, so a stale or wrong highlight fails.
    return SamePixels(palette->GetToolButton(tool)->GetBitmapLabel().ConvertToImage(),
                      palette->GetToolPicture(tool, highlighted).ConvertToImage());
}

wxRect ScreenRectOf(wxWindow* window)
{
    return wxRect(window->GetScreenPosition(), window->GetSize());
}

// The lit tiles of highlighted buttons are blue; the normal ones grey.
bool LooksLit(KoToolWindow* palette, int tool)
{
    const wxRect button = palette->GetToolButton(tool)->GetRect();
    // Samples a 6 x 1 strip at the button's left edge, half-way down, using the button's rect as
    // the palette's client coordinates.
    const wxImage shot = GrabScreen(palette, wxRect(button.GetLeft(), button.GetTop() + button.height / 2, 6, 1));
    int lit = 0;
    for (int x = 0; x < 6; ++x)
        lit += shot.GetBlue(x, 0) > shot.GetRed(x, 0) + 40;
    return lit >= 2;
}

// Destroys a top-level window now: wx deletes it at idle time, and a test
// runs no main loop (nor hides a destroyed window while no other is shown).
void DestroyNow(wxWindow* window)
{
    window->Destroy();
    window->Hide();
    // ProcessIdle runs the idle handling that deletes windows queued by Destroy. wxYield then lets
    // the hide and the deletion reach the display before the next test.
    wxTheApp->ProcessIdle();
    wxYield();
}

bool Inside(const wxRect& window, const wxRect& area)
{
    // GetBottomRight is the last pixel inside the rect, so a window that just touches the area's
    // edge still counts as inside.
    return area.Contains(window.GetTopLeft()) && area.Contains(window.GetBottomRight());
}

void Click(wxUIActionSimulator& mouse, const wxPoint& at)
{
    // The pointer is moved and events are handled before pressing, so the press lands on the
    // window now under the pointer.
    mouse.MouseMove(at);
    wxYield();
    mouse.MouseClick();
    wxYield();
}

// A palette open for each test, the status text caught, the first tool current.
class KoToolWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The current tool is a global: it is reset so the palette opens with the select tool
        // highlighted, whatever an earlier test chose.
        KoToolModel::CurrentTool = KoToolModel::kSelectTool;
        // The route is set before the palette opens, because opening can send the current tool's
        // help text (the reopening test expects that). The text from this first opening is then
        // cleared below.
        KoFloatingWindows::SetStatusTextRoute([this](const std::string& text) { texts.push_back(text); });
        palette = KoShowToolWindow();
        ASSERT_TRUE(KoWaitUntilSettled(palette));
        // Pixel checks need the buttons actually painted, not just the window placed.
        ASSERT_TRUE(KoWaitForRepaint(palette->GetToolButton(KoToolModel::kSelectTool)->GetParent()));
        texts.clear();
    }
    void TearDown() override
    {
        // A test that closed the palette has already left this pointer null, so only a palette
        // still open is destroyed here.
        if (KoFloatingWindows::sToolWindow)
            DestroyNow(KoFloatingWindows::sToolWindow);
        KoFloatingWindows::SetStatusTextRoute(nullptr);
        KoToolModel::CurrentTool = KoToolModel::kSelectTool;
    }
    wxPoint CentreOf(int tool) const
    {
        const wxRect button = ScreenRectOf(palette->GetToolButton(tool));
        // A button at (100, 200) of 32 x 30 gives the centre (116, 215).
        return button.GetPosition() + button.GetSize() / 2;
    }
    // Clicks a tool's button and waits until the button has seen the click.
    void ClickTool(int tool)
    {
        wxBitmapButton* button = palette->GetToolButton(tool);
        int clicks = 0;
        // Skip lets the palette's own button handler still run after the click is counted.
        auto count = [&](wxCommandEvent& event) {
            ++clicks;
            event.Skip();
        };
        button->Bind(wxEVT_BUTTON, count);
        Click(mouse, CentreOf(tool));
        // Waits until exactly one click has arrived, so a double delivery or a missed click shows
        // up as a failure naming the tool.
        EXPECT_TRUE(KoYieldUntil([&] { return clicks == 1; })) << "no click on " << tool;
        button->Unbind(wxEVT_BUTTON, count);
    }

    KoToolWindow* palette = nullptr;
    std::vector<std::string> texts;
    wxUIActionSimulator mouse;
};

TEST_F(KoToolWindowTest, FifteenButtonsInTheGridAllEnabledWithTooltips)
{
    EXPECT_EQ(KoFloatingWindows::sToolWindow, palette);
    // 64 x 240 is two 32-pixel columns by eight 30-pixel rows.
    EXPECT_EQ(palette->GetClientSize(), wxSize(64, 240));
    int buttons = 0, disabled = 0;
    for (wxWindow* child : palette->GetChildren())
        buttons += dynamic_cast<wxBitmapButton*>(child) != nullptr;
    for (const KoToolInfo& tool : KoToolModel::Tools()) {
        SCOPED_TRACE(tool.id);
        wxBitmapButton* button = palette->GetToolButton(tool.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetId(), tool.id);
        // Grid cell placement: a tool in column 1, row 2 sits at (32, 60).
        EXPECT_EQ(button->GetRect(), wxRect(32 * tool.column, 30 * tool.row, 32, 30));
        EXPECT_EQ(button->IsEnabled(), tool.enabled);
        disabled += !button->IsEnabled();
        EXPECT_EQ(button->GetToolTipText(), wxString(tool.name));
        EXPECT_EQ(palette->GetToolPicture(tool.id, false).GetSize(), wxSize(30, 28));
        EXPECT_EQ(palette->GetToolPicture(tool.id, true).GetSize(), wxSize(30, 28));
        // Only the select tool, current since SetUp, should carry the highlighted picture.
        EXPECT_TRUE(ShowsPicture(palette, tool.id, tool.id == KoToolModel::kSelectTool));
    }
    EXPECT_EQ(buttons, 15);
    EXPECT_EQ(disabled, 0);
    EXPECT_TRUE(LooksLit(palette, KoToolModel::kSelectTool));
    EXPECT_FALSE(LooksLit(palette, KoToolModel::kLassoTool));
}

TEST_F(KoToolWindowTest, AClickChoosesTheToolHighlightsItAndShowsItsHelp)
{
    ClickTool(KoToolModel::kLassoTool);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kLassoTool);
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kLassoTool, true));
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kSelectTool, false));
    EXPECT_EQ(texts, std::vector<std::string>{KoToolModel::Find(KoToolModel::kLassoTool)->help});
    // The highlight reaches the screen only after a repaint, so the test polls before comparing
    // pixels.
    EXPECT_TRUE(KoYieldUntil([&] { return LooksLit(palette, KoToolModel::kLassoTool); }));
    EXPECT_FALSE(LooksLit(palette, KoToolModel::kSelectTool));

    // The highlighted button again: nothing changes, no help text either.
    ClickTool(KoToolModel::kLassoTool);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kLassoTool);
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kLassoTool, true));
    // A click on the tool that is already current sends no second help text, so the count stays at
    // one.
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(KoToolWindowTest, TheDrawingToolsCanBeChosenAndNothingElse)
{
    ClickTool(KoToolModel::kDrawTool);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kDrawTool);
    EXPECT_EQ(texts, std::vector<std::string>{KoToolModel::Find(KoToolModel::kDrawTool)->help});
    // Passing false sets the tool without going through the palette, so no help text is sent.
    KoToolModel::DoSetTool(KoToolModel::kBrushTool, false);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kBrushTool);
    // An identifier that is no tool changes nothing.
    KoToolModel::DoSetTool(KoToolModel::kLastTool + 1, true);
    KoToolModel::DoSetTool(KoToolModel::kFirstTool - 1, false);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kBrushTool);
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(KoToolWindowTest, ThePaletteAnswersAIAndCOnly)
{
    // Under Xvfb the keyboard follows the mouse.
    mouse.MouseMove(CentreOf(KoToolModel::kMoveTool));
    // Focus on a palette button makes the palette the active window, so the typed characters go to
    // it.
    palette->GetToolButton(KoToolModel::kMoveTool)->SetFocus();
    ASSERT_TRUE(KoYieldUntil([&] { return palette->IsActive(); }));
    const std::pair<int, int> keys[] = {
        {'i', KoToolModel::kTimeSelectTool}, {'c', KoToolModel::kRectSelectTool}, {'a', KoToolModel::kSelectTool}};
    for (const auto& [key, tool] : keys) {
        mouse.Char(key);
        EXPECT_TRUE(KoYieldUntil([&] { return KoToolModel::CurrentTool == tool; })) << char(key);
        EXPECT_TRUE(ShowsPicture(palette, tool, true));
    }
    // One help text for each of the three tool changes.
    EXPECT_EQ(texts.size(), 3u);
    mouse.Char('h');  // a document window's key, not the palette's
    mouse.Char('i');
    EXPECT_TRUE(KoYieldUntil([&] { return KoToolModel::CurrentTool == KoToolModel::kTimeSelectTool; }));
    // After 'a' the current tool is select, so 'i' is a real change and adds the fourth text. 'h'
    // adds none.
    EXPECT_EQ(texts.size(), 4u);
}

TEST_F(KoToolWindowTest, DoSetToolGoesThroughTheOpenPaletteOnlyWhenAsked)
{
    // With true the call goes through the open palette: the highlight moves and the help text is
    // sent.
    KoToolModel::DoSetTool(KoToolModel::kTimeStretchTool, true);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kTimeStretchTool);
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kTimeStretchTool, true));
    EXPECT_EQ(texts, std::vector<std::string>{KoToolModel::Find(KoToolModel::kTimeStretchTool)->help});

    KoToolModel::DoSetTool(KoToolModel::kFreqShiftTool, false);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kFreqShiftTool);
    // With false only the current tool changes. The palette keeps its old highlight, so the new
    // tool's picture is the plain one.
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kFreqShiftTool, false));
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(KoToolWindowTest, WithThePaletteClosedAToolOnlyChangesTheCurrentTool)
{
    palette->Close();
    EXPECT_EQ(KoFloatingWindows::sToolWindow, nullptr);  // at once, before the window is deleted
    // Waits until wx has deleted the closed window, so DoSetTool below really runs with no palette
    // at all.
    KoYieldUntil([&] { return !wxPendingDelete.Member(palette); });
    KoToolModel::DoSetTool(KoToolModel::kMoveTool, true);
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kMoveTool);
    EXPECT_TRUE(texts.empty());

    // Opened again, it shows the tool chosen meanwhile.
    palette = KoShowToolWindow();
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kMoveTool, true));
    EXPECT_TRUE(ShowsPicture(palette, KoToolModel::kSelectTool, false));
    // Opening sends the current tool's help once, which is also why SetUp clears the texts.
    EXPECT_EQ(texts, std::vector<std::string>{KoToolModel::Find(KoToolModel::kMoveTool)->help});
    EXPECT_EQ(KoShowToolWindow(), palette);  // open: not made twice
}

TEST_F(KoToolWindowTest, LiesInsideTheScreenAndMovesAndClosesByItsCaption)
{
    const wxRect area = KoUsableScreenArea(palette);
    // The palette opens at the top-left of the usable area, 18 pixels down.
    EXPECT_EQ(palette->GetPosition(), wxPoint(area.x, area.y + 18));
    EXPECT_TRUE(Inside(palette->GetRect(), area)) << palette->GetRect().x << ", " << palette->GetRect().y;

    // The caption is the strip above the buttons, its close box at the right.
    const wxPoint corner = palette->GetScreenPosition();
    // The client area must start at least 12 pixels below the window's top, so the press at y = 8
    // lands on the caption and not on a button.
    ASSERT_GE(palette->ClientToScreen(wxPoint(0, 0)).y - corner.y, 12);
    const wxPoint caption = corner + wxPoint(20, 8);
    const wxPoint before = palette->GetPosition();
    mouse.MouseMove(caption);
    wxYield();
    mouse.MouseDown();
    wxYield();
    for (int step = 1; step <= 10; ++step) {
        // Ten steps of (12, 8) drag the caption by (120, 80) in total, which is the offset
        // expected below.
        KoMovePointer(mouse, caption + wxPoint(12 * step, 8 * step));
    }
    mouse.MouseUp();
    EXPECT_TRUE(KoYieldUntil([&] { return palette->GetPosition() == before + wxPoint(120, 80); }))
        << palette->GetPosition().x << ", " << palette->GetPosition().y;

    // The close box is taken as 11 pixels in from the right edge and 9 down.
    Click(mouse, palette->GetScreenPosition() + wxPoint(palette->GetSize().x - 11, 9));
    EXPECT_TRUE(KoYieldUntil([&] { return KoFloatingWindows::sToolWindow == nullptr; }));
}

TEST(KoNamedCursors, EveryNameHasACursorWithItsHotSpotOnTheSymbol)
{
    const std::pair<const char*, wxPoint> cursors[] = {
        {"lasso", {1, 22}},  {"shift", {12, 12}},   {"transpose", {7, 12}}, {"slide", {12, 12}}, {"stretch", {12, 12}},
        {"scrub", {12, 12}}, {"hibeam", {12, 12}}, {"hand", {12, 13}},     {"grab", {12, 13}},
        {"pencil", {3, 20}}, {"reshape", {12, 9}}, {"brush", {2, 20}},
    };
    for (const auto& [name, hotSpot] : cursors) {
        SCOPED_TRACE(name);
        // Each name gives a valid cursor, and its image is 24 x 24 with a mask.
        EXPECT_TRUE(KoMakeNamedCursor(name).IsOk());
        const wxImage image = KoNamedCursorImage(name);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetSize(), wxSize(24, 24));
        ASSERT_TRUE(image.HasMask());
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), hotSpot.x);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), hotSpot.y);
        // The hot spot must fall on an opaque pixel of the symbol, and at least one top corner
        // must be transparent.
        EXPECT_FALSE(image.IsTransparent(hotSpot.x, hotSpot.y));
        EXPECT_TRUE(image.IsTransparent(0, 0) || image.IsTransparent(23, 0));
    }
    // An unknown name gives a cursor that is not IsOk().
    EXPECT_FALSE(KoMakeNamedCursor("crosshair").IsOk());
}

class KoStatusWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        status = KoShowStatusWindow();
        ASSERT_TRUE(KoYieldUntil([&] { return status->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        if (KoFloatingWindows::sStatusWindow)
            DestroyNow(KoFloatingWindows::sStatusWindow);
        // Resets the view's cursor report to an empty one, so views in later tests don't report
        // into a destroyed status window.
        KoView::SetCursorReport({});
    }
    std::vector<wxString> Texts() const
    {
        return {status->GetTimeText()->GetLabel(), status->GetFreqText()->GetLabel(), status->GetKeyText()->GetLabel(),
                status->GetNoteText()->GetLabel()};
    }
    KoStatusWindow* status = nullptr;
};

TEST_F(KoStatusWindowTest, ShowsTheFourTextsInTheirGridWithoutResizing)
{
    // Before any report the labels hold only spaces: 20, 23, 12 and 10 of them.
    EXPECT_EQ(Texts(), (std::vector<wxString>{wxString(' ', 20), wxString(' ', 23), wxString(' ', 12),
                                              wxString(' ', 10)}));
    const wxSize size = status->GetSize();
    status->SetCursorLoc(1.5f, 440);
    // 440 Hz is shown as key 69 and note A4.
    EXPECT_EQ(Texts(), (std::vector<wxString>{"1.500 sec.", "440.000 Hz", "69.000", "A4"}));
    status->SetCursorLoc(12345.678f, 19999.5f);
    EXPECT_EQ(Texts(), (std::vector<wxString>{"12345.678 sec.", "19999.500 Hz", "135.076", "Eb10"}));
    for (const wxStaticText* text : {status->GetTimeText(), status->GetFreqText(), status->GetKeyText(),
                                     status->GetNoteText()})
        EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x) << text->GetLabel();
    status->SetCursorLoc(-1, 0.5f);
    // A negative time is shown as 0.000. At 0.5 Hz the key and the note are shown as "-".
    EXPECT_EQ(Texts(), (std::vector<wxString>{"0.000 sec.", "0.500 Hz", "-", "-"}));
    // The window must not resize to fit its texts.
    EXPECT_EQ(status->GetSize(), size);

    // Two rows: time and frequency above, key number and note below.
    EXPECT_EQ(status->GetTimeText()->GetPosition().y, status->GetFreqText()->GetPosition().y);
    EXPECT_EQ(status->GetKeyText()->GetPosition().y, status->GetNoteText()->GetPosition().y);
    EXPECT_GT(status->GetKeyText()->GetPosition().y, status->GetTimeText()->GetPosition().y);
    EXPECT_EQ(status->GetTimeText()->GetPosition().x, status->GetKeyText()->GetPosition().x);
    EXPECT_LT(status->GetTimeText()->GetPosition().x, status->GetFreqText()->GetPosition().x);
}

TEST_F(KoStatusWindowTest, LiesInsideTheScreenAtItsLeftEdgeNearTheBottom)
{
    const wxRect area = KoUsableScreenArea(status);
    const wxRect rect = status->GetRect();
    EXPECT_TRUE(Inside(rect, area)) << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height;
    EXPECT_EQ(rect.x, area.x);
    // "Near the bottom" means the window's bottom edge is within 50 pixels of the area's.
    EXPECT_GE(rect.GetBottom(), area.GetBottom() - 50);
    EXPECT_EQ(KoShowStatusWindow(), status);  // open: not made twice
}

TEST_F(KoStatusWindowTest, TheViewReportsToTheStatusWindowOpenAtTheTime)
{
    // Hooks the views' cursor reports to whichever status window is open when each report is made.
    KoConnectStatusWindow();
    auto* frame = new KoViewTestFrame(wxSize(716, 516));
    ASSERT_TRUE(frame->Settle());
    wxUIActionSimulator mouse;
    const wxPoint at(200, 150);
    mouse.MouseMove(frame->view->ClientToScreen(at));
    ASSERT_TRUE(KoYieldUntil([&] { return status->GetNoteText()->GetLabel().Trim() != ""; }));
    int scrollX = 0, scrollY = 0;
    frame->view->GetViewScroll(&scrollX, &scrollY);
    // The client point is turned into virtual coordinates by adding the view's scroll offsets,
    // then converted by the view's own scale. This is the same path the view's report has to take.
    const KoCursorTexts expected = KoFormatCursorLoc(frame->view->Scale().TimeOfVirtualX(at.x + scrollX),
                                                     frame->view->Scale().FreqOfVirtualY(at.y + scrollY));
    EXPECT_EQ(status->GetTimeText()->GetLabel(), expected.time);
    EXPECT_EQ(status->GetFreqText()->GetLabel(), expected.freq);

    // Closed, the window gets nothing more; opened again, it does.
    status->Close();
    EXPECT_EQ(KoFloatingWindows::sStatusWindow, nullptr);
    // This move happens while the window is closed, so there is no window to report to.
    KoMovePointer(mouse, frame->view->ClientToScreen(at + wxPoint(40, 0)));
    status = KoShowStatusWindow();
    // A fresh move after reopening must reach the new window.
    mouse.MouseMove(frame->view->ClientToScreen(at + wxPoint(80, 0)));
    EXPECT_TRUE(KoYieldUntil([&] { return status->GetNoteText()->GetLabel().Trim() != ""; }));
    DestroyNow(frame);
}

TEST(KoFloatingWindows, StayAboveTheActivatedDocumentWindow)
{
    KoToolWindow* palette = KoShowToolWindow();
    ASSERT_TRUE(KoWaitUntilSettled(palette));
    ASSERT_TRUE(KoWaitForRepaint(palette->GetToolButton(KoToolModel::kLassoTool)->GetParent()));
    const wxRect button = ScreenRectOf(palette->GetToolButton(KoToolModel::kLassoTool));
    // Taken from the screen with stacking order, so any window covering the button changes the
    // pixels.
    const wxImage picture = GrabScreen(button);
    ASSERT_TRUE(picture.IsOk());

    // A document window opened over the palette hides it...
    auto* document = new wxFrame(nullptr, wxID_ANY, "document", wxPoint(0, 0), wxSize(500, 500));
    document->SetBackgroundColour(*wxGREEN);
    document->Show();
    // The green frame at (0, 0) must actually cover the lasso button before the test goes on.
    ASSERT_TRUE(KoYieldUntil([&] { return !SamePixels(GrabScreen(button), picture); }));
    // ...until it is activated.
    KoKeepFloatingAbove(document);
    EXPECT_TRUE(KoYieldUntil([&] { return SamePixels(GrabScreen(button), picture); }));
    // The palette comes back on top without taking activation from the document window.
    EXPECT_FALSE(palette->IsActive());

    DestroyNow(document);
    DestroyNow(palette);
    EXPECT_EQ(KoFloatingWindows::sToolWindow, nullptr);
}

TEST(KoFloatingWindows, CloseAllClearsEveryPointer)
{
    KoShowToolWindow();
    KoShowStatusWindow();
    // The transport window is put straight into its pointer, so closing is checked for a pointer
    // that was set from outside.
    KoFloatingWindows::sTransportWindow = new wxFrame(nullptr, wxID_ANY, "transport");
    KoCloseFloatingWindows();
    EXPECT_EQ(KoFloatingWindows::sToolWindow, nullptr);
    EXPECT_EQ(KoFloatingWindows::sStatusWindow, nullptr);
    EXPECT_EQ(KoFloatingWindows::sTransportWindow, nullptr);
    // The info window is never opened here, so its pointer must stay null.
    EXPECT_EQ(KoFloatingWindows::sInfoWindow, nullptr);
    // Runs the deletions queued by closing, so no windows outlive the test.
    wxTheApp->ProcessIdle();
}

// Not a test: the palette and the status window beside a document's view, for
// looking at. KORVO_VIEW_SCREENSHOTS names the folder (default: the current one).
TEST(KoFloatingScreenshot, DISABLED_Save)
{
    auto* frame = new KoViewTestFrame(wxSize(716, 516));
    ASSERT_TRUE(frame->Settle());
    frame->Move(120, 60);
    KoToolWindow* palette = KoShowToolWindow();
    KoToolModel::DoSetTool(KoToolModel::kTimeStretchTool, true);
    KoStatusWindow* status = KoShowStatusWindow();
    status->SetCursorLoc(1.5f, 466.16f);
    KoKeepFloatingAbove(frame);
    // Nothing tells when the window stacking has reached the screen.
    KoSettleForScreenshot(std::chrono::milliseconds(300));
    const char* folder = std::getenv("KORVO_VIEW_SCREENSHOTS");
    const std::string path = std::string(folder ? folder : ".") + "/korvo-floating.png";
    // One grab covers the union of the three windows' rects.
    const wxImage shot = GrabScreen(palette->GetRect().Union(status->GetRect()).Union(frame->GetRect()));
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    KoCloseFloatingWindows();
    DestroyNow(frame);
}

}
