/*
 * Calls each installed shell function, skipping one that is still empty, so callers need not
 * check.
 */
#include "app/KoShellHooks.h"

std::function<void()> KoShellHooks::documentsChanged;
std::function<void()> KoShellHooks::closeSharedWindows;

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
