#pragma once

#include "KoTestFiles.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// The korvo executable running on this test's display, with a HOME and its
// output file in `dir`; killed when the object goes.
class KoAppProcess {
public:
    KoAppProcess(const std::vector<std::string>& arguments, const KoTempDir& dir);
    ~KoAppProcess();
    KoAppProcess(const KoAppProcess&) = delete;
    KoAppProcess& operator=(const KoAppProcess&) = delete;

    bool Started() const { return mPid > 0; }
    void Signal(int signal) const;
    // The exit status once the process has ended within the time (128 +
    // signal when a signal ended it), else -1.
    int WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t mPid = -1;
};

// The titles of the windows of korvo executables (not those of this test
// process, whose class differs), as the X server lists them.
std::vector<std::string> KorvoWindowTitles();

bool Shows(const std::vector<std::string>& titles, const std::string& title);

// Polls until korvo shows windows with every wanted title (at most 30 s);
// `titles` holds the titles listed last.
bool KoWaitForWindows(const std::vector<std::string>& wanted, std::vector<std::string>& titles,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The screen rectangle of a korvo window with this title (the first found);
// false when there is none.
bool KoFindKorvoWindow(const std::string& title, int* x, int* y, int* width, int* height);
