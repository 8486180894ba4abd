// The document's file commands: new from selection, import and revert, save
// under the current name, a new name or as a copy, export, close with the
// save prompt, quit, About and Preferences.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoFileChooser.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoPrefsWindow.h"
#include "appkit/KoProgressDialog.h"
#include "appkit/KoRecentFiles.h"
#include "appkit/KoShellHooks.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoPath.h"
#include "document/KoDocumentLogic.h"
#include "document/KoExportSettings.h"
#include "document/KoLastLogLine.h"
#include "document/KoPlayback.h"
#include "view/KoView.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/weakref.h>

#include <string>
#include <utility>

#ifndef KORVO_VERSION
#define KORVO_VERSION "0"
#endif

namespace {

const char kImportWildcard[] = "All files (*.*)|*.*|SDIF files (*.sdif)|*.sdif|ATS files (*.ats)|*.ats|"
                               "MQ files (*.mq)|*.mq|SNDAN files (*.an)|*.an";

wxString Quoted(const wxString& text)
{
    return "\"" + text + "\"";
}

}

// The progress dialog object lives only while the work runs and closes when the work returns,
// whether it succeeded or not.
bool KoDocument::RunWithProgress(const char* title, const char* message,
                                 const std::function<bool()>& work)
{
    StOpenProgressDialog progress(title, message, mView);
    return work();
}

bool KoDocument::SaveWithProgress(const wxString& path, int kind, bool copy)
{
    const bool exporting = kind == kSaveTextExport;
    const char* title = exporting ? "Export" : "Save";
    const char* message = exporting ? "Exporting file..." : (copy ? "Saving copy..." : "Saving file...");
    // Created before the work runs, so the last line logged during the save can become the error
    // dialog's reason.
    KoLastLogLine reason;
    if (RunWithProgress(title, message, [&] { return DoSaveAs(path, kind, copy); })) {
        // Only native saves go into the recent files list; exports do not.
        if (!exporting)
            KoRecentFiles::Note(path);
        return true;
    }
    // The writer has left the previous file as it was; say so instead of
    // closing the progress dialog as if the file had been written.
    const std::string name = FileNameFromPath(KoStd(path));
    ShowErrorDialog((exporting ? "Error exporting file \"" : "Error saving file \"") + name + "\".",
                    reason.LineOr("The file could not be written."));
    return false;
}

// The new document holds a copy of the selected partials. It is marked changed because it has no
// file yet.
void KoDocument::OnNewFromSelection(wxCommandEvent&)
{
    Ko_ParSet* selection = CheckSelection();
    if (!selection)
        return;
    KoDocument* document = CreateNewKoDocument();
    auto partials = std::make_unique<Ko_ParSet>(16, true);
    partials->CopyFrom(*selection, true, true, false, 0, false);
    document->SetPartials(partials, true);
    document->SetDirty(true);
    document->Show();
}

void KoDocument::OnClose(wxCommandEvent&)
{
    Close(false);
}

void KoDocument::SaveToChosenFile(const wxString& current, bool copy, int kind)
{
    // An empty path means the user cancelled the panel, so nothing is written.
    const wxString path = current.empty() ? DoSavePanel(copy, kind) : current;
    if (!path.empty())
        SaveWithProgress(path, kind, copy);
}

void KoDocument::OnSave(wxCommandEvent&)
{
    // A clean document is not written. With no save path yet, the save panel asks for one.
    if (mPartials && mDirty)
        SaveToChosenFile(mSavePath, false, kSaveNative);
}

void KoDocument::OnSaveAs(wxCommandEvent&)
{
    SaveToChosenFile(wxString(), false, kSaveNative);
}

void KoDocument::OnSaveCopy(wxCommandEvent&)
{
    SaveToChosenFile(wxString(), true, kSaveNative);
}

wxString KoDocument::DoSavePanel(bool copy, int kind)
{
    // Any other kind gets an empty path, which its callers treat the same as a cancelled panel.
    if (kind != kSaveNative && kind != kSaveTextExport)
        return wxString();
    const KoExportFormat format = KoExportFormatSetting();
    // The proposal starts from the document's own path for this kind, its source sound and its
    // title. The last argument says whether the chosen format differs from the one last exported.
    const KoSaveProposal proposal =
        KoProposeSaveName(kind, copy, KoStd(kind == kSaveTextExport ? mExportPath : mSavePath),
                          KoStd(mSourcePath), KoStd(GetTitle()), KoExportFormatExtension(format) + 1,
                          format != mExportFormat);
    KoFileRequest request;
    request.kind = KoFileRequest::kSave;
    request.directory = KoWx(proposal.directory);
    request.fileName = KoWx(proposal.fileName);
    request.wildcard = KoWx(proposal.wildcard);
    request.parent = this;
    return KoChooseFile(request);
}

bool KoDocument::DoSaveAs(const wxString& path, int kind, bool copy)
{
    if (!mPartials || path.empty() || (kind != kSaveNative && kind != kSaveTextExport))
        return false;
    // The path is set before writing because DoSave and DoExport write to the stored path.
    // DoExport, for example, reads mExportPath.
    wxString& target = kind == kSaveNative ? mSavePath : mExportPath;
    const wxString previous = target;
    const bool wasDirty = mDirty;
    target = path;
    const bool written = kind == kSaveNative ? DoSave() : DoExport();
    if (!written) {
        // After a failed write, the stored path goes back to what it was, so a later Save or
        // Export does not aim at the path that failed.
        target = previous;
        return false;
    }
    if (copy) {
        // A copy leaves the document's own file, title and unsaved state
        // as they were: its changes are still not in its own file.
        target = previous;
        SetDirty(wasDirty);
    } else if (kind == kSaveNative) {
        SetTitle(KoWx(FileNameFromPath(KoStd(path))));
    } else {
        // Recording the format here lets OnExport reuse mExportPath only while the chosen format
        // stays the same.
        mExportFormat = KoExportFormatSetting();
    }
    return true;
}

void KoDocument::OnRevert(wxCommandEvent&)
{
    // Revert needs a saved file to read back, and there is nothing to discard unless the document
    // has changed.
    if (!mPartials || !mDirty || mSavePath.empty())
        return;
    const int answer = ShowMessageDialog("Revert changes to document " + Quoted(GetTitle()) + "?",
                                         "Reverting will discard all changes made since you last saved.",
                                         wxOK | wxCANCEL | wxICON_QUESTION, this);
    if (answer == kButtonCancel)
        return;
    const wxString path = mSavePath;
    // The document counts as unchanged only when the saved file was read back successfully.
    if (RunWithProgress("Revert", "Reading file...", [&] { return DoImportData(path, false); }))
        SetDirty(false);
}

void KoDocument::OnImportFrom(wxCommandEvent&)
{
    KoFileRequest request;
    request.kind = KoFileRequest::kOpen;
    request.message = "Select an analysis file...";
    if (!mImportPath.empty())
        request.directory = wxFileName(mImportPath).GetPath();
    request.wildcard = kImportWildcard;
    request.parent = this;
    const wxString path = KoChooseFile(request);
    // A cancelled chooser clears the remembered path, so the next Import asks for a file again.
    if (path.empty()) {
        mImportPath.clear();
        return;
    }
    mImportPath = path;
    RunImport();
}

void KoDocument::OnImport(wxCommandEvent& event)
{
    if (mImportPath.empty())
        OnImportFrom(event);
    else
        RunImport();
}

void KoDocument::RunImport()
{
    const wxString path = mImportPath;
    RunWithProgress("Import", "Importing file...", [&] { return DoImportData(path, false); });
}

void KoDocument::OnCloseWindow(wxCloseEvent& event)
{
    // While an operation is running, the window is not torn down. A vetoable close is refused and
    // tried again once the operation has unwound. A close that cannot be vetoed hides the window
    // now, keeps any changes in a recovery copy and destroys the window later. The weak reference
    // skips a window that is already gone by then.
    if (KoOperationRunning()) {
        // The operation in progress may be using this window: the close
        // waits until it has unwound.
        wxWeakRef<KoDocument> self(this);
        if (event.CanVeto()) {
            event.Veto();
            KoRunWhenNoOperation([self] {
                if (self)
                    self->Close(false);
            });
        } else {
            if (mDirty)
                SaveRecoveryCopy();
            Hide();
            KoRunWhenNoOperation([self] {
                if (self)
                    self->Destroy();
            });
        }
        return;
    }
    // Playback of this document's partials stops before any question is asked.
    KoStopPlayback(mPartials.get());
    if (mDirty && !event.CanVeto()) {
        // The window goes whatever anyone answers (the session is ending):
        // nobody is asked, and the changes go to a recovery copy the log
        // names.
        SaveRecoveryCopy();
        Destroy();
        return;
    }
    if (mDirty) {
        Raise();
        const int answer = ShowMessageDialog("Save changes to document " + Quoted(GetTitle()) + " before closing?",
                                             " ", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        // Cancel keeps the window. Yes keeps it as well when the save panel is cancelled or the
        // write fails. No, or a successful save, lets the window be destroyed.
        bool keep = answer == kButtonCancel;
        if (answer == kButtonYes) {
            wxString path = mSavePath;
            if (path.empty())
                path = DoSavePanel(false, kSaveNative);
            keep = path.empty() || !SaveWithProgress(path, kSaveNative, false);
        }
        if (keep) {
            event.Veto();
            return;
        }
    }
    Destroy();
}

bool KoDocument::SaveRecoveryCopy()
{
    // The recovery files go to a folder under the user's configuration directory. The folder is
    // created with owner-only permissions when it is missing.
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir() + "/.KORVO-recovery";
    wxString name = GetTitle();
    // A slash in the title would turn the rest of the title into a subfolder, so slashes become
    // underscores.
    name.Replace("/", "_");
    // The timestamp suffix keeps recovery copies of the same title from replacing each other, down
    // to the second.
    const wxString path = folder + "/" + name + wxDateTime::Now().Format("-%Y%m%d-%H%M%S") + ".sdif";
    // Written as a copy, the recovery file leaves the document's save path, title and changed
    // state as they were.
    if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL) || !DoSaveAs(path, kSaveNative, true)) {
        KoLog("The unsaved changes of \"%s\" are lost: no recovery file could be written in %s",
              KoStd(GetTitle()).c_str(), KoStd(folder).c_str());
        return false;
    }
    KoLog("The unsaved changes of \"%s\" were saved to %s", KoStd(GetTitle()).c_str(), KoStd(path).c_str());
    return true;
}

bool KoDocument::DoCloseAll()
{
    // Closing starts from the end of sAllDocuments, which holds the most recently activated
    // document, since activation moves a document there.
    while (!sAllDocuments.empty()) {
        KoDocument* document = sAllDocuments.back();
        // Stops at the first document that stays open, whether its close was refused or put off
        // until an operation ends. Without the check on the list, the loop would try that same
        // document forever.
        if (!document->Close(false) || sAllDocuments.Index(document) >= 0)
            return false;
    }
    return true;
}

bool KoDocument::DoQuit()
{
    // The documents wait for the operation in progress to unwind.
    if (KoOperationRunning()) {
        // Returns false now and runs the whole quit again once the operation has unwound.
        KoRunWhenNoOperation([] { DoQuit(); });
        return false;
    }
    if (!DoCloseAll())
        return false;
    KoShellHooks::CloseSharedWindows();
    return true;
}

void KoDocument::DoQuitKeepingChanges()
{
    if (KoOperationRunning()) {
        KoRunWhenNoOperation([] { DoQuitKeepingChanges(); });
        return;
    }
    // Nobody is asked anything here. Each changed document keeps its changes only in a recovery
    // copy before it is destroyed.
    while (!sAllDocuments.empty()) {
        KoDocument* document = sAllDocuments.back();
        if (document->mDirty)
            document->SaveRecoveryCopy();
        document->Destroy();  // leaves the lists at once
    }
    KoShellHooks::CloseSharedWindows();
}

void KoDocument::OnCloseAll(wxCommandEvent&)
{
    // Handed to KoRunWhenNoOperation, so closing waits for any operation in progress to unwind.
    KoRunWhenNoOperation([] { DoCloseAll(); });
}

void KoDocument::OnQuit(wxCommandEvent&)
{
    DoQuit();
}

void KoDocument::OnAbout(wxCommandEvent&)
{
    ShowMessageDialog(wxString("K O R V O\n") + "Version " KORVO_VERSION " (built " __DATE__ ")",
                      wxEmptyString, wxOK | wxICON_INFORMATION, this);
}

void KoDocument::OnPreferences(wxCommandEvent&)
{
    {
        // The inner block ends the dialog before focus returns to the document. The settings are
        // applied only when the dialog is closed with OK.
        KoPrefsWindow preferences;
        if (preferences.ShowModal() == wxID_OK)
            preferences.Apply();
    }
    SetFocus();
}
