/*
 * Finds the user guide's first page, preferring the installed copy and then the source copy, and
 * hands its file URL to sOpenUrl. By default sOpenUrl starts the system's default browser.
 * ShowGuide shows an error dialog when no guide is found or when the browser does not start.
 */
#include "app/KoHelp.h"

#include "base/KoErrorBox.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

std::function<bool(const wxString&)> KoHelp::sOpenUrl = [](const wxString& url) {
    return wxLaunchDefaultBrowser(url);
};

wxString KoHelp::GuidePath()
{
    // The program is PREFIX/bin/korvo wherever the package or the install
    // put it.
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName installed(program.GetPath() + "/../" KORVO_GUIDE_INSTALL_DIR "/index.html");
    // Resolves the '..' into a plain absolute path, e.g. PREFIX/bin/../X becomes PREFIX/X, before
    // the existence check.
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (installed.FileExists())
        return installed.GetFullPath();
    if (wxFileName::FileExists(KORVO_SOURCE_GUIDE))
        return KORVO_SOURCE_GUIDE;
    return wxString();
}

void KoHelp::ShowGuide()
{
    const wxString path = GuidePath();
    if (path.empty()) {
        ShowErrorDialog("The KORVO user guide could not be found.",
                        "It is installed with KORVO under share/doc/korvo; reinstalling KORVO brings it back.");
        return;
    }
    if (!sOpenUrl(wxFileName::FileNameToURL(wxFileName(path))))
        ShowErrorDialog("No web browser could be started to show the user guide.",
                        "The guide is the file " + path.utf8_string() + ".");
}
