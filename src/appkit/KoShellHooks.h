#pragma once

#include <functional>

class KoDocument;

// What the documents ask of the application shell above them. The shell
// installs the calls at start-up; until then, and in programs without the
// shell, they do nothing. Main thread only.
struct KoShellHooks {
    // The set of open document windows changed (one was added or removed).
    static std::function<void()> documentsChanged;
    // Every document has closed on the way to quitting: the shared windows go.
    static std::function<void()> closeSharedWindows;

    // The active document's state may have changed (after every command):
    // windows that show it follow.
    static std::function<void(KoDocument* document)> activeDocumentChanged;
    // A document is going; `next` (null: none) is the one current after it.
    static std::function<void(const KoDocument* going, KoDocument* next)> documentGoing;

    static void DocumentsChanged();
    static void CloseSharedWindows();
    static void ActiveDocumentChanged(KoDocument* document);
    static void DocumentGoing(const KoDocument* going, KoDocument* next);
};
