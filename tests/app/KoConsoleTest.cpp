// The console and the logging switch: the core's log lines appear, as
// formatted and without time stamps, exactly while a console exists.

#include "KoAppFixture.h"

#include "app/KoConsole.h"
#include "appkit/KoUtils.h"
#include "base/KoLog.h"

#include <wx/log.h>
#include <wx/textctrl.h>

namespace {

// Works on the one console the fixture opens: it shows the formatted line while open, turns wxLog
// off once closed, and after Show Console it comes back empty and logging again.
TEST_F(KoAppTest, LogLinesAppearInTheConsoleOnlyWhileItExists)
{
    ASSERT_TRUE(KoApp::sConsole);
    // Cleared first so the comparison sees only this call's output, which keeps the format's
    // spacing and gains a trailing newline.
    KoApp::sConsole->Text()->Clear();
    KoLog("Total partials: %d    Total points %d", 3, 42);
    EXPECT_EQ(KoApp::sConsole->Text()->GetValue(), "Total partials: 3    Total points 42\n");

    KoApp::sConsole->Close();
    EXPECT_EQ(KoApp::sConsole, nullptr);
    EXPECT_FALSE(wxLog::IsEnabled());
    KoLog("nobody sees this");  // discarded, no box, no crash
    FlushDestroyed();

    KoDocument* document = NewDocument();
    ASSERT_TRUE(Command(document, kCmdShowConsole));
    ASSERT_TRUE(KoApp::sConsole);
    EXPECT_TRUE(wxLog::IsEnabled());
    EXPECT_EQ(KoApp::sConsole->Text()->GetValue(), wxString());  // earlier output is not kept
    KoLog("back again");
    EXPECT_EQ(KoApp::sConsole->Text()->GetValue(), "back again\n");
    // Neither the log call made while closed nor the reopening raised an error box.
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
}

TEST_F(KoAppTest, ConsoleOpensAtTheBottomRightOfTheScreen)
{
    // Starts with no console so OnShowConsole has to build and place a new one.
    KoApp::sConsole->Close();
    FlushDestroyed();
    wxCommandEvent unused;
    App().OnShowConsole(unused);
    ASSERT_TRUE(KoApp::sConsole);
    int right = 0;
    int bottom = 0;
    GetWindowPositionBounds(nullptr, nullptr, &right, &bottom);
    // 520 and 648 are the 512 by 640 frame plus 8 pixels of margin from the right and bottom
    // bounds.
    EXPECT_EQ(KoApp::sConsole->GetPosition(), wxPoint(right - 520, bottom - 648));
    EXPECT_EQ(KoApp::sConsole->GetTitle(), "Console");
    EXPECT_EQ(KoApp::sConsole->GetSize(), wxSize(512, 640));

    // Asking again raises the same console.
    KoConsole* console = KoApp::sConsole;
    App().OnShowConsole(unused);
    EXPECT_EQ(KoApp::sConsole, console);
}

TEST_F(KoAppTest, LoggingOffTwiceAndOnOnceLeavesItOn)
{
    ASSERT_TRUE(wxLog::IsEnabled());
    // Two offs followed by one on leave logging enabled, so the calls do not need to be paired.
    KoApp::LoggingOff();
    KoApp::LoggingOff();
    EXPECT_FALSE(wxLog::IsEnabled());
    KoApp::LoggingOn();
    EXPECT_TRUE(wxLog::IsEnabled());
    KoApp::LoggingOn();
    EXPECT_TRUE(wxLog::IsEnabled());
}

}
