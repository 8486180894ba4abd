// Start-up: the command line stands in for the operating system's document
// events, SIGTERM for its quit event. Checked in this process through the
// application object and, end to end, by running the korvo executable on the
// same display and looking at the windows it shows.

#include "KoAppFixture.h"

#include "base/KoLog.h"

#include <wx/config.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The korvo executable running with its own HOME and its output in a file.
class KoAppProcess {
public:
    KoAppProcess(const std::vector<std::string>& arguments, const std::string& home, const std::string& log)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "HOME=", 5) != 0)
                environment.push_back(*entry);
        }
        environment.push_back("HOME=" + home);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::vector<std::string> args{KORVO_EXECUTABLE};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&mPid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    ~KoAppProcess()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    bool Started() const { return mPid > 0; }
    void Signal(int signal) const { kill(mPid, signal); }

    // The exit status once the process has ended within the time, else -1.
    int WaitForExit(std::chrono::milliseconds timeout)
    {
        int status = 0;
        const bool ended = KoYieldUntil([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, timeout);
        if (!ended)
            return -1;
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t mPid = -1;
};

// The titles of the top-level windows that the korvo executable shows (not
// those of this test process), as the X server lists them.
std::vector<std::string> KorvoWindowTitles(const KoTempDir& dir)
{
    const std::string listing = dir.File("windows.txt");
    KoRunCommand("xwininfo -root -tree", listing, 10);
    std::ifstream in(listing);
    std::vector<std::string> titles;
    for (std::string line; std::getline(in, line);) {
        const auto open = line.find('"');
        const auto close = open == std::string::npos ? open : line.find("\": (\"korvo\" ", open + 1);
        if (close != std::string::npos)
            titles.push_back(line.substr(open + 1, close - open - 1));
    }
    return titles;
}

bool Shows(const std::vector<std::string>& titles, const std::string& title)
{
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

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
    const std::string home = mTemp.File("home");
    std::filesystem::create_directory(home);
    KoAppProcess korvo({}, home, mTemp.File("korvo.log"));
    ASSERT_TRUE(korvo.Started());

    std::vector<std::string> titles;
    ASSERT_TRUE(KoYieldUntil(
        [&] {
            titles = KorvoWindowTitles(mTemp);
            return Shows(titles, "Untitled") && Shows(titles, "Console");
        },
        std::chrono::seconds(30)))
        << "windows: " << testing::PrintToString(titles);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Untitled"), 1);
    for (const std::string& title : titles)
        EXPECT_NE(title, "Untitled 2");

    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(20)), 0);
    const std::vector<char> config = KoReadFileBytes(home + "/.KORVO");
    EXPECT_NE(std::string(config.begin(), config.end()).find("default-threshold=-90"), std::string::npos);
}

}

namespace {

TEST_F(KoAppTest, TheExecutableShowsTheAnalysisDialogForASoundFileAndStillQuitsOnSigterm)
{
    const std::string home = mTemp.File("home");
    std::filesystem::create_directory(home);
    KoAppProcess korvo({std::string(KORVO_EXAMPLES_DIR) + "/chord.wav"}, home, mTemp.File("korvo.log"));
    ASSERT_TRUE(korvo.Started());
    std::vector<std::string> titles;
    EXPECT_TRUE(KoYieldUntil(
        [&] {
            titles = KorvoWindowTitles(mTemp);
            return Shows(titles, "Sinusoidal Partials Analysis");
        },
        std::chrono::seconds(30)))
        << "windows: " << testing::PrintToString(titles);
    // A sound file opens no document of its own.
    EXPECT_FALSE(Shows(titles, "Untitled"));
    // SIGTERM cancels the dialog and quits.
    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(20)), 0);
}

}
