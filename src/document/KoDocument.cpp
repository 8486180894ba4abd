/*
 * Is the document window: a frame that owns one partial set and shows it in a KoView inside a
 * KoScroller. Scroll bars and zoom buttons sit on a sash window. The event table sends menu,
 * button, scroll, key and window events to the handler methods. The constructor builds the
 * toolbar, status bar, menus and children, gives the set to the view, and links the undo manager's
 * change listener to the dirty flag. SetPartials swaps in a new set after stopping playback and
 * the F0 worker. Destroy and the destructor both remove the document from the window list, the
 * current-document pointer and the current undo manager.
 */
#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoMenus.h"
#include "appkit/KoRecentFiles.h"
#include "appkit/KoShellHooks.h"
#include "appkit/KoUtils.h"
#include "document/KoAmplitudeRangeDialog.h"
#include "document/KoClipboardOffer.h"
#include "document/KoDocumentLogic.h"
#include "document/KoIcons.h"
#include "document/KoPlayback.h"
#include "document/RSashLayoutWindow.h"
#include "floating/KoStatusWindow.h"
#include "harmonics/KoF0Worker.h"
#include "view/KoFileDrop.h"
#include "view/KoFloatingWindows.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

// Many IDs are bound as contiguous ranges, so these bindings rely on the order in KoCommandIds; a
// new ID placed inside a range goes to that range's handler. The four zoom IDs are bound both as
// menu items and as the zoom buttons' clicks, and update-UI events of every ID go to OnUpdateUI.
wxBEGIN_EVENT_TABLE(KoDocument, wxFrame)
    // Window, view and tools.
    EVT_MENU_RANGE(kCmdZoomInTime, kCmdZoomReset, KoDocument::OnZoom)
    EVT_BUTTON(kCmdZoomInTime, KoDocument::OnZoom)
    EVT_BUTTON(kCmdZoomOutTime, KoDocument::OnZoom)
    EVT_BUTTON(kCmdZoomInFrequency, KoDocument::OnZoom)
    EVT_BUTTON(kCmdZoomOutFrequency, KoDocument::OnZoom)
    EVT_COMMAND_SCROLL(kHorizontalScrollBarId, KoDocument::OnScroll)
    EVT_COMMAND_SCROLL(kVerticalScrollBarId, KoDocument::OnScroll)
    EVT_MENU_RANGE(kCmdScrollRight, kCmdScrollPageDown, KoDocument::OnScrollStep)
    EVT_MENU_RANGE(kCmdScrollHome, kCmdScrollEnd, KoDocument::OnScrollHomeEnd)
    EVT_KEY_DOWN(KoDocument::OnKeyDown)
    EVT_MENU_RANGE(kCmdToolFirst, kCmdToolLastBound, KoDocument::OnToolSelected)
    EVT_MENU_RANGE(kCmdWindowFirst, kCmdWindowLast, KoDocument::OnWindowMenu)
    EVT_CLOSE(KoDocument::OnCloseWindow)
    EVT_SIZE(KoDocument::OnSize)
    EVT_ACTIVATE(KoDocument::OnActivate)
    EVT_UPDATE_UI(wxID_ANY, KoDocument::OnUpdateUI)

    // File.
    EVT_MENU(kCmdNewFromSelection, KoDocument::OnNewFromSelection)
    EVT_MENU(kCmdClose, KoDocument::OnClose)
    EVT_MENU(kCmdCloseAll, KoDocument::OnCloseAll)
    EVT_MENU(kCmdSave, KoDocument::OnSave)
    EVT_MENU(kCmdSaveAs, KoDocument::OnSaveAs)
    EVT_MENU(kCmdSaveCopy, KoDocument::OnSaveCopy)
    EVT_MENU(kCmdRevert, KoDocument::OnRevert)
    EVT_MENU(kCmdImportFrom, KoDocument::OnImportFrom)
    EVT_MENU(kCmdImport, KoDocument::OnImport)
    EVT_MENU(kCmdExport, KoDocument::OnExport)
    EVT_MENU(kCmdExportAs, KoDocument::OnExportAs)
    EVT_MENU(kCmdExportCopyAs, KoDocument::OnExportCopyAs)
    EVT_MENU_RANGE(kCmdExportFormatSDIF, kCmdExportFormatOMText, KoDocument::OnExportFormat)
    EVT_MENU(kCmdExportOptions, KoDocument::OnExportOptions)
    EVT_MENU(kCmdExit, KoDocument::OnQuit)
    EVT_MENU(kCmdAbout, KoDocument::OnAbout)
    EVT_MENU(kCmdPreferences, KoDocument::OnPreferences)

    // Editing and playback.
    EVT_MENU(kCmdUndo, KoDocument::OnUndo)
    EVT_MENU(kCmdRedo, KoDocument::OnRedo)
    EVT_MENU(kCmdCut, KoDocument::OnCut)
    EVT_MENU(kCmdCopy, KoDocument::OnCopy)
    EVT_MENU(kCmdPaste, KoDocument::OnPaste)
    EVT_MENU(kCmdClear, KoDocument::OnClear)
    EVT_MENU(kCmdSelectAll, KoDocument::OnSelectAll)
    EVT_MENU(kCmdSlice, KoDocument::OnSlice)
    EVT_MENU(kCmdTranspose, KoDocument::OnTranspose)
    EVT_MENU(kCmdChangeAmplitude, KoDocument::OnScaleAmp)
    EVT_MENU(kCmdTimeStretch, KoDocument::OnScaleTime)
    EVT_MENU(kCmdTimeOffset, KoDocument::OnShiftTime)
    EVT_MENU(kCmdFrequencyShift, KoDocument::OnShiftFreq)
    EVT_MENU(kCmdFrequencyFlip, KoDocument::OnFlipFreq)
    EVT_MENU(kCmdSplit, KoDocument::OnSplit)
    EVT_MENU(kCmdJoin, KoDocument::OnJoin)
    EVT_MENU(kCmdFixSelectionGaps, KoDocument::OnFixSelectionGaps)
    EVT_MENU(kCmdInsert, KoDocument::OnInsert)
    EVT_MENU(kCmdTimeReverse, KoDocument::OnTimeReverse)
    EVT_MENU(kCmdFrequencySmooth, KoDocument::OnFrequencySmooth)
    EVT_MENU(kCmdFlattenAmplitude, KoDocument::OnFlattenAmplitude)
    EVT_MENU(kCmdGeneratePartials, KoDocument::OnGeneratePartials)
    EVT_MENU(kCmdExtractEnvelope, KoDocument::OnExtractEnvelope)
    EVT_MENU(kCmdApplyEnvelope, KoDocument::OnApplyEnvelope)
    EVT_MENU(kCmdMorph, KoDocument::OnMorph)
    EVT_MENU(kCmdTimeWarp, KoDocument::OnTimeWarp)
    EVT_MENU(kCmdFrequencyWarp, KoDocument::OnFrequencyWarp)
    EVT_MENU(kCmdFrequencyModulate, KoDocument::OnFrequencyModulate)
    EVT_MENU(kCmdSynthRealtime, KoDocument::OnSynthRT)
    EVT_MENU_RANGE(kCmdSpeed, kCmdSpeedEighth, KoDocument::OnSetSpeed)
    EVT_MENU(kCmdSynthWithPhase, KoDocument::OnComputeResidual)
    EVT_MENU(kCmdLocateSound, KoDocument::OnLocateSound)
    EVT_MENU(kCmdPlayOriginal, KoDocument::OnPlaySound)
    EVT_MENU(kCmdPlayResidual, KoDocument::OnPlaySound)
    EVT_MENU(kCmdCompare, KoDocument::OnCompare)
    EVT_MENU(kCmdExportResidual, KoDocument::OnExportResidual)
    EVT_MENU(kCmdSynthFile, KoDocument::OnSynthFile)
    EVT_MENU(kCmdSynthNewFile, KoDocument::OnSynthFile)
    EVT_MENU(kCmdSpeedOther, KoDocument::OnSpeedOther)
    EVT_MENU(kCmdTransposition, KoDocument::OnTransposition)
    EVT_MENU(kCmdSetViewRange, KoDocument::OnSetViewRange)
    EVT_MENU(kCmdSetAmplitudeRange, KoDocument::OnSetAmplitudeRange)
    EVT_MENU(kCmdShowAverageFrequencies, KoDocument::OnShowAverageFrequencies)
    EVT_MENU(kCmdShowFundamental, KoDocument::OnShowFundamental)
    EVT_MENU(kCmdShowSpectrogram, KoDocument::OnShowSpectrogram)
    EVT_MENU(kCmdSpectrogramSettings, KoDocument::OnSpectrogramSettings)
    EVT_MENU(kCmdSelectHarmonics, KoDocument::OnSelectHarmonics)
    EVT_MENU(kCmdSelectByRule, KoDocument::OnSelectByRule)
wxEND_EVENT_TABLE()

KoDocument* KoDocument::CreateNewKoDocument()
{
    // The new window cascades within the screen's usable bounds, offset by the number of documents
    // that already exist.
    KoScreenBounds bounds;
    GetWindowPositionBounds(&bounds.left, &bounds.top, &bounds.right, &bounds.bottom);
    std::vector<KoRect> floating;
    for (wxWindow* window : {static_cast<wxWindow*>(KoFloatingWindows::sTransportWindow),
                             static_cast<wxWindow*>(KoFloatingWindows::sStatusWindow)}) {
        // Only floating windows that exist and are shown count as obstacles.
        if (window && window->IsShown()) {
            const wxRect r = window->GetScreenRect();
            floating.push_back({r.x, r.y, r.width, r.height});
        }
    }
    // The help texts appear in the status line: no floating window covers it.
    const KoRect rect = KoKeepBottomClear(KoCascadeRect(bounds, sAllDocuments.size()), floating, 240);
    // The counter is only ever incremented here, so each untitled document of a run gets a new
    // number.
    ++untitledCount;
    const std::string title = KoUntitledTitle(untitledCount);
    wxPoint position(rect.x, rect.y);
    wxSize size(rect.width, rect.height);
    return new KoDocument(title.c_str(), position, size);
}

KoDocument::KoDocument(const char* title, wxPoint& pos, wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size,
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE),
      mTitle(title)
{
    // A document always has a set, even before any file is read; it starts empty.
    mPartials = std::make_unique<Ko_ParSet>(16, true);

    const int scrollWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // When the platform reports a scroll bar width, it sizes both scroll bars and the square zoom
    // buttons.
    if (scrollWidth > 0)
        kScrollControlSize = scrollWidth;

    InitToolbar();
    wxStatusBar* status = CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
    status->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    std::vector<wxAcceleratorEntry> keys;
    wxMenuBar* menus = KoMakeMenus(mWindowMenu, keys);
    KoRecentFiles::FillMenu(menus);
    KoAppendTextLikeShortcuts(menus, keys);
    // The shortcuts gathered while building the menus, plus the text-like ones, form the frame's
    // accelerator table.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    SetMinSize(wxSize(420, 240));

    // mPanel fills the client area behind the sash window, which DoLayout sizes by its ratios.
    mPanel = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(400, 400), wxNO_FULL_REPAINT_ON_RESIZE);
    mPanel->SetBackgroundColour(*wxWHITE);
    mSashWindow = new RSashLayoutWindow(mPanel, wxID_ANY, wxPoint(0, 0), wxSize(400, 400),
                                        wxSW_3D | wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE);
    mSashWindow->SetDefaultBorderSize(8);
    mSashWindow->SetSashVisible(wxSASH_BOTTOM, true);
    mSashWindow->SetSashVisible(wxSASH_RIGHT, true);

    const int c = kScrollControlSize;
    mHScrollBar = new RScrollBar(mSashWindow, kHorizontalScrollBarId, wxDefaultPosition,
                                 wxSize(100, c), wxSB_HORIZONTAL);
    mVScrollBar = new RScrollBar(mSashWindow, kVerticalScrollBarId, wxDefaultPosition,
                                 wxSize(c, 100), wxSB_VERTICAL);
    auto zoomButton = [&](int id, const char* picture) {
        return new wxBitmapButton(mSashWindow, id, KoLoadIcon(picture), wxDefaultPosition,
                                  wxSize(c, c), wxBORDER_NONE);
    };
    mZoomInFreqButton = zoomButton(kCmdZoomInFrequency, "SMagPlus");
    mZoomOutFreqButton = zoomButton(kCmdZoomOutFrequency, "SMagMinus");
    mZoomInTimeButton = zoomButton(kCmdZoomInTime, "SMagPlus");
    mZoomOutTimeButton = zoomButton(kCmdZoomOutTime, "SMagMinus");

    mScroller = new KoScroller(mSashWindow, mHScrollBar, mVScrollBar);
    mView = new KoView(mScroller, wxID_ANY, this, wxDefaultPosition, wxSize(100, 100));
    // The stored amplitude range applies from the first paint, before any partials are set.
    mView->SetAmplitudeRange(KoAmplitudeRangeSetting());
    mScroller->SetView(mView);

    SetMenuBar(menus);
    KoAcceptFileDrops(this);
    // DoLayout does real work only from here on: size events during construction return early
    // because mScroller is null.
    DoLayout();
    WindowListAdd(this);
    UpdateWindowMenu();
    SetTitle(mTitle);
    UpdateExportFormatChecks();

    ScrollToStart();
    mView->SetPartials(mPartials.get());

    mUndoManager = std::make_unique<KoUndoManager>(this);
    // Only the first change after a clean state marks the document dirty and re-enables commands;
    // later changes return at once.
    mUndoManager->SetDataChangeListener([this] {
        if (mDirty)
            return;
        SetDirty(true);
        DoEnableDisableUI();
    });
    KoSetupPlayback();
    // Paste follows the clipboard in every document's menus and toolbar.
    KoClipboardOffer::Watch();
    // Each new document installs this listener again, replacing the last one. Since it walks
    // sWindowList, every open document is updated whichever document set it.
    KoClipboardOffer::SetChangeListener([] {
        for (KoDocument* document : sWindowList)
            document->DoEnableDisableUI();
    });

    // Command states change only when DoEnableDisableUI asks for them.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    // In PROCESS_SPECIFIED mode, only windows with this extra style receive update-UI events, so
    // the frame must set it.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    // An interval of -1 stops the idle-time update-UI events, leaving updates to explicit
    // requests.
    wxUpdateUIEvent::SetUpdateInterval(-1);
}

KoDocument::~KoDocument()
{
    // A document destroyed without Destroy (at program end) still leaves the
    // lists, and nothing keeps pointing at its undo history or plays its set.
    KoStopPlayback(mPartials.get());
    // The worker's thread is joined before the members it may use are destroyed.
    if (mF0Worker)
        mF0Worker->Join();
    WindowListRemove(this);
    if (sCurrentDocument == this)
        sCurrentDocument = nullptr;
    // This runs after the current pointer was cleared, so the hooks receive whichever document
    // remains current, possibly null.
    KoShellHooks::DocumentGoing(this, sCurrentDocument);
    if (KoUndoManager::Current() == mUndoManager.get())
        KoUndoManager::SetCurrentManager(nullptr);
}

void KoDocument::InitToolbar()
{
    static const char* const kIconNames[16] = {
        "new.cicn",     "open.cicn",      "save.cicn",    "left.cicn",    "right.cicn",    "cut.cicn",
        "copy.cicn",    "paste.cicn",     "delete.cicn",  "checkmark.cicn", "zoomout.cicn", "zoomin.cicn",
        "zoomreset.cicn", "rewind.cicn", "stop.cicn",   "speaker.cicn",
    };
    struct Tool {
        int id;    // -1: a separator
        int icon;  // index into kIconNames
        const char* help;
    };
    static const Tool kTools[] = {
        {kCmdNew, 0, "New file"},     {kCmdOpen, 1, "Open file"}, {kCmdSave, 2, "Save file"},
        {-1, 0, nullptr},
        {kCmdUndo, 3, "Undo"},        {kCmdRedo, 4, "Redo"},      {kCmdCut, 5, "Cut"},
        {kCmdCopy, 6, "Copy"},        {kCmdPaste, 7, "Paste"},    {kCmdClear, 8, "Clear"},
        {kCmdSelectAll, 9, "Select All"},
        {-1, 0, nullptr},
        {kCmdZoomOut, 10, "Zoom Out"}, {kCmdZoomIn, 11, "Zoom In"}, {kCmdZoomReset, 12, "Reset Zoom"},
    };

    wxBitmap icons[16];
    for (int i = 0; i < 16; ++i)
        icons[i] = KoLoadIcon(kIconNames[i]);

    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    toolbar->SetMargins(2, 2);
    // The toolbar's bitmap size comes from the first icon, so every tool icon is shown at that
    // size.
    toolbar->SetToolBitmapSize(icons[0].GetSize());
    for (const Tool& tool : kTools) {
        if (tool.id < 0)
            toolbar->AddSeparator();
        else
            toolbar->AddTool(tool.id, wxEmptyString, icons[tool.icon], tool.help);
    }
    toolbar->Realize();
    // Clear starts disabled, once the toolbar has been realized.
    toolbar->EnableTool(kCmdClear, false);
}

void KoDocument::DoLayout()
{
    if (!mScroller)
        return;  // size events during construction, before the children exist
    const wxSize client = GetClientSize();
    const int w = client.GetWidth();
    const int h = client.GetHeight();

    // Only the first document window of a run gets the sash's minimum size.
    static bool firstTime = true;
    if (firstTime) {
        firstTime = false;
        mSashWindow->Move(0, 0);
        mSashWindow->SetMinimumSizeX(100);
        mSashWindow->SetMinimumSizeY(100);
    }
    mPanel->SetSize(w, h);
    // The sash window's target size is its stored width and height ratios applied to the client
    // size.
    const wxSize target(KoRatioSize(mSashWindow->mWidthRatio, w), KoRatioSize(mSashWindow->mHeightRatio, h));
    if (mSashWindow->GetSize() != target) {
        mSashWindow->SetSize(target);  // its size event lays the children out
        // When the sash window did not take the target size, the children are not placed here.
        if (mSashWindow->GetSize() != target)
            return;
    }
    // The sash border plus one pixel is taken off each dimension; with the border of 8 set in the
    // constructor and a 400-pixel target, W is 391.
    const int border = mSashWindow->GetDefaultBorderSize() + 1;
    const int W = target.GetWidth() - border;
    const int H = target.GetHeight() - border;
    // The sash can grow no larger than the frame's client area.
    mSashWindow->SetMaximumSizeX(w);
    mSashWindow->SetMaximumSizeY(h);

    // Every child's rectangle comes from this one function of the inner size, the scroll control
    // size and the overlap.
    const KoDocumentLayout layout = KoLayoutDisplayArea(W, H, kScrollControlSize, kScrollOverlap);
    auto place = [](wxWindow* window, const KoRect& r) { window->SetSize(r.x, r.y, r.width, r.height); };
    place(mScroller, layout.scroller);
    place(mVScrollBar, layout.verticalBar);
    place(mZoomInFreqButton, layout.zoomInFrequency);
    place(mZoomOutFreqButton, layout.zoomOutFrequency);
    place(mHScrollBar, layout.horizontalBar);
    place(mZoomOutTimeButton, layout.zoomOutTime);
    place(mZoomInTimeButton, layout.zoomInTime);
}

void KoDocument::OnSize(wxSizeEvent&)
{
    DoLayout();
}

bool KoDocument::Destroy()
{
    // Every way a document goes passes here: the engine must not go on
    // reading the set that goes with it.
    KoStopPlayback(mPartials.get());
    // Another document that is active stays active: only this one stops
    // being current.
    if (sCurrentDocument == this)
        sCurrentDocument = nullptr;
    if (KoUndoManager::Current() == mUndoManager.get())
        KoUndoManager::SetCurrentManager(nullptr);
    // wxFrame::Destroy defers the deletion of a top-level window to idle time, so the document
    // leaves the list now rather than when it is deleted.
    WindowListRemove(this);
    return wxFrame::Destroy();
}

void KoDocument::SetDirty(bool dirty)
{
    mDirty = dirty;
    // Sets the window's modified mark where the platform has one; ShowTitle adds the asterisk in
    // every case.
    OSXSetModified(dirty);
    ShowTitle();
}

void KoDocument::ShowTitle()
{
    // GTK has no modified mark in the title bar: an asterisk stands for it.
    wxFrame::SetTitle(mDirty ? "*" + mTitle : mTitle);
}

void KoDocument::SetPartials(std::unique_ptr<Ko_ParSet>& partials, bool reset)
{
    // A null set changes nothing: playback, the F0 track and the view stay as they were.
    if (!partials)
        return;
    // Playback of the old set is stopped before the set is replaced and freed.
    KoStopPlayback(mPartials.get());
    if (mF0Worker) {
        // A track of the old set must not be drawn over the new one.
        mF0Worker->Join();
        mF0Worker->Take();
    }
    mF0Track.reset();
    F0Outdated();
    // After the swap, partials holds the old set; it is freed only once the view points at the new
    // one, and the caller's pointer ends up null.
    mPartials.swap(partials);
    mView->SetPartials(mPartials.get());
    // The overview of a new set is taken here, letting repaints through,
    // rather than in the first paint after an Open.
    FollowEdits();
    partials.reset();
    // When reset is false, the marker and scroll position stay where they were over the new set.
    if (reset) {
        mMarkerTime = 0;
        ScrollToStart();
    }
}

void KoDocument::ScrollToStart()
{
    // The horizontal position is 0, and the vertical one is the largest offset (virtual height
    // minus visible height), so the view starts scrolled to its bottom edge.
    mScroller->SetScroll(0, mView->GetVirtualSize().y - mView->GetClientSize().y, false);
}

// Returns the set only when it has partials and a selection; the unnamed flag has no effect.
Ko_ParSet* KoDocument::CheckSelection(bool)
{
    if (mPartials && mPartials->PartialCount() > 0 && mPartials->hasSelection)
        return mPartials.get();
    return nullptr;
}

// all is both input and output. With a selection, it becomes false and the set is returned. With
// no selection, the set is returned only when all was true on entry: all true with 5 unselected
// partials gives the set, and all false gives null.
Ko_ParSet* KoDocument::CheckSelectionAll(bool& all, bool)
{
    if (!mPartials || mPartials->PartialCount() == 0)
        return nullptr;
    if (mPartials->hasSelection) {
        all = false;
        return mPartials.get();
    }
    return all ? mPartials.get() : nullptr;
}

wxBitmapButton* KoDocument::ZoomButton(int command) const
{
    switch (command) {
    case kCmdZoomInTime: return mZoomInTimeButton;
    case kCmdZoomOutTime: return mZoomOutTimeButton;
    case kCmdZoomInFrequency: return mZoomInFreqButton;
    case kCmdZoomOutFrequency: return mZoomOutFreqButton;
    // Any command other than the four zoom IDs has no button, and gives null.
    default: return nullptr;
    }
}
