#include "document/KoDocument.h"

#include "app/KoCommandIds.h"
#include "app/KoMenus.h"
#include "app/KoRecentFiles.h"
#include "app/KoShellHooks.h"
#include "app/KoTransportWindow.h"
#include "app/KoUtils.h"
#include "base/KoLog.h"
#include "document/KoClipboardOffer.h"
#include "document/KoDocumentLogic.h"
#include "document/KoIcons.h"
#include "document/KoInfoWindow.h"
#include "document/KoPlayback.h"
#include "document/KoAmplitudeRangeDialog.h"
#include "document/KoViewRangeDialog.h"
#include "document/RSashLayoutWindow.h"
#include "harmonics/KoF0Worker.h"
#include "view/KoFileDrop.h"
#include "view/KoFloatingFrames.h"
#include "view/KoFloatingWindows.h"
#include "view/KoStatusWindow.h"
#include "view/KoScroller.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <iterator>
#include <optional>

KoDocument* KoDocument::sCurrentDocument = nullptr;
KoDocumentArray KoDocument::sWindowList;
KoDocumentArray KoDocument::sAllDocuments;
int KoDocument::untitledCount = 0;
int KoDocument::kScrollControlSize = 16;
int KoDocument::kScrollOverlap = 1;

int KoDocumentArray::Index(const KoDocument* document) const
{
    for (size_t i = 0; i < size(); ++i) {
        if ((*this)[i] == document)
            return static_cast<int>(i);
    }
    return -1;
}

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
    KoScreenBounds bounds;
    GetWindowPositionBounds(&bounds.left, &bounds.top, &bounds.right, &bounds.bottom);
    std::vector<KoRect> floating;
    for (wxWindow* window : {static_cast<wxWindow*>(KoFloatingWindows::sTransportWindow),
                             static_cast<wxWindow*>(KoFloatingWindows::sStatusWindow)}) {
        if (window && window->IsShown()) {
            const wxRect r = window->GetScreenRect();
            floating.push_back({r.x, r.y, r.width, r.height});
        }
    }
    // The help texts appear in the status line: no floating window covers it.
    const KoRect rect = KoKeepBottomClear(KoCascadeRect(bounds, sAllDocuments.size()), floating, 240);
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
    mPartials = std::make_unique<Ko_ParSet>(16, true);

    const int scrollWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (scrollWidth > 0)
        kScrollControlSize = scrollWidth;

    InitToolbar();
    wxStatusBar* status = CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
    status->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    std::vector<wxAcceleratorEntry> keys;
    wxMenuBar* menus = KoMakeMenus(mWindowMenu, keys);
    KoRecentFiles::FillMenu(menus);
    KoAppendTextLikeShortcuts(menus, keys);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    SetMinSize(wxSize(420, 240));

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
    mView->SetAmplitudeRange(KoAmplitudeRangeSetting());
    mScroller->SetView(mView);

    SetMenuBar(menus);
    KoAcceptFileDrops(this);
    DoLayout();
    WindowListAdd(this);
    UpdateWindowMenu();
    SetTitle(mTitle);
    UpdateExportFormatChecks();

    ScrollToStart();
    mView->SetPartials(mPartials.get());

    mUndoManager = std::make_unique<KoUndoManager>(this);
    mUndoManager->SetDataChangeListener([this] {
        if (mDirty)
            return;
        SetDirty(true);
        DoEnableDisableUI();
    });
    KoSetupPlayback();
    // Paste follows the clipboard in every document's menus and toolbar.
    KoClipboardOffer::Watch();
    KoClipboardOffer::SetChangeListener([] {
        for (KoDocument* document : sWindowList)
            document->DoEnableDisableUI();
    });

    // Command states change only when DoEnableDisableUI asks for them.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    wxUpdateUIEvent::SetUpdateInterval(-1);
}

KoDocument::~KoDocument()
{
    // A document destroyed without Destroy (at program end) still leaves the
    // lists, and nothing keeps pointing at its undo history or plays its set.
    KoStopPlayback(mPartials.get());
    if (mF0Worker)
        mF0Worker->Join();
    WindowListRemove(this);
    if (sCurrentDocument == this)
        sCurrentDocument = nullptr;
    KoInfoWindow::Forget(this, sCurrentDocument);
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
    toolbar->SetToolBitmapSize(icons[0].GetSize());
    for (const Tool& tool : kTools) {
        if (tool.id < 0)
            toolbar->AddSeparator();
        else
            toolbar->AddTool(tool.id, wxEmptyString, icons[tool.icon], tool.help);
    }
    toolbar->Realize();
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
    const wxSize target(KoRatioSize(mSashWindow->mWidthRatio, w), KoRatioSize(mSashWindow->mHeightRatio, h));
    if (mSashWindow->GetSize() != target) {
        mSashWindow->SetSize(target);  // its size event lays the children out
        if (mSashWindow->GetSize() != target)
            return;
    }
    const int border = mSashWindow->GetDefaultBorderSize() + 1;
    const int W = target.GetWidth() - border;
    const int H = target.GetHeight() - border;
    mSashWindow->SetMaximumSizeX(w);
    mSashWindow->SetMaximumSizeY(h);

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
    WindowListRemove(this);
    return wxFrame::Destroy();
}

int KoDocument::WindowListAdd(KoDocument* document)
{
    const int active = sAllDocuments.Index(document);
    if (active >= 0)
        return active;
    sAllDocuments.Add(document);
    sWindowList.Add(document);
    KoShellHooks::DocumentsChanged();
    return static_cast<int>(sWindowList.size()) - 1;
}

int KoDocument::WindowListRemove(KoDocument* document)
{
    const int active = sAllDocuments.Index(document);
    if (active < 0)
        return -1;
    sAllDocuments.RemoveAt(active);
    const int position = sWindowList.Index(document);
    if (position >= 0)
        sWindowList.RemoveAt(position);
    KoShellHooks::DocumentsChanged();
    return position;
}

void KoDocument::UpdateWindowMenu()
{
    if (!mWindowMenu)
        return;
    const int trailing = kWindowMenuTrailingCount;
    const int entries = static_cast<int>(mWindowMenu->GetMenuItemCount());
    for (size_t i = 0; i < sWindowList.size(); ++i) {
        KoDocument* document = sWindowList[i];
        const int position = static_cast<int>(i);
        const wxString text = KoMenuText(document->GetTitle());
        wxMenuItem* item = nullptr;
        if (position < entries - trailing) {
            item = mWindowMenu->FindItemByPosition(i);
            if (!item) {
                KoLog("ERROR menu item not found!");
                continue;
            }
            item->SetItemLabel(text);
        } else {
            item = mWindowMenu->InsertCheckItem(i, kCmdWindowFirst + position, text, wxEmptyString);
        }
        item->Check(document == this);
    }
    while (mWindowMenu->GetMenuItemCount() > sWindowList.size() + static_cast<size_t>(trailing))
        mWindowMenu->Destroy(mWindowMenu->FindItemByPosition(sWindowList.size()));
}

void KoDocument::OnWindowMenu(wxCommandEvent& event)
{
    const int position = event.GetId() - kCmdWindowFirst;
    if (position >= 0 && position < static_cast<int>(sWindowList.size()))
        sWindowList[position]->Raise();
}

void KoDocument::SetTitle(const wxString& title)
{
    mTitle = title;
    const int position = sWindowList.Index(this);
    if (position >= 0 && mWindowMenu
        && position < static_cast<int>(mWindowMenu->GetMenuItemCount()) - kWindowMenuTrailingCount) {
        if (wxMenuItem* item = mWindowMenu->FindItemByPosition(position))
            item->SetItemLabel(KoMenuText(title));
    }
    ShowTitle();
}

void KoDocument::SetDirty(bool dirty)
{
    mDirty = dirty;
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
    if (!partials)
        return;
    KoStopPlayback(mPartials.get());
    if (mF0Worker) {
        // A track of the old set must not be drawn over the new one.
        mF0Worker->Join();
        mF0Worker->Take();
    }
    mF0Track.reset();
    F0Outdated();
    mPartials.swap(partials);
    mView->SetPartials(mPartials.get());
    partials.reset();
    if (reset) {
        mMarkerTime = 0;
        ScrollToStart();
    }
}

void KoDocument::ScrollToStart()
{
    mScroller->SetScroll(0, mView->GetVirtualSize().y - mView->GetClientSize().y, false);
}

Ko_ParSet* KoDocument::CheckSelection(bool)
{
    if (mPartials && mPartials->PartialCount() > 0 && mPartials->hasSelection)
        return mPartials.get();
    return nullptr;
}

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

void KoDocument::OnActivate(wxActivateEvent& event)
{
    DoActivate(event.GetActive());
    event.Skip();
}

void KoDocument::DoActivate(bool active)
{
    if (!active) {
        sCurrentDocument = nullptr;
        KoUndoManager::SetCurrentManager(nullptr);
        return;
    }
    wxTheApp->SetTopWindow(this);
    sCurrentDocument = this;
    const int position = sAllDocuments.Index(this);
    if (position >= 0 && position != static_cast<int>(sAllDocuments.size()) - 1) {
        sAllDocuments.RemoveAt(position);
        sAllDocuments.Add(this);
    }
    UpdateWindowMenu();
    KoUndoManager::SetCurrentManager(mUndoManager.get());
    // Another program may have taken the clipboard meanwhile.
    KoClipboardOffer::Refresh();
    KoKeepFloatingAbove(this);
    KoToolModel::SetToolStatusText();
    DoEnableDisableUI();
}

void KoDocument::OnZoom(wxCommandEvent& event)
{
    struct Zoom {
        int id;
        float time;       // factor on the time scale
        float frequency;  // factor on the frequency scale
    };
    static const Zoom kZooms[] = {
        {kCmdZoomInTime, 1.25f, 1.0f},      {kCmdZoomOutTime, 0.8f, 1.0f},
        {kCmdZoomInFrequency, 1.0f, 1.25f}, {kCmdZoomOutFrequency, 1.0f, 0.8f},
        {kCmdZoomIn, 1.25f, 1.25f},         {kCmdZoomOut, 0.8f, 0.8f},
    };
    if (event.GetId() == kCmdZoomReset) {
        mScroller->ZoomReset();
        return;
    }
    for (const Zoom& zoom : kZooms) {
        if (zoom.id == event.GetId())
            mScroller->ZoomXY(zoom.time, zoom.frequency);
    }
}

void KoDocument::OnSetViewRange(wxCommandEvent&)
{
    float startTime = 0, endTime = 0, lowFreq = 0, highFreq = 0;
    mScroller->GetVisibleRange(&startTime, &endTime, &lowFreq, &highFreq);
    // A view taller than the canvas reaches below 0 Hz.
    const KoViewRange shown{startTime, endTime, std::max(lowFreq, 0.0f), highFreq};
    std::optional<KoViewRange> asked;
    {
        KoViewRangeDialog dialog(this, KoViewRangeTextsOf(shown));
        if (dialog.ShowModal() == kButtonOK)
            asked = KoAcceptViewRange(dialog.Texts());
    }
    if (asked)
        mScroller->ShowRange(float(asked->startTime), float(asked->endTime), float(asked->lowFrequency),
                             float(asked->highFrequency));
    SetFocus();
}

void KoDocument::OnSetAmplitudeRange(wxCommandEvent&)
{
    KoAmplitudeRangeTexts texts = KoAmplitudeRangeTextsOf(mView->Scale().mAmplitudeRange);
    {
        KoAmplitudeRangeDialog dialog(this, texts);
        if (dialog.ShowModal() != kButtonOK)
            return;
        texts = dialog.Texts();
    }
    const std::optional<KoAmplitudeRange> range = KoAcceptAmplitudeRange(texts);
    if (!range) {
        ShowMessageDialog("The floor (or none) must lie below the ceiling, both numbers of dB.", wxEmptyString,
                          wxOK | wxICON_INFORMATION, this);
    } else {
        // Every view draws with the setting.
        KoSetAmplitudeRangeSetting(*range);
        for (KoDocument* document : sWindowList)
            document->mView->SetAmplitudeRange(*range);
    }
    SetFocus();
}

void KoDocument::OnScroll(wxScrollEvent& event)
{
    mScroller->OnScroll(event);
}

void KoDocument::OnScrollStep(wxCommandEvent& event)
{
    struct Step {
        wxEventType type;
        int orientation;
    };
    // Identifiers 42 to 49: right, left, up, down by a line; left, right,
    // up, down by a page.
    static const Step kSteps[] = {
        {wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL}, {wxEVT_SCROLL_LINEUP, wxHORIZONTAL},
        {wxEVT_SCROLL_LINEUP, wxVERTICAL},     {wxEVT_SCROLL_LINEDOWN, wxVERTICAL},
        {wxEVT_SCROLL_PAGEUP, wxHORIZONTAL},   {wxEVT_SCROLL_PAGEDOWN, wxHORIZONTAL},
        {wxEVT_SCROLL_PAGEUP, wxVERTICAL},     {wxEVT_SCROLL_PAGEDOWN, wxVERTICAL},
    };
    const int index = event.GetId() - kCmdScrollRight;
    if (index < 0 || index >= static_cast<int>(std::size(kSteps)))
        return;
    const Step& step = kSteps[index];
    wxScrollEvent scroll(step.type, step.orientation == wxHORIZONTAL ? kHorizontalScrollBarId : kVerticalScrollBarId,
                         0, step.orientation);
    mScroller->OnScroll(scroll);
}

void KoDocument::OnScrollHomeEnd(wxCommandEvent& event)
{
    const wxSize canvas = mView->GetVirtualSize();
    const wxSize client = mView->GetClientSize();
    const int x = event.GetId() == kCmdScrollEnd ? canvas.x - client.x : 0;
    mScroller->SetScroll(x, canvas.y - client.y, true);
}

void KoDocument::OnToolSelected(wxCommandEvent& event)
{
    KoToolModel::DoSetTool(event.GetId(), true);
    mView->AdjustCursor();
}

void KoDocument::DoEnableDisableUI()
{
    if (sCurrentDocument == this)
        KoInfoWindow::Refresh(this);
    UpdateWindowUI(wxUPDATE_UI_NONE);
    // The floating windows show state the last action may have changed (an
    // Alt-scrub sets the engine's pitch behind the transport's back).
    KoTransportWindow::ShowEngineSettingsEverywhere();
    if (KoFloatingWindows::sStatusWindow)
        KoFloatingWindows::sStatusWindow->Refresh();
}

