/*
 * Routes dropped files to one static opening callback and defers the opening to the event loop
 * with CallAfter.
 */
#include "view/KoFileDrop.h"

#include <wx/app.h>
#include <wx/window.h>

#include <vector>

namespace {

std::function<void(const wxString&)> sOpenRoute;

}

void KoFileDropTarget::SetOpenRoute(std::function<void(const wxString&)> open)
{
    sOpenRoute = std::move(open);
}

bool KoFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (!sOpenRoute || files.empty() || !wxTheApp)
        return false;
    std::vector<wxString> paths(files.begin(), files.end());
    // Paths are copied into the lambda because the drop's array may not outlive this call; the
    // route is checked again when it runs, in case it was cleared meanwhile.
    wxTheApp->CallAfter([paths] {
        for (const wxString& path : paths) {
            if (sOpenRoute)
                sOpenRoute(path);
        }
    });
    return true;
}

void KoAcceptFileDrops(wxWindow* window)
{
    window->SetDropTarget(new KoFileDropTarget);
}
