#pragma once

#include <wx/app.h>

#include <functional>
#include <memory>
#include <vector>

class KoConsole;
class wxFrame;

// The application object: start-up, the event guard that turns exceptions
// escaping any handler into one error box, the shared floating windows, the
// window that carries the File menu while no document is open, opening and
// analysing files, and the end of the run.
//
// On Linux the operating system's document events are stood in for by the
// command line (each file named is opened as an open-document event would;
// none creates one empty document, as the new-document event would) and by
// SIGTERM (quits as a desktop session's end requires: without asking, unsaved
// changes kept in recovery copies). Main thread only.
class KoApp : public wxApp {
public:
    KoApp();

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // The event guard: every handler runs inside it.
    void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    // Exceptions from idle handlers can escape the event guard: caught here.
    bool ProcessIdle() override;

    // Start-up steps 4 to 7: the console, the image handlers, the floating
    // windows and the no-document window. Also used to bring them back after
    // CloseExtras.
    void CreateSharedWindows();
    // Destroys the floating windows, the console and the no-document window.
    static void CloseExtras();
    // Shows the no-document window exactly while no document window exists.
    static void UpdateNoDocumentFrame();

    // The operating system's events and their Linux stand-ins. Start-up
    // hands the command line's files to OpenStartupArguments, then ends with
    // FinishStartup: the pending new document, the configuration lines, and
    // the end of mStartingUp.
    void OpenStartupArguments(const std::vector<wxString>& files);
    void FinishStartup();
    void MacOpenFile(const wxString& path);
    void MacNewFile();
    int MacHandleAEQuit();

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnAnalyze(wxCommandEvent& event);
    // File > Open Recent: opens the chosen document; one that has gone is
    // taken off the list with a message. Clear Menu empties the list.
    void OnOpenRecent(wxCommandEvent& event);
    void OnClearRecent(wxCommandEvent& event);
    // Help > KORVO Help and Help > Keyboard Shortcuts.
    void OnHelp(wxCommandEvent& event);
    void OnKeyboardShortcuts(wxCommandEvent& event);
    // A sound file goes to the analysis dialog; anything else is imported
    // into a new document, which then heads File > Open Recent. Files
    // dropped on any window come here too.
    void DoOpen(const wxString& path);
    // Runs the analysis dialog (prefilled with path when not null) and
    // analyses into a new document; whether a document was made.
    static bool DoAnalyzeDialog(const wxString* path);
    void OnKeyDown(wxKeyEvent& event);
    // Shows the text in the status line of the most recently active document.
    static void SetCurrentStatusText(const wxString& text);

    void OnShowToolWindow(wxCommandEvent& event);
    void OnShowTransportWindow(wxCommandEvent& event);
    // Moves the transport window right of the status window where the two
    // would overlap.
    static void KeepTransportBesideStatus();
    void OnShowStatusWindow(wxCommandEvent& event);
    void OnShowInfoWindow(wxCommandEvent& event);
    void OnShowConsole(wxCommandEvent& event);

    // The logging switch; off twice and on once leaves logging on.
    static void LoggingOff();
    static void LoggingOn();

    bool mStartingUp = true;
    bool mNewDocumentPending = false;
    wxString mLastOpenDirectory;  // where the next Open dialog starts

    // The floating windows shared by all documents are in KoFloatingWindows.
    static KoConsole* sConsole;
    // The logging-enabled flag as it was before logging was switched off;
    // null while logging is on.
    static std::unique_ptr<bool> noLogging;

private:
    void Guard(wxEvent& event, const std::function<void()>& call) const;

    wxDECLARE_EVENT_TABLE();
};

KoApp& KoGetApp();

// The window that carries the File menu while no document window is open.
extern wxFrame* gMacToplevel;
