/*
 * Starts the korvo executable as a child process and looks at its X windows from outside. The
 * constructor spawns the child with the current environment, except that HOME points at a fresh
 * folder in the test's temporary directory. The child's stdout and stderr both go to a log file
 * there, and its stdin comes from /dev/null. The pid is kept until WaitForExit reaps the child or
 * the destructor kills and reaps it. The window helpers walk the X window tree and match windows
 * whose class name is "korvo". KoWaitForWindows polls that listing through KoYieldUntil until
 * every wanted title shows up.
 */
#include "KoAppProcess.h"

#include "KoGuiTest.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The parent's environment, copied entry by entry below.
extern char** environ;

KoAppProcess::KoAppProcess(const std::vector<std::string>& arguments, const KoTempDir& dir)
{
    const std::string home = dir.File("home");
    const std::string log = dir.File("korvo.log");
    std::filesystem::create_directories(home);
    std::vector<std::string> environment;
    // Every entry except HOME is passed on unchanged; the 5 compared bytes are exactly "HOME=", so
    // a variable such as HOMEDIR is still kept.
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "HOME=", 5) != 0)
            environment.push_back(*entry);
    }
    environment.push_back("HOME=" + home);
    // envp and argv point into the strings of environment and args, so those vectors must stay
    // alive until posix_spawn returns, which they do as locals.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // argv[0] is also the path given to posix_spawn, which does no PATH search, so
    // KORVO_EXECUTABLE must be a usable path.
    std::vector<std::string> args{KORVO_EXECUTABLE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The dup2 must come after the open of fd 1, so that stderr shares the same truncated log
    // file.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // On failure mPid stays -1, so Started() is false and Signal and the destructor do nothing.
    if (posix_spawn(&mPid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
        mPid = -1;
    posix_spawn_file_actions_destroy(&files);
}

KoAppProcess::~KoAppProcess()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        // Reaping after SIGKILL leaves no zombie behind the test.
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
    // With WNOHANG, waitpid returns 0 while the child still runs and returns mPid only once it has
    // been reaped.
    const bool ended = KoYieldUntil([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, timeout);
    if (!ended)
        return -1;
    // Once reaped, the pid may be reused, so it is dropped to keep the destructor from killing
    // another process.
    mPid = -1;
    // For example, exit(3) gives 3, and a child ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// Calls `visit` with every window at or below `window` whose class is
// korvo's, and its title.
void VisitKorvoWindows(Display* display, Window window, const std::function<void(Window, const std::string&)>& visit)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        // Only res_name is compared; res_class plays no part in the match.
        const bool korvo = hint.res_name && std::strcmp(hint.res_name, "korvo") == 0;
        char* name = nullptr;
        if (korvo && XFetchName(display, window, &name) && name)
            visit(window, name);
        if (name)
            XFree(name);
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    // The window itself is visited before its children, depth first, so callers that keep the
    // first match get the highest one in the tree.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree fails for a window destroyed meanwhile; its subtree is then skipped.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        VisitKorvoWindows(display, children[i], visit);
    if (children)
        XFree(children);
}

// Windows may go while they are listed; the default handler would end the
// test process on the error that follows.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib carry on after the error.
    return 0;
}

}

std::vector<std::string> KorvoWindowTitles()
{
    std::vector<std::string> titles;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return titles;
    const auto previous = XSetErrorHandler(IgnoreXError);
    VisitKorvoWindows(display, DefaultRootWindow(display),
                      [&](Window, const std::string& title) { titles.push_back(title); });
    // The sync makes errors for requests still queued arrive while IgnoreXError is installed,
    // before the previous handler comes back.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return titles;
}

bool Shows(const std::vector<std::string>& titles, const std::string& title)
{
    // Titles must match exactly.
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

bool KoWaitForWindows(const std::vector<std::string>& wanted, std::vector<std::string>& titles,
                      std::chrono::milliseconds timeout)
{
    return KoYieldUntil(
        [&] {
            // Refreshed on each poll, so after a timeout the caller sees the last listing.
            titles = KorvoWindowTitles();
            return std::all_of(wanted.begin(), wanted.end(),
                               [&](const std::string& title) { return Shows(titles, title); });
        },
        timeout);
}

bool KoFindKorvoWindow(const std::string& title, int* x, int* y, int* width, int* height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Window root = DefaultRootWindow(display);
    Window window = 0;
    VisitKorvoWindows(display, root, [&](Window w, const std::string& name) {
        // Only the first match in visiting order is kept.
        if (!window && name == title)
            window = w;
    });
    // attributes is zeroed, so width and height come out as 0 when no window is found; x and y are
    // then left as the caller had them.
    XWindowAttributes attributes{};
    Window child = 0;
    // Translating (0, 0) of the window to the root gives the screen position of its top-left
    // corner.
    const bool found = window && XGetWindowAttributes(display, window, &attributes)
        && XTranslateCoordinates(display, window, root, 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}
