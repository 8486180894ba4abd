/*
 * Runs the application: start-up, the shell hooks and shared windows, the guard around every event
 * handler, and the opening of files and sound analyses. OnInit installs hooks and routes, creates
 * the configuration, console, floating windows and no-document frame, then hands the command line
 * to OpenStartupArguments and ends with FinishStartup. mStartingUp makes new-document and open
 * requests that arrive during OnInit wait until the main loop runs. HandleEvent, CallEventHandler
 * and ProcessIdle all report escaping exceptions instead of letting them leave the toolkit. DoOpen
 * is the single route for opening from menus, recent files, drops and the command line.
 */
#include "app/KoApp.h"

#include "app/KoAnalyzeDialog.h"
#include "appkit/KoAppLogic.h"
#include "appkit/KoCommandIds.h"
#include "app/KoConsole.h"
#include "appkit/KoFileChooser.h"
#include "app/KoHelp.h"
#include "appkit/KoMenus.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoProgressDialog.h"
#include "appkit/KoRecentFiles.h"
#include "appkit/KoShellHooks.h"
#include "app/KoShortcutsWindow.h"
#include "analysis/KoFFTWisdom.h"
#include "appkit/KoTransportWindow.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "document/KoDocument.h"
#include "app/KoInfoWindow.h"
#include "view/KoFileDrop.h"
#include "floating/KoFloatingFrames.h"
#include "floating/KoStatusWindow.h"

#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <csignal>

// Null while no such frame exists. Both the frame's destructor and CloseExtras clear it.
wxFrame* gMacToplevel = nullptr;

// Created on first use by OnShowConsole.
KoConsole* KoApp::sConsole = nullptr;
std::unique_ptr<bool> KoApp::noLogging;

namespace {

// The window that carries the File menu while no document window is open. Its
// Exit and its close box quit the way the document's Exit does.
class KoNoDocumentFrame : public wxFrame {
public:
    // Neither maximizable nor resizable.
    KoNoDocumentFrame()
        : wxFrame(nullptr, wxID_ANY, "KORVO", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_FRAME_STYLE & ~(wxMAXIMIZE_BOX | wxRESIZE_BORDER))
    {
        SetMenuBar(KoMakeNoDocumentMenus());
        KoRecentFiles::FillMenu(GetMenuBar());
        // Files dropped here open like files dropped on any other window.
        KoAcceptFileDrops(this);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY,
                                     "No document is open.\n"
                                     "Choose New, Open or Analyze Sound File from the File menu."),
                    0, wxALL, 16);
        SetSizerAndFit(column);
        int left = 0;
        int top = 0;
        GetWindowPositionBounds(&left, &top, nullptr, nullptr);
        // Placed 70 and 22 pixels in from the left and top bounds reported for window positions.
        Move(left + 70, top + 22);
        Bind(wxEVT_MENU, &KoNoDocumentFrame::OnExit, this, kCmdExit);
        Bind(wxEVT_CLOSE_WINDOW, &KoNoDocumentFrame::OnCloseWindow, this);
    }

    ~KoNoDocumentFrame() override
    {
        // Cleared only while it still points here, so a newer frame is not forgotten.
        if (gMacToplevel == this)
            gMacToplevel = nullptr;
    }

private:
    void OnExit(wxCommandEvent&) { KoDocument::DoQuit(); }

    void OnCloseWindow(wxCloseEvent& event)
    {
        // A vetoable close is turned into a quit. When the close is forced, the frame destroys
        // itself.
        if (event.CanVeto()) {
            event.Veto();  // quitting destroys this window when everything closed
            KoDocument::DoQuit();
        } else {
            Destroy();
        }
    }
};

}

// Commands listed here are handled at application level, so they work whether or not a document
// window is open.
wxBEGIN_EVENT_TABLE(KoApp, wxApp)
    EVT_KEY_DOWN(KoApp::OnKeyDown)
    EVT_MENU(kCmdNew, KoApp::OnNew)
    EVT_MENU(kCmdOpen, KoApp::OnOpen)
    EVT_MENU(kCmdAnalyze, KoApp::OnAnalyze)
    EVT_MENU_RANGE(kCmdRecentFirst, kCmdRecentLast, KoApp::OnOpenRecent)
    EVT_MENU(kCmdClearRecent, KoApp::OnClearRecent)
    EVT_MENU(kCmdHelp, KoApp::OnHelp)
    EVT_MENU(kCmdKeyboardShortcuts, KoApp::OnKeyboardShortcuts)
    EVT_MENU(kCmdShowTools, KoApp::OnShowToolWindow)
    EVT_MENU(kCmdShowTransport, KoApp::OnShowTransportWindow)
    EVT_MENU(kCmdShowStatus, KoApp::OnShowStatusWindow)
    EVT_MENU(kCmdShowInfo, KoApp::OnShowInfoWindow)
    EVT_MENU(kCmdShowConsole, KoApp::OnShowConsole)
wxEND_EVENT_TABLE()

KoApp& KoGetApp()
{
    // Assumes the running wxApp is a KoApp.
    return *static_cast<KoApp*>(wxTheApp);
}

KoApp::KoApp() = default;

bool KoApp::OnInit()
{
    SetAppName("KORVO");
    // Logging is switched off first, before anything else in start-up runs.
    LoggingOff();
    KoInstallReporting();
    if (!wxConfigBase::Get(false))
        wxConfigBase::Set(wxConfigBase::Create());
    // The hooks are set before any window exists, so the first document change already reaches
    // them.
    KoShellHooks::documentsChanged = &KoApp::UpdateNoDocumentFrame;
    KoShellHooks::closeSharedWindows = &KoApp::CloseExtras;
    KoShellHooks::activeDocumentChanged = &KoInfoWindow::Refresh;
    KoShellHooks::documentGoing = &KoInfoWindow::Forget;
    KoFloatingWindows::SetStatusTextRoute([](const std::string& text) { SetCurrentStatusText(KoWx(text)); });
    KoConnectStatusWindow();
    KoFileDropTarget::SetOpenRoute([](const wxString& path) { KoGetApp().DoOpen(path); });
    KoUseFFTWisdomFile(KoDefaultFFTWisdomPath());

    // SIGTERM is what a desktop session sends at logout and shutdown, and
    // kills the process soon after: nobody may be asked anything. A dialog
    // that is open is cancelled, every unsaved change goes to a recovery copy
    // and the application quits (the configuration is written on the way).
    SetSignalHandler(SIGTERM, [](int) {
        // Each open modal dialog is ended first. The quit itself is deferred with CallAfter, so it
        // runs in the main loop once those modal loops have returned.
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        }
        KoGetApp().CallAfter([] { KoDocument::DoQuitKeepingChanges(); });
    });

    // Created before the command line is handled, so the no-document frame exists when documents
    // open.
    CreateSharedWindows();

    std::vector<wxString> files;
    // argv[0] is the program, so the files start at index 1.
    for (int i = 1; i < argc; ++i)
        files.push_back(argv[i]);
    OpenStartupArguments(files);
    FinishStartup();
    return true;
}

void KoApp::FinishStartup()
{
    // A new document asked for during OnInit (by MacNewFile) is made here, once it is no longer
    // deferred.
    if (mNewDocumentPending) {
        mNewDocumentPending = false;
        wxCommandEvent unused;
        OnNew(unused);
    }

    wxConfigBase* config = wxConfigBase::Get();
    KoLog("app name is %s", KoStd(config->GetAppName()).c_str());
    double threshold = 0;
    // Reads default-threshold, falling back to 0 when absent, for the log line, then stores -90 as
    // its value.
    config->Read("default-threshold", &threshold, 0.0);
    KoLog("read default-threshold %f", threshold);
    config->Write("default-threshold", -90.0);

    // From here on MacNewFile and OpenStartupArguments act at once instead of deferring.
    mStartingUp = false;
}

void KoApp::CreateSharedWindows()
{
    wxCommandEvent unused;
    OnShowConsole(unused);
    // Added only when missing, so a second call after CloseExtras does not register it twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    OnShowToolWindow(unused);
    OnShowTransportWindow(unused);
    OnShowStatusWindow(unused);
    // Created only when absent. UpdateNoDocumentFrame then shows it only if no document window
    // exists.
    if (!gMacToplevel)
        gMacToplevel = new KoNoDocumentFrame;
    UpdateNoDocumentFrame();
}

int KoApp::OnRun()
{
    return KoRunTopLevel([this] { return wxApp::OnRun(); });
}

int KoApp::OnExit()
{
    // Set(nullptr) hands back the current configuration object, and deleting it writes the
    // configuration out.
    delete wxConfigBase::Set(nullptr);
    // Restores the logging state saved by LoggingOff.
    LoggingOn();
    wxApp::OnExit();
    return 0;
}

void KoApp::Guard(wxEvent& event, const std::function<void()>& call) const
{
    // Any exception from the handler is reported once and goes no further into the toolkit.
    try {
        call();
        // Command states change only here, after menu commands, accelerators
        // and tools (never from idle time).
        if (event.GetEventType() == wxEVT_MENU && KoDocument::Current())
            KoDocument::Current()->DoEnableDisableUI();
    } catch (...) {
        KoReportCurrentException();
    }
}

void KoApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const
{
    Guard(event, [&] { wxApp::HandleEvent(handler, func, event); });
}

void KoApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    // Handlers that are methods come through HandleEvent; functors (lambdas)
    // would not, so they get the guard here.
    if (functor.GetEvtMethod())
        wxApp::CallEventHandler(handler, functor, event);
    else
        Guard(event, [&] { functor(handler, event); });
}

bool KoApp::ProcessIdle()
{
    // Deferred actions run before the toolkit's own idle processing. After an exception, false
    // asks for no more idle events.
    try {
        KoRunDeferredActions();
        return wxApp::ProcessIdle();
    } catch (...) {
        KoReportCurrentException();
        return false;
    }
}

void KoApp::CloseExtras()
{
    KoCloseFloatingWindows();
    if (KoShortcutsWindow::sWindow)
        KoShortcutsWindow::sWindow->Destroy();
    if (sConsole)
        sConsole->Destroy();
    if (gMacToplevel) {
        gMacToplevel->Destroy();
        // Set to null so that UpdateNoDocumentFrame skips it and CreateSharedWindows makes a new
        // one.
        gMacToplevel = nullptr;
    }
}

void KoApp::UpdateNoDocumentFrame()
{
    if (gMacToplevel)
        gMacToplevel->Show(KoDocument::Windows().empty());
}

void KoApp::OpenStartupArguments(const std::vector<wxString>& files)
{
    // With no files, start-up makes one empty document, deferred while mStartingUp holds.
    if (files.empty()) {
        MacNewFile();
        return;
    }
    // Open-document events arrive once the main loop runs; opening a sound
    // file runs the analysis dialog, which should not happen inside OnInit.
    // The operating system names files by their full paths.
    std::vector<wxString> paths;
    for (const wxString& file : files) {
        wxFileName name(file);
        // Made absolute against the current directory, so later opens do not depend on it.
        name.MakeAbsolute();
        paths.push_back(name.GetFullPath());
    }
    // paths is captured by copy, so the deferred call keeps its own list after this function
    // returns.
    auto openAll = [this, paths] {
        for (const wxString& path : paths)
            MacOpenFile(path);
    };
    if (mStartingUp)
        CallAfter(openAll);
    else
        openAll();
}

void KoApp::MacOpenFile(const wxString& path)
{
    DoOpen(path);
}

void KoApp::MacNewFile()
{
    if (mStartingUp) {
        // FinishStartup creates it once OnInit has done everything else.
        mNewDocumentPending = true;
        return;
    }
    wxCommandEvent unused;
    OnNew(unused);
}

int KoApp::MacHandleAEQuit()
{
    // Quitting goes through the same path as the Exit command.
    KoDocument::DoQuit();
    return 0;
}

void KoApp::OnNew(wxCommandEvent&)
{
    KoDocument* document = KoDocument::CreateNewKoDocument();
    document->Show();
}

void KoApp::OnOpen(wxCommandEvent&)
{
    KoFileRequest request;
    request.kind = KoFileRequest::kOpen;
    request.message = "Select an analysis file...";
    // Starts where the last successful Open chose a file; the folder is updated only when a file
    // is chosen.
    request.directory = mLastOpenDirectory;
    request.wildcard = "All files (*.*)|*|SDIF files (*.sdif)|*.sdif|ATS files (*.ats)|*.ats|"
                       "MQ files (*.mq)|*.mq|SNDAN files (*.an)|*.an";
    const wxString path = KoChooseFile(request);
    if (path.empty())
        return;
    mLastOpenDirectory = wxFileName(path).GetPath();
    DoOpen(path);
}

void KoApp::DoOpen(const wxString& path)
{
    // A sound file opens the analysis dialog with its path already filled in, rather than being
    // imported.
    if (KoIsSoundFile(path)) {
        DoAnalyzeDialog(&path);
        return;
    }
    KoDocument* document = KoDocument::CreateNewKoDocument();
    StOpenProgressDialog progress("Open", "Opening file...");
    bool opened = false;
    try {
        opened = document->DoImportData(path, true);
    } catch (...) {
        // On an exception the new document is destroyed, then the exception is rethrown to the
        // event guard, which reports it.
        document->Destroy();  // no hidden document stays behind in the lists
        throw;
    }
    if (opened) {
        document->Show();
        KoRecentFiles::Note(path);
    } else {
        // A failed import leaves no document behind, and File > Open Recent is not updated.
        document->Destroy();
    }
}

void KoApp::OnOpenRecent(wxCommandEvent& event)
{
    const std::vector<wxString> files = KoRecentFiles::Files();
    // The id's offset from kCmdRecentFirst indexes the list: kCmdRecentFirst + 2 opens the third
    // file. Stale ids past the list's end are ignored.
    const size_t index = size_t(event.GetId() - kCmdRecentFirst);
    if (index >= files.size())
        return;
    const wxString path = files[index];
    if (!wxFileName::FileExists(path)) {
        KoRecentFiles::Remove(path);
        ShowErrorDialog("The document \"" + KoStd(wxFileName(path).GetFullName()) + "\" could not be found.",
                        "It has been moved, renamed or deleted since, so it has been removed from the Open "
                        "Recent menu.");
        return;
    }
    DoOpen(path);
}

void KoApp::OnClearRecent(wxCommandEvent&)
{
    KoRecentFiles::Clear();
}

void KoApp::OnHelp(wxCommandEvent&)
{
    KoHelp::ShowGuide();
}

void KoApp::OnKeyboardShortcuts(wxCommandEvent&)
{
    KoShortcutsWindow::ShowWindow();
}

void KoApp::OnAnalyze(wxCommandEvent&)
{
    DoAnalyzeDialog(nullptr);
}

bool KoApp::DoAnalyzeDialog(const wxString* path)
{
    KoAnalysisRequest request;
    wxString soundPath;
    {
        // The dialog sits in its own scope, so it is gone before the progress dialog and the
        // analysis start.
        KoAnalyzeDialog dialog(path);
        if (dialog.ShowModal() != kButtonOK || !dialog.AcceptSettings())
            return false;
        request = dialog.mRequest;
        soundPath = dialog.mPath;
    }
    // Created after the dialog has closed, so it covers only the analysis.
    StOpenProgressDialog progress("Analyze", "Analyzing file...");
    KoDocument* document = KoDocument::CreateNewKoDocument();
    try {
        if (document->DoAnalyze(soundPath, request)) {
            document->Show();
            return true;
        }
    } catch (...) {
        // On failure or an exception the document is hidden and destroyed, so no empty window
        // remains.
        document->Hide();
        document->Destroy();
        throw;
    }
    document->Hide();
    document->Destroy();
    return false;
}

void KoApp::OnKeyDown(wxKeyEvent& event)
{
    // Keys typed into a progress dialog belong to it alone.
    if (KoDocument::Current() && !KoOperationRunning())
        KoDocument::Current()->OnKeyDown(event);
    else
        event.Skip();
}

void KoApp::SetCurrentStatusText(const wxString& text)
{
    // A click in a floating window takes the focus from the document; the
    // text still belongs to the document the user works in.
    if (!KoDocument::ByActivation().empty())
        KoDocument::ByActivation().back()->SetStatusText(text, 0);
}

void KoApp::OnShowToolWindow(wxCommandEvent&)
{
    KoShowToolWindow();
}

void KoApp::OnShowTransportWindow(wxCommandEvent&)
{
    // Created once. It is placed beside the status window only on creation; after that it is just
    // raised.
    if (!KoFloatingWindows::sTransportWindow) {
        KoFloatingWindows::sTransportWindow = new KoTransportWindow;
        KeepTransportBesideStatus();
    }
    KoRaiseWithoutFocus(KoFloatingWindows::sTransportWindow);
}

void KoApp::OnShowStatusWindow(wxCommandEvent&)
{
    KoShowStatusWindow();
    // Showing the status window may move it over the transport window, so the two are checked
    // again.
    KeepTransportBesideStatus();
}

void KoApp::KeepTransportBesideStatus()
{
    // Both sit on the bottom edge of the screen; the status window's texts
    // take more than the 360 pixels the transport window leaves them here.
    wxFrame* transport = KoFloatingWindows::sTransportWindow;
    wxWindow* status = KoFloatingWindows::sStatusWindow;
    if (!transport || !status)
        return;
    const wxRect statusRect = status->GetScreenRect();
    const wxRect transportRect = transport->GetScreenRect();
    // With the status window's right edge at x = 500, an overlapping transport window moves to x =
    // 509 and keeps its y.
    if (statusRect.Intersects(transportRect))
        transport->Move(statusRect.GetRight() + 9, transportRect.y);
}

void KoApp::OnShowInfoWindow(wxCommandEvent&)
{
    KoInfoWindow::ShowFor(KoDocument::Current());
}

void KoApp::OnShowConsole(wxCommandEvent&)
{
    // Created once and kept; later calls only raise it.
    if (!sConsole)
        sConsole = new KoConsole;
    sConsole->Raise();
}

void KoApp::LoggingOff()
{
    // The first call saves the flag, and later calls return early so the saved state is not
    // overwritten. Starting with logging on: off saves true; on restores true and clears the flag.
    if (noLogging)
        return;
    noLogging = std::make_unique<bool>(wxLog::IsEnabled());
    wxLog::EnableLogging(false);
}

void KoApp::LoggingOn()
{
    // Without a saved flag, there is nothing to restore.
    if (!noLogging)
        return;
    wxLog::EnableLogging(*noLogging);
    noLogging.reset();
}
