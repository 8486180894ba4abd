#pragma once

#include "model/KoUndoManager.h"
#include "formats/KoExport.h"
#include "formats/KoNameValueTable.h"
#include "formats/KoSourceSound.h"
#include "harmonics/KoF0Track.h"
#include "model/Ko_ParSet.h"
#include "sonogram/KoSonogramCache.h"
#include "synth/KoPlaybackSound.h"
#include "view/KoViewDocument.h"

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KoDocument;
class KoF0Worker;
class KoScroller;
struct KoAnalysisRequest;
struct KoEditResult;
struct KoKeyAction;
class KoView;
struct KoWarpKind;
class RScrollBar;
class RSashLayoutWindow;
class wxBitmapButton;
class wxScrollEvent;

// Documents in a fixed order: creation order (the Window menu) or activation
// order (least recent first).
class KoDocumentArray : public std::vector<KoDocument*> {
public:
    void Add(KoDocument* document) { push_back(document); }
    int Index(const KoDocument* document) const;  // -1 when absent
    void RemoveAt(int index) { erase(begin() + index); }
};

// The top-level window of one document: one partial set, its undo history,
// and the display area with the scroller, the scroll bars and the zoom
// buttons, under a toolbar and over a one-field status bar. It carries its
// own menu bar and accelerators; the application object handles New, Open,
// Analyze and the floating-window commands that reach it.
//
// Main thread only. The synthesis engine reads the set on the audio thread;
// the set is replaced or deleted only after playback of it has stopped.
class KoDocument : public wxFrame, public KoViewDocument {
public:
    // Creates, places and titles a new empty document window; the caller
    // shows it.
    static KoDocument* CreateNewKoDocument();

    KoDocument(const char* title, wxPoint& pos, wxSize& size);
    ~KoDocument() override;

    // Leaves the document lists at once; the window goes at the next idle
    // time.
    bool Destroy() override;

    static int WindowListAdd(KoDocument* document);
    static int WindowListRemove(KoDocument* document);
    void UpdateWindowMenu();

    // The plain title; the frame shows it with the modified mark.
    void SetTitle(const wxString& title) override;
    wxString GetTitle() const override { return mTitle; }
    void SetDirty(bool dirty);
    bool IsDirty() const { return mDirty; }

    // Stops playback of the old set, installs the new one (an empty pointer
    // changes nothing) and deletes the old one. With reset the marker goes
    // to 0 and the view to time 0 at the lowest frequencies.
    void SetPartials(std::unique_ptr<Ko_ParSet>& partials, bool reset);
    Ko_ParSet* Partials() const { return mPartials.get(); }
    KoUndoManager* UndoManager() const override { return mUndoManager.get(); }
    void DrawingEdited() override { SetDirty(true); }
    float AnalysisHopSeconds() const override;
    void PartialsReach(float seconds) override;

    // The set when it has partials and a selection; otherwise null.
    Ko_ParSet* CheckSelection(bool unused = false);
    // The set when it has partials: with a selection `all` becomes false;
    // without one the set is returned only when `all` was true.
    Ko_ParSet* CheckSelectionAll(bool& all, bool unused = false);

    // File work (the file commands and the application's Open and Analyze
    // call these). Each returns whether it succeeded.
    bool DoImportData(const wxString& path, bool asDocument);
    wxString DoSavePanel(bool copy, int kind);
    bool DoSaveAs(const wxString& path, int kind, bool copy);
    bool DoSave();
    bool DoExport();
    // Saves a copy of the document to the recovery folder beside the user's
    // settings and logs where; for a window that must close with unsaved
    // changes. Whether the copy was written.
    bool SaveRecoveryCopy();
    bool DoAnalyze(const wxString& path, const KoAnalysisRequest& request);
    // Closes every document as Close does, most recently active first,
    // stopping at the first that refuses. Whether all closed.
    static bool DoCloseAll();
    // DoCloseAll, then the floating windows. Whether all closed.
    static bool DoQuit();
    // Quits without asking anyone (SIGTERM, when the desktop session ends):
    // every document with unsaved changes leaves them in a recovery copy
    // (logged), then every window goes. An operation in progress is
    // cancelled first and the quit runs once it has unwound.
    static void DoQuitKeepingChanges();

    // The amount dialogs' texts are kept for the whole run; this starts them
    // again from their defaults, as a new run would (tests start each case
    // this way so that none depends on the ones before).
    static void ForgetAmountTexts();

    // Refreshes the enabled state of the commands now (update events are
    // never sent from idle time).
    void DoEnableDisableUI() override;

    // The playback and paste marker, for the view.
    float GetMarkerTime() const override { return mMarkerTime; }
    void SetMarkerTime(float seconds) override { mMarkerTime = seconds; }

    // Activation and deactivation, as the activate event delivers them.
    void DoActivate(bool active);

    // Starts playing the set through the synthesis engine (only its selected
    // points with selectionOnly; from the marker with fromMarker, else from
    // 0), or stops the engine when it is playing. What goes wrong is logged
    // by the engine. The space bar and Synthesize Realtime call it.
    void DoSynthRT(bool selectionOnly, bool fromMarker);

    // The edits of the menu, the keyboard shortcuts and the view's tools on
    // this document's set (see KoParSetEdit.h): each holds the set's lock for
    // its change, then repaints the view, lets it follow a change of the
    // time range (updateIndex) and marks the document dirty. False, changing
    // nothing, when there is nothing to work on: `all` is the caller's
    // starting value, false with a selection (only the selected points) and
    // without one either all partials (true) or nothing (false). None records
    // an undo step: the caller brackets it with RecordEditUndo and
    // RecordEditRedo.
    bool DoTranspose(float factor, bool all) override;
    bool DoScaleAmp(float dB, bool all);
    bool DoScaleTime(float factor, bool updateIndex, bool ripple, bool all) override;
    bool DoShiftTime(float seconds, bool updateIndex, bool all) override;
    bool DoShiftFreq(float hertz, bool all) override;
    bool DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all) override;
    void DoFinishDrag() override;

    // The undo step around one edit, recorded into this document's own
    // history whichever document or window is current: the state before
    // (opens the group) and after (closes it) of every partial (all) or of
    // the selection and its partials, plus the partials `alsoChanged` names
    // (KoEdit::RippledPartials before a ripple stretch of a selection).
    void RecordEditUndo(bool all, const std::vector<int32_t>& alsoChanged);
    void RecordEditRedo(bool all, const std::vector<int32_t>& alsoChanged);
    void RecordEditUndo(bool all) override { RecordEditUndo(all, {}); }
    void RecordEditRedo(bool all) override { RecordEditRedo(all, {}); }
    // The track drawn: the newest the worker finished, though the partials
    // may have changed since (a new one is then started); null until the
    // first is ready.
    const KoF0Track* ShownF0Track() override;
    KoShownSpectrogram ShownSpectrogram() override;

    // What the space bar calls to start or stop playback of a document:
    // selectionOnly with Shift, fromMarker without Ctrl. TogglePlayback
    // (DoSynthRT) unless a test listens in; while it is empty the space bar
    // is passed on.
    static std::function<void(KoDocument& document, bool selectionOnly, bool fromMarker)> sTogglePlayback;
    static void TogglePlayback(KoDocument& document, bool selectionOnly, bool fromMarker)
    {
        document.DoSynthRT(selectionOnly, fromMarker);
    }

    // The documents: the current one (null while none is active), in
    // creation order (the Window menu) and in activation order (active last).
    static KoDocument* Current() { return sCurrentDocument; }
    static const KoDocumentArray& Windows() { return sWindowList; }
    static const KoDocumentArray& ByActivation() { return sAllDocuments; }
    // The number of the last "untitled" title given.
    static int UntitledCount() { return untitledCount; }
    // Pixel metrics of the scroll bars and zoom buttons.
    static int ScrollControlSize() { return kScrollControlSize; }
    static int ScrollOverlap() { return kScrollOverlap; }

    // The display area's windows.
    KoView* View() const { return mView; }
    KoScroller* Scroller() const { return mScroller; }
    RScrollBar* TimeScrollBar() const { return mHScrollBar; }
    RScrollBar* FrequencyScrollBar() const { return mVScrollBar; }
    // The zoom button of kCmdZoomInTime, kCmdZoomOutTime, kCmdZoomInFrequency
    // or kCmdZoomOutFrequency; null for another command.
    wxBitmapButton* ZoomButton(int command) const;
    RSashLayoutWindow* SashWindow() const { return mSashWindow; }
    wxWindow* Panel() const { return mPanel; }
    wxMenu* WindowMenu() const { return mWindowMenu; }

    // The files and figures of the document, which the file commands, the
    // analysis and Get Info read and set.
    wxString mSavePath;    // the document's own SDIF file
    wxString mImportPath;  // the file Import reads again
    wxString mExportPath;  // the file Export writes
    wxString mSourcePath;  // the sound the partials were analysed from
    wxString mSynthOutputPath;
    double mAnalysisRate = 44100.0;  // Hz; "analysis-srate" in the document file
    KoNameValueTable mNameValues;    // the table of the file the partials came from

    // Lays the display area out for the frame's client size.
    void DoLayout();

    // File commands (menu File, Help, Edit > Preferences).
    void OnNewFromSelection(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnSaveCopy(wxCommandEvent& event);
    void OnRevert(wxCommandEvent& event);
    void OnImportFrom(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnExportAs(wxCommandEvent& event);
    void OnExportCopyAs(wxCommandEvent& event);
    void OnExportFormat(wxCommandEvent& event);
    void OnExportOptions(wxCommandEvent& event);
    // Shows the chosen export format's check mark in every document's menu.
    static void UpdateExportFormatChecks();
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    // Window, view and tool commands.
    void OnActivate(wxActivateEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnScrollStep(wxCommandEvent& event);
    void OnScrollHomeEnd(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnToolSelected(wxCommandEvent& event);
    void OnWindowMenu(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    // Editing commands (menus Edit and Transform).
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnSlice(wxCommandEvent& event);
    void OnTranspose(wxCommandEvent& event);
    void OnScaleAmp(wxCommandEvent& event);
    void OnScaleTime(wxCommandEvent& event);
    void OnShiftTime(wxCommandEvent& event);
    void OnShiftFreq(wxCommandEvent& event);
    void OnFlipFreq(wxCommandEvent& event);
    // The set commands (KoParSetCommands.h): a refusal is shown in a message
    // box and changes nothing.
    void OnSplit(wxCommandEvent& event);
    void OnJoin(wxCommandEvent& event);
    void OnFixSelectionGaps(wxCommandEvent& event);
    void OnInsert(wxCommandEvent& event);
    void OnTimeReverse(wxCommandEvent& event);
    void OnFrequencySmooth(wxCommandEvent& event);
    void OnFlattenAmplitude(wxCommandEvent& event);
    void OnGeneratePartials(wxCommandEvent& event);
    // The timbre commands (KoDocumentTimbre.cpp): Extract and Apply Spectral
    // Envelope work with the process's current envelope; Morph makes a new
    // document from this one and another open one with partials.
    void OnExtractEnvelope(wxCommandEvent& event);
    void OnApplyEnvelope(wxCommandEvent& event);
    void OnMorph(wxCommandEvent& event);
    void LoadSpectralEnvelope();
    std::vector<KoDocument*> MorphPartners() const;
    // Time Warp..., Frequency Warp... and Frequency Modulate... with their
    // dialogs (KoWarpDialogs.h): an entry the command would refuse keeps
    // the dialog open with the reason.
    void OnTimeWarp(wxCommandEvent& event);
    void OnFrequencyWarp(wxCommandEvent& event);
    void OnFrequencyModulate(wxCommandEvent& event);
    void RunWarp(const KoWarpKind& kind);
    // Select Harmonics... and Select By Rule...: selection-only commands with
    // their dialogs (KoSelectionDialogs.h), one undo step each.
    void OnSelectHarmonics(wxCommandEvent& event);
    void OnSelectByRule(wxCommandEvent& event);

    // Playback and synthesis commands (menu Sound).
    void OnSynthRT(wxCommandEvent& event);
    void OnSetSpeed(wxCommandEvent& event);
    void OnComputeResidual(wxCommandEvent& event);
    // Synthesize To File, and Synthesize To New File, which asks for a new
    // name instead of proposing the last output file.
    void OnSynthFile(wxCommandEvent& event);
    // Other... (Speed submenu) and Transposition...: the engine's speed and
    // pitch, as the listed speeds and the transport window set them.
    void OnSpeedOther(wxCommandEvent& event);
    void OnTransposition(wxCommandEvent& event);

    // The sound behind the partials (KoDocumentSource.cpp). The source
    // sound as the name/value table records it (unknown when none is).
    KoSourceSound SourceSound() const;
    // A source sound is recorded and its file opens.
    bool SoundAvailable() const;
    // Why the sound commands cannot work, a sentence for the user that
    // names File > Locate Sound File...; empty when the sound is available.
    std::string MissingSoundSentence() const;
    // Whether the sound is available; if not, the sentence in a box that
    // offers Locate Sound File... and runs it when chosen.
    bool RequireSourceSound();
    // Records the sound file at `path` as the source: the analysed stretch
    // stays, a document that recorded none takes the whole sound. The
    // document is dirty. False, in an error box, for a file that does not
    // open as a sound or holds no samples.
    bool DoLocateSound(const wxString& path);
    // Prepares the original or the residual and plays it from `fromTime`
    // (s) through the engine, the partials advancing beside it for Compare.
    void DoPlaySound(KoPlaybackSoundKind kind, float fromTime);
    void OnLocateSound(wxCommandEvent& event);
    // Play Original Sound and Play Residual: from the marker, or stop.
    void OnPlaySound(wxCommandEvent& event);
    // Compare: while this document plays, switches between the partials
    // and the sound at the same position.
    void OnCompare(wxCommandEvent& event);
    void OnExportResidual(wxCommandEvent& event);

    // Set View Range... (menu View).
    void OnSetViewRange(wxCommandEvent& event);
    // Set Amplitude Range...: the darkness of the lines in every view.
    void OnSetAmplitudeRange(wxCommandEvent& event);
    void OnShowAverageFrequencies(wxCommandEvent& event);
    // Show Fundamental Frequency (a check item): the F0 track over the
    // partials.
    void OnShowFundamental(wxCommandEvent& event);

    // The fundamental frequency track of the partials at the analysis hop
    // (10 ms without one), current: estimated here and now when the worker
    // has none for the partials as they are.
    const KoF0Track& F0Track();
    // The partials changed: the track is out of date (kept, and drawn,
    // until the new one is ready). A new set also drops the old track.
    void F0Outdated();
    // Takes over a track the worker finished; starts one for the current
    // partials when the track is out of date and the worker is idle.
    void UpdateF0Track();
    float F0Hop() const;
    bool ShowsFundamental() const { return mShowFundamental; }

    // Show Spectrogram (a check item, the same in every document and
    // remembered) and Spectrogram Settings... (menu View).
    void OnShowSpectrogram(wxCommandEvent& event);
    void OnSpectrogramSettings(wxCommandEvent& event);
    // The cache of the spectrogram shown; null while none is.
    KoSonogramCache* SpectrogramCache() const { return mSpectrogram.get(); }

protected:
    bool TryBefore(wxEvent& event) override;

private:
    static void ForgetSetCommandTexts();
    static void ForgetWarpTexts();
    // Why an editing key's action cannot be made (KoEditLimits.h), or empty.
    std::string KeyRefusal(const KoKeyAction& action) const;

    void InitToolbar();
    void ShowTitle();
    // Scrolls the view to time 0 at the lowest frequencies.
    void ScrollToStart();
    // Runs a file operation under a progress dialog with this title and
    // message; returns the operation's result.
    bool RunWithProgress(const char* title, const char* message, const std::function<bool()>& work);
    // Saves to path (kind 0 native, 1 text export) under the "Save" or
    // "Export" progress dialog and shows an error box when it fails.
    bool SaveWithProgress(const wxString& path, int kind, bool copy);
    // Saves to `current`, or to a file the user chooses when it is empty.
    void SaveToChosenFile(const wxString& current, bool copy, int kind);
    void RunImport();
    // The output-sound dialog of the synthesis commands, proposing the last
    // output file (or, for a new file, a name from the title); a name without
    // a sound file extension gets the one of the chosen file type; the path
    // is logged. Empty when the user cancelled.
    wxString ChooseSynthOutputFile(bool newFile = false);
    // Renders what playback would play into path under a progress dialog;
    // a failure is shown in an error box. Whether the file was written.
    bool SynthesizeToFile(const wxString& path);
    void ShowSynthesisFailure(const wxString& path, const std::string& reason);
    // Cut (the selection leaves the set as one undo step) or Copy: the
    // selected points go to the clipboard as a set of their own.
    void SelectionToClipboard(bool cut);
    // A transform with an amount dialog: Transpose, Change Amplitude, Time
    // Stretch, Time Offset or Frequency Shift.
    void RunAmountTransform(int command);
    // The amount dialog, its field starting with `text`; `text` keeps what the
    // field held when it closed, also after Cancel. Whether OK closed it.
    bool AskAmount(const wxString& title, const wxString& label, const wxString& units, std::string& text);
    // Runs a set command into this document's history; after it the view
    // and the enabling follow, a done command makes the document dirty
    // (markDirty) and a refusal shows its reason.
    void RunSetCommand(const std::function<KoEditResult()>& command, bool markDirty = true);
    // Runs an edit of this document's set (one undo group at most) under a
    // progress dialog that opens once it has run half a second; false when
    // the user cancelled it, the set then being as before (EditCancelled ran).
    bool RunCancellable(const std::function<bool()>& edit);
    // After an edit, undo or redo was cancelled and taken back: the document
    // is as dirty as it was before it.
    void EditCancelled(bool wasDirty);
    // Runs `edit` as one undo step: the state before (RecordEditUndo, or
    // for a keyboard nudge with nudgeKey not 0 KoEdit::RecordNudgeUndo,
    // which may join the previous press of the same key), the edit, the
    // state after. The group is closed also when the edit throws.
    void RecordedEdit(bool all, const std::vector<int32_t>& alsoChanged, int nudgeKey,
                      const std::function<void()>& edit);
    // After a change of the partials: the view follows the time range
    // (timeChanged) and repaints; the document is dirty.
    void PartialsEdited(bool timeChanged);
    // After an edit, undo or redo, or a new set: what the view keeps of the
    // set follows it now, with repaints and timers let through, rather than
    // in the next paint, which would freeze the window for as long on an
    // hour's set.
    void FollowEdits();

    std::unique_ptr<Ko_ParSet> mPartials;  // never null after construction
    std::unique_ptr<KoUndoManager> mUndoManager;
    float mMarkerTime = 0;  // seconds; insertion and playback marker
    KoScroller* mScroller = nullptr;
    KoView* mView = nullptr;
    RScrollBar* mHScrollBar = nullptr;  // window 0, time
    RScrollBar* mVScrollBar = nullptr;  // window 1, frequency
    wxBitmapButton* mZoomInFreqButton = nullptr;   // 33
    wxBitmapButton* mZoomOutFreqButton = nullptr;  // 34
    wxBitmapButton* mZoomInTimeButton = nullptr;   // 31
    wxBitmapButton* mZoomOutTimeButton = nullptr;  // 32
    wxMenu* mWindowMenu = nullptr;  // owned by the menu bar
    RSashLayoutWindow* mSashWindow = nullptr;
    wxWindow* mPanel = nullptr;
    KoExportFormat mExportFormat = KoExportFormat::kTextFrame;  // the format mExportPath was written in
    // The fundamental frequency track: the newest one estimated (null before
    // the first and for a new set), made from the partials of generation
    // mF0TrackGeneration; mF0Generation counts the changes of the partials.
    std::unique_ptr<KoF0Track> mF0Track;
    uint64_t mF0Generation = 0;
    uint64_t mF0TrackGeneration = 0;
    std::unique_ptr<KoF0Worker> mF0Worker;  // joined before the partials go
    bool mShowFundamental = false;
    bool mDirty = false;
    // The spectrogram of the source sound (KoDocumentSonogram.cpp): made
    // when first shown, kept while shown, whatever the edits of the partials.
    std::unique_ptr<KoSonogramCache> mSpectrogram;
    std::string mSpectrogramProblem;  // why none is shown, as last logged

    static KoDocument* sCurrentDocument;
    static KoDocumentArray sWindowList;    // creation order
    static KoDocumentArray sAllDocuments;  // activation order, active last
    static int untitledCount;
    static int kScrollControlSize;
    static int kScrollOverlap;

    wxString mTitle;

    wxDECLARE_EVENT_TABLE();
};
