// The tool palette, the status window and the tool keys of the document
// windows, with the real application: keys typed into a document choose the
// tool the palette shows, and the Window menu brings back what was closed.

#include "KoAppFixture.h"
#include "KoEditingFixture.h"

#include "view/KoFloatingWindows.h"
#include "view/KoCursorArt.h"
#include "floating/KoStatusWindow.h"
#include "view/KoToolCursors.h"
#include "view/KoToolModel.h"
#include "floating/KoToolWindow.h"
#include "view/KoView.h"

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

namespace {

class KoToolsTest : public KoAppTest {
protected:
    void SetUp() override
    {
        KoAppTest::SetUp();
        if (!KoFloatingWindows::sToolWindow)
            Command(App().GetTopWindow(), kCmdShowTools);
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, true);
    }

    // A document window where the mouse and the keys reach it.
    KoDocument* ShownDocument()
    {
        KoDocument* document = NewDocument();
        ShowToTheUser(document);
        return document;
    }

    static wxString StatusText(KoDocument* document) { return document->GetStatusBar()->GetStatusText(0); }
};

TEST_F(KoToolsTest, ATypedToolKeyChoosesTheToolHighlightsItAndShowsItsHelp)
{
    KoDocument* document = ShownDocument();
    KoToolWindow* palette = KoFloatingWindows::sToolWindow;
    ASSERT_TRUE(palette);
    const wxBitmap& lit = palette->GetToolPicture(KoToolModel::kTimeSelectTool, true);

    Press('i');
    ASSERT_TRUE(KoYieldUntil([] { return KoToolModel::CurrentTool == KoToolModel::kTimeSelectTool; }));
    EXPECT_TRUE(palette->GetToolButton(KoToolModel::kTimeSelectTool)->GetBitmap().IsSameAs(lit));
    EXPECT_EQ(StatusText(document).utf8_string(), KoToolModel::Find(KoToolModel::kTimeSelectTool)->help);

    // The lasso and the frequency band have no key: typing their palette
    // letters into a document chooses nothing.
    Press('l');
    EXPECT_EQ(KoToolModel::CurrentTool, KoToolModel::kTimeOffsetTool);
    for (int tool : {KoToolModel::kLassoTool, KoToolModel::kFreqSelectTool})
        EXPECT_EQ(KoToolModel::Find(tool)->key, 0) << tool;
}

TEST_F(KoToolsTest, WithThePaletteClosedAKeyStillChoosesTheToolAndTheCursor)
{
    KoDocument* document = ShownDocument();
    KoFloatingWindows::sToolWindow->Close(true);
    ASSERT_EQ(KoFloatingWindows::sToolWindow, nullptr);
    document->SetStatusText("before", 0);

    ASSERT_NE(document->View()->CursorTool(), KoToolModel::kRectSelectTool);
    Press('c');
    ASSERT_TRUE(KoYieldUntil([] { return KoToolModel::CurrentTool == KoToolModel::kRectSelectTool; }));
    EXPECT_TRUE(KoYieldUntil([&] { return document->View()->CursorTool() == KoToolModel::kRectSelectTool; }))
        << "the view shows the rectangle tool's cursor";
    EXPECT_TRUE(document->View()->GetCursor().IsOk());
    EXPECT_EQ(StatusText(document), "before");  // no palette, no help text
}

// The drawing tools show cursors of their own (the named pictures; GTK does
// not tell a cursor's hot spot back) as soon as they are chosen, and the brush its outline around the
// mouse before the mouse moves; another tool takes the outline away.
TEST_F(KoToolsTest, TheDrawingToolsShowTheirCursorsAndTheBrushItsOutlineAtOnce)
{
    KoDocument* document = ShownDocument();
    KoView* view = document->View();
    const wxPoint at(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
    wxUIActionSimulator user;
    KoMoveMouseTo(user, view, at);
    ASSERT_TRUE(view->BrushOutline().IsEmpty());

    const struct {
        char key;
        int tool;
        const char* cursor;
    } tools[] = {
        {'d', KoToolModel::kDrawTool, "pencil"},
        {'r', KoToolModel::kReshapeTool, "reshape"},
        {'g', KoToolModel::kBrushTool, "brush"},
    };
    for (const auto& [key, tool, cursor] : tools) {
        SCOPED_TRACE(key);
        Press(key);
        ASSERT_TRUE(KoYieldUntil([&, tool = tool] { return view->CursorTool() == tool; }));
        ASSERT_TRUE(view->GetCursor().IsOk());
        EXPECT_STREQ(KoToolCursorName(tool), cursor);
        EXPECT_TRUE(KoMakeNamedCursor(cursor).IsOk());
    }
    ASSERT_TRUE(KoYieldUntil([&] { return !view->BrushOutline().IsEmpty(); }));
    const wxRect outline = view->BrushOutline();
    EXPECT_EQ(wxPoint(outline.x + outline.width / 2, outline.y + outline.height / 2), at);

    Press('d');
    EXPECT_TRUE(KoYieldUntil([&] { return view->BrushOutline().IsEmpty(); }));
    KoToolModel::DoSetTool(KoToolModel::kSelectTool, true);
}

TEST_F(KoToolsTest, TheWindowMenuBringsBackClosedFloatingWindowsInsideTheScreen)
{
    KoDocument* document = NewDocument();
    KoFloatingWindows::sToolWindow->Close(true);
    if (KoFloatingWindows::sStatusWindow)
        KoFloatingWindows::sStatusWindow->Close(true);
    FlushDestroyed();

    ASSERT_TRUE(Command(document, kCmdShowTools));
    ASSERT_TRUE(Command(document, kCmdShowStatus));
    ASSERT_TRUE(KoFloatingWindows::sToolWindow);
    ASSERT_TRUE(KoFloatingWindows::sStatusWindow);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    for (wxTopLevelWindow* window : std::initializer_list<wxTopLevelWindow*>{
             KoFloatingWindows::sToolWindow, KoFloatingWindows::sStatusWindow}) {
        EXPECT_TRUE(window->IsShown());
        EXPECT_TRUE(screen.Contains(window->GetScreenRect())) << window->GetTitle();
    }
}

}
