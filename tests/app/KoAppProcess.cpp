#include "KoAppProcess.h"

#include "KoGuiTest.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

KoAppProcess::KoAppProcess(const std::vector<std::string>& arguments, const KoTempDir& dir)
{
    const std::string home = dir.File("home");
    const std::string log = dir.File("korvo.log");
    std::filesystem::create_directories(home);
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

KoAppProcess::~KoAppProcess()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

void KoAppProcess::Signal(int signal) const
{
    if (mPid > 0)
        kill(mPid, signal);
}

int KoAppProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    int status = 0;
    const bool ended = KoYieldUntil([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, timeout);
    if (!ended)
        return -1;
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> KorvoWindowTitles(const KoTempDir& dir)
{
    const std::string listing = dir.File("windows.txt");
    KoRunCommand("xwininfo -root -tree", listing, 10);
    std::ifstream in(listing);
    std::vector<std::string> titles;
    for (std::string line; std::getline(in, line);) {
        // 0x1a00003 "Untitled": ("korvo" "Korvo")  1530x1078+70+22  +70+22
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

bool KoWaitForWindows(const KoTempDir& dir, const std::vector<std::string>& wanted,
                      std::vector<std::string>& titles)
{
    return KoYieldUntil(
        [&] {
            titles = KorvoWindowTitles(dir);
            return std::all_of(wanted.begin(), wanted.end(),
                               [&](const std::string& title) { return Shows(titles, title); });
        },
        std::chrono::seconds(30));
}
