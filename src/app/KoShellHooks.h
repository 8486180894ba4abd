#pragma once

#include <functional>

// What the documents ask of the application shell above them. The shell
// installs the calls at start-up; until then, and in programs without the
// shell, they do nothing. Main thread only.
struct KoShellHooks {
    // The set of open document windows changed (one was added or removed).
    static std::function<void()> documentsChanged;
    // Every document has closed on the way to quitting: the shared windows go.
    static std::function<void()> closeSharedWindows;

    static void DocumentsChanged();
    static void CloseSharedWindows();
};
