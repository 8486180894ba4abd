/*
 * Defines the shell's hook functions, which start empty, and wrappers that call each hook only
 * when it is set, so documents can report events before the shell installs the hooks.
 */
#include "appkit/KoShellHooks.h"

std::function<void()> KoShellHooks::documentsChanged;
std::function<void()> KoShellHooks::closeSharedWindows;
std::function<void(KoDocument*)> KoShellHooks::activeDocumentChanged;
std::function<void(const KoDocument*, KoDocument*)> KoShellHooks::documentGoing;

void KoShellHooks::DocumentsChanged()
{
    if (documentsChanged)
        documentsChanged();
}

void KoShellHooks::CloseSharedWindows()
{
    if (closeSharedWindows)
        closeSharedWindows();
}

void KoShellHooks::ActiveDocumentChanged(KoDocument* document)
{
    if (activeDocumentChanged)
        activeDocumentChanged(document);
}

void KoShellHooks::DocumentGoing(const KoDocument* going, KoDocument* next)
{
    // Both pointers are passed on unchanged; next may be null.
    if (documentGoing)
        documentGoing(going, next);
}
