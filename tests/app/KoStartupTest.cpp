// Start-up: the command line stands in for the operating system's document
// events, SIGTERM for its quit event. Checked in this process through the
// application object and, end to end, by running the korvo executable on the
// same display and looking at the windows it shows.

#include "KoAppFixture.h"
#include "KoAppProcess.h"

#include "base/KoLog.h"

#include <wx/config.h>

#include <algorithm>
#include <csignal>

namespace {

TEST_F(KoAppTest, StartingWithoutFilesMakesExactlyOneEmptyDocument)
{
    wxConfigBase::Get()->Write("default-threshold", 12.5);
    KoLogCapture log;
    App().mStartingUp = true;
    App().OpenStartupArguments({});
    App().MacNewFile();  // a second request while starting up is the same one
    EXPECT_TRUE(Documents().empty());
    App().FinishStartup();

    ASSERT_EQ(Documents().size(), 1u);
    KoDocument* document = Documents()[0];
    EXPECT_TRUE(document->IsShown());
    EXPECT_EQ(document->Partials()->PartialCount(), 0);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(App().mStartingUp);
    EXPECT_FALSE(App().mNewDocumentPending);

    EXPECT_TRUE(log.Contains("app name is KORVO"));
    EXPECT_TRUE(log.Contains("read default-threshold 12.500000"));
    double threshold = 0;
    EXPECT_TRUE(wxConfigBase::Get()->Read("default-threshold", &threshold));
    EXPECT_DOUBLE_EQ(threshold, -90.0);

    // Once running, a new-document request is served at once.
    App().MacNewFile();
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(KoAppTest, TheExecutableStartsWithOneDocumentAndQuitsOnSigterm)
{
    KoAppProcess korvo({}, mTemp);
    ASSERT_TRUE(korvo.Started());
    std::vector<std::string> titles;
    ASSERT_TRUE(KoWaitForWindows({"Untitled", "Console"}, titles))
        << "windows: " << testing::PrintToString(titles);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Untitled"), 1);
    for (const std::string& title : titles)
        EXPECT_NE(title, "Untitled 2");

    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(20)), 0);
    const std::vector<char> config = KoReadFileBytes(mTemp.File("home/.KORVO"));
    EXPECT_NE(std::string(config.begin(), config.end()).find("default-threshold=-90"), std::string::npos);
}

}

namespace {

TEST_F(KoAppTest, TheExecutableShowsTheAnalysisDialogForASoundFileAndStillQuitsOnSigterm)
{
    KoAppProcess korvo({std::string(KORVO_EXAMPLES_DIR) + "/chord.wav"}, mTemp);
    ASSERT_TRUE(korvo.Started());
    std::vector<std::string> titles;
    EXPECT_TRUE(KoWaitForWindows({"Sinusoidal Partials Analysis"}, titles))
        << "windows: " << testing::PrintToString(titles);
    // A sound file opens no document of its own.
    EXPECT_FALSE(Shows(titles, "Untitled"));
    // SIGTERM cancels the dialog and quits.
    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(20)), 0);
}

}
