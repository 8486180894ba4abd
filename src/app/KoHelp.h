#pragma once

#include <wx/string.h>

#include <functional>

// Help > KORVO Help: the user guide, opened in the default web browser.
// Main thread only.
class KoHelp {
public:
    // The guide's first page: the installed copy under the program's prefix
    // (bin/../share/doc/korvo), else the source folder's copy when KORVO runs
    // from its build folder; empty when there is neither.
    static wxString GuidePath();
    // Opens the guide, or says that it is missing.
    static void ShowGuide();

    // How a page reaches the browser (wxLaunchDefaultBrowser); tests put a
    // recorder here. Whether the browser was started.
    static std::function<bool(const wxString& url)> sOpenUrl;
};
