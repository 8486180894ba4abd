/*
 * Queues actions that must not run during a progress-dialog operation and runs them at idle, once
 * the operation has ended and the main loop is back at its top level.
 */
#include "appkit/KoOperationGate.h"

#include "appkit/KoProgressDialog.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& Deferred()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

bool AtTopLevel()
{
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    // No active loop counts as top level; a modal dialog's own loop, or a Yield inside the main
    // loop, does not.
    return !active || (wxTheApp && active == wxTheApp->GetMainLoop() && !active->IsYielding());
}

}

bool KoOperationRunning()
{
    return gOpenProgressDialog != nullptr;
}

void KoRunWhenNoOperation(std::function<void()> action)
{
    if (!KoOperationRunning()) {
        action();
        return;
    }
    gOpenProgressDialog->mCancelled = true;
    gOpenProgressDialog->Hide();
    Deferred().push_back(std::move(action));
    wxWakeUpIdle();
}

void KoRunDeferredActions()
{
    if (Deferred().empty() || KoOperationRunning() || !AtTopLevel())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(Deferred());
    for (auto& action : actions)
        action();
}
