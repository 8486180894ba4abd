/*
 * Describes the document frame's menu bar and its extra keys as static tables and turns them into
 * wx objects. KoMenuSpecs holds each menu as a flat entry list in which kSubmenu and kEndSubmenu
 * bracket a nested menu. KoMakeMenus walks those tables through AppendEntries, records the Window
 * menu and its entry count, and adds KoAcceleratorSpecs to the caller's list.
 * KoAppendTextLikeShortcuts later scans a built bar for Shift+character shortcuts, and
 * KoMakeNoDocumentMenus builds the smaller bar of the document-less window by hand.
 */
#include "appkit/KoMenus.h"

#include "appkit/KoCommandIds.h"

#include <wx/menu.h>

#include <cstring>
#include <memory>

// Zero until KoMakeMenus builds a Window menu; each such call overwrites it, with 6 for the table
// below (the separator and five items).
int kWindowMenuTrailingCount = 0;

namespace {

using K = KoMenuEntryKind;

// The labels are string literals, so the const char* kept in each entry stays valid for the whole
// run.
KoMenuEntry Item(int id, const char* label) { return {K::kItem, id, label}; }
KoMenuEntry Check(int id, const char* label) { return {K::kCheck, id, label}; }
KoMenuEntry Separator() { return {K::kSeparator, 0, ""}; }
KoMenuEntry Submenu(int id, const char* label) { return {K::kSubmenu, id, label}; }
KoMenuEntry EndSubmenu() { return {K::kEndSubmenu, 0, ""}; }

// The spec table uses this array as the Window menu's title, and KoMakeMenus finds that menu by
// comparing titles with it through strcmp, so both stay in step.
const char kWindowMenuTitle[] = "&Window";

// A menu item whose help string stays empty: the toolkit gives stock items a
// help text of their own, which the frame would show in the status bar over
// the tool hint.
class KoMenuItem : public wxMenuItem {
public:
    KoMenuItem(wxMenu* menu, int id, const wxString& label, wxItemKind kind, wxMenu* submenu = nullptr)
        : wxMenuItem(menu, id, label, wxEmptyString, kind, submenu)
    {
        m_help.clear();
    }
};

// Appends entries [first, end) to menu, recursing into submenus; returns the
// index after the last entry used.
size_t AppendEntries(wxMenu* menu, const std::vector<KoMenuEntry>& entries, size_t first)
{
    // The index is shared with the recursive calls: a submenu's call returns the index just past
    // its kEndSubmenu and this loop resumes there. Example: File's Open Recent is entry 3; the
    // call on its submenu starts at 4, adds Clear Menu, meets kEndSubmenu at 5 and returns 6,
    // where Close is read.
    size_t i = first;
    while (i < entries.size()) {
        // Advancing before the switch means the index returned on kEndSubmenu already points past
        // the marker.
        const KoMenuEntry& entry = entries[i++];
        switch (entry.kind) {
        case K::kItem:
            menu->Append(new KoMenuItem(menu, entry.id, entry.label, wxITEM_NORMAL));
            break;
        case K::kCheck:
            menu->Append(new KoMenuItem(menu, entry.id, entry.label, wxITEM_CHECK));
            break;
        case K::kSeparator:
            menu->AppendSeparator();
            break;
        case K::kSubmenu: {
            auto* submenu = new wxMenu;
            // The submenu is filled before its parent item is created, so that item is appended
            // with a complete submenu; each new item and menu passes to the menu it is appended
            // to.
            i = AppendEntries(submenu, entries, i);
            menu->Append(new KoMenuItem(menu, entry.id, entry.label, wxITEM_NORMAL, submenu));
            break;
        }
        case K::kEndSubmenu:
            // At the top level this ends the menu early: KoMakeMenus ignores the returned index,
            // so entries after a stray marker are not added.
            return i;
        }
    }
    // Reached at the end of the list; a submenu with no closing marker therefore takes every
    // remaining entry of its menu.
    return i;
}

}

const std::vector<KoMenuSpec>& KoMenuSpecs()
{
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid. The order here is menu-bar order, with the Window menu last.
    static const std::vector<KoMenuSpec> menus = {
        {"&File",
         {
             Item(kCmdNew, "&New\tCtrl+N"),
             Item(kCmdNewFromSelection, "&New From Selection\tCtrl+Alt+N"),
             Item(kCmdOpen, "&Open...\tCtrl+O"),
             Submenu(kCmdOpenRecent, "Open Recent"),
             Item(kCmdClearRecent, "Clear Menu"),
             EndSubmenu(),
             Item(kCmdClose, "Close\tCtrl+W"),
             Item(kCmdCloseAll, "Close All"),
             Separator(),
             Item(kCmdSave, "&Save\tCtrl+S"),
             Item(kCmdSaveAs, "Save As...\tCtrl+Shift+S"),
             Item(kCmdSaveCopy, "Save A Copy As...\tCtrl+Alt+S"),
             Item(kCmdRevert, "Revert..."),
             Separator(),
             Item(kCmdImportFrom, "Import From..."),
             Item(kCmdImport, "Import\tCtrl+Shift+I"),
             Separator(),
             Item(kCmdExport, "Export\tCtrl+R"),
             Item(kCmdExportAs, "Export As...\tCtrl+Shift+R"),
             Item(kCmdExportCopyAs, "Export Copy As..."),
             Submenu(kCmdExportFormat, "Export Format"),
             Check(kCmdExportFormatSDIF, "SDIF 1TRC"),
             Check(kCmdExportFormatATS, "ATS"),
             Check(kCmdExportFormatOMText, "OM Text"),
             EndSubmenu(),
             Item(kCmdExportOptions, "Export Options..."),
             Separator(),
             Item(kCmdLocateSound, "Locate Sound File..."),
             Item(kCmdExportResidual, "Export Residual..."),
             Separator(),
             Item(kCmdExit, "E&xit"),
         }},
        {"&Edit",
         {
             Item(kCmdUndo, "Undo\tCtrl+Z"),
             Item(kCmdRedo, "Redo\tCtrl+Shift+Z"),
             Separator(),
             Item(kCmdCut, "Cut\tCtrl+X"),
             Item(kCmdCopy, "Copy\tCtrl+C"),
             Item(kCmdPaste, "Paste\tCtrl+V"),
             Item(kCmdClear, "Clear\tCtrl+B"),
             Item(kCmdSelectAll, "Select All\tCtrl+A"),
             Separator(),
             Item(kCmdInsert, "Insert\tCtrl+Alt+V"),
             Item(kCmdSplit, "Split\tCtrl+Alt+B"),
             Item(kCmdSlice, "Slice\tCtrl+Alt+X"),
             Item(kCmdJoin, "Join\tCtrl+J"),
             Separator(),
             Item(kCmdFixSelectionGaps, "Fix Selection Gaps"),
             Item(kCmdSelectHarmonics, "Select Harmonics..."),
             Item(kCmdSelectByRule, "Select By Rule..."),
             Separator(),
             Item(kCmdPreferences, "Preferences...+Ctrl+,"),
         }},
        {"&Sound",
         {
             Item(kCmdAnalyze, "Analyze...\tCtrl+L"),
             Item(kCmdSynthWithPhase, "Synthesize With Phase...\tCtrl+Shift+L"),
             Item(kCmdExtractEnvelope, "Extract Spectral Envelope...\tCtrl+Alt+L"),
             Item(kCmdMorph, "Morph..."),
             Separator(),
             Item(kCmdSynthFile, "Synthesize To File\tCtrl+Y"),
             Item(kCmdSynthNewFile, "Synthesize To New File...\tCtrl+Shift+Y"),
             Item(kCmdSynthRealtime, "Synthesize Realtime"),
             Item(kCmdPlayOriginal, "Play Original Sound"),
             Item(kCmdPlayResidual, "Play Residual"),
             Item(kCmdCompare, "Compare\tCtrl+K"),
             Separator(),
             Submenu(kCmdSpeed, "Speed..."),
             Check(kCmdSpeed1, "1x"),
             Check(kCmdSpeed2, "2x"),
             Check(kCmdSpeedHalf, "0.5x"),
             Check(kCmdSpeedQuarter, "0.25x"),
             Check(kCmdSpeedEighth, "0.125x"),
             Check(kCmdSpeedOther, "Other..."),
             EndSubmenu(),
             Item(kCmdTransposition, "Transposition..."),
         }},
        {"&View",
         {
             Item(kCmdZoomIn, "Zoom In\tCtrl+]"),
             Item(kCmdZoomOut, "Zoom Out\tCtrl+["),
             Item(kCmdZoomInTime, "Zoom In Time\tCtrl+Right"),
             Item(kCmdZoomOutTime, "Zoom Out Time\tCtrl+Left"),
             Item(kCmdZoomInFrequency, "Zoom In Frequency\tCtrl+Up"),
             Item(kCmdZoomOutFrequency, "Zoom Out Frequency\tCtrl+Down"),
             Separator(),
             Item(kCmdSetViewRange, "Set View Range..."),
             Item(kCmdSetAmplitudeRange, "Set Amplitude Range..."),
             Separator(),
             Check(kCmdShowFundamental, "Show Fundamental Frequency"),
             Item(kCmdShowAverageFrequencies, "Show Average Frequencies"),
             Separator(),
             Check(kCmdShowSpectrogram, "Show Spectrogram"),
             Item(kCmdSpectrogramSettings, "Spectrogram Settings..."),
         }},
        {"&Transform",
         {
             Item(kCmdTranspose, "Transpose...\tCtrl+T"),
             Item(kCmdChangeAmplitude, "Change Amplitude...\tCtrl+M"),
             Separator(),
             Item(kCmdTimeStretch, "Time Stretch...\tCtrl+E"),
             Item(kCmdTimeOffset, "Time Offset..."),
             Item(kCmdTimeReverse, "Time Reverse"),
             Item(kCmdTimeWarp, "Time Warp..."),
             Separator(),
             Item(kCmdFrequencyWarp, "Frequency Warp..."),
             Item(kCmdFrequencyShift, "Frequency Shift..."),
             Item(kCmdFrequencyFlip, "Frequency Flip"),
             Item(kCmdFrequencySmooth, "Frequency Smooth..."),
             Item(kCmdFrequencyModulate, "Frequency Modulate..."),
             Separator(),
             Item(kCmdFlattenAmplitude, "Flatten Amplitude..."),
             Item(kCmdApplyEnvelope, "Apply Spectral Envelope..."),
             Item(kCmdGeneratePartials, "Generate Partials..."),
         }},
        {"&Help",
         {
             Item(kCmdHelp, "KORVO Help\tF1"),
             Item(kCmdKeyboardShortcuts, "Keyboard Shortcuts"),
             Separator(),
             Item(kCmdAbout, "About KORVO..."),
         }},
        {kWindowMenuTitle,
         {
             Separator(),
             Item(kCmdShowTools, "Tools\tShift-T"),
             Item(kCmdShowTransport, "Transport\tShift-R"),
             Item(kCmdShowStatus, "Status\tShift-S"),
             Item(kCmdShowInfo, "Get Info\tShift-I"),
             Item(kCmdShowConsole, "Console\tShift-C"),
         }},
    };
    return menus;
}

const std::vector<KoAcceleratorSpec>& KoAcceleratorSpecs()
{
    // Plain arrows, Alt+arrows, Page Up/Down and Home/End go to the kCmdScroll commands, and plain
    // letters to tool commands counted from kCmdToolFirst; the Ctrl+arrow entries repeat the
    // shortcuts written into the View menu's zoom labels.
    static const std::vector<KoAcceleratorSpec> accelerators = {
        {wxACCEL_CTRL, WXK_RIGHT, kCmdZoomInTime},
        {wxACCEL_CTRL, WXK_LEFT, kCmdZoomOutTime},
        {wxACCEL_CTRL, WXK_UP, kCmdZoomInFrequency},
        {wxACCEL_CTRL, WXK_DOWN, kCmdZoomOutFrequency},
        {wxACCEL_NORMAL, WXK_LEFT, kCmdScrollLeft},
        {wxACCEL_NORMAL, WXK_RIGHT, kCmdScrollRight},
        {wxACCEL_NORMAL, WXK_UP, kCmdScrollUp},
        {wxACCEL_NORMAL, WXK_DOWN, kCmdScrollDown},
        {wxACCEL_ALT, WXK_LEFT, kCmdScrollPageLeft},
        {wxACCEL_ALT, WXK_RIGHT, kCmdScrollPageRight},
        {wxACCEL_ALT, WXK_UP, kCmdScrollPageUp},
        {wxACCEL_ALT, WXK_DOWN, kCmdScrollPageDown},
        {wxACCEL_NORMAL, WXK_PAGEUP, kCmdScrollPageUp},
        {wxACCEL_NORMAL, WXK_PAGEDOWN, kCmdScrollPageDown},
        {wxACCEL_NORMAL, WXK_HOME, kCmdScrollHome},
        {wxACCEL_NORMAL, WXK_END, kCmdScrollEnd},
        {wxACCEL_NORMAL, 'a', kCmdToolFirst + 0},
        {wxACCEL_NORMAL, 'i', kCmdToolFirst + 1},
        {wxACCEL_NORMAL, 'c', kCmdToolFirst + 2},
        {wxACCEL_NORMAL, 'h', kCmdToolFirst + 4},
        {wxACCEL_NORMAL, 't', kCmdToolFirst + 5},
        {wxACCEL_NORMAL, 'm', kCmdToolFirst + 6},
        {wxACCEL_NORMAL, 'l', kCmdToolFirst + 7},
        {wxACCEL_NORMAL, 'e', kCmdToolFirst + 8},
        {wxACCEL_NORMAL, 'b', kCmdToolFirst + 9},
        {wxACCEL_NORMAL, 'd', kCmdToolFirst + 12},
        {wxACCEL_NORMAL, 'r', kCmdToolFirst + 13},
        {wxACCEL_NORMAL, 'g', kCmdToolFirst + 14},
    };
    return accelerators;
}

wxMenuBar* KoMakeMenus(wxMenu*& windowMenu, std::vector<wxAcceleratorEntry>& accelerators)
{
    // The caller owns the bar; each menu built below belongs to the bar once appended.
    auto* bar = new wxMenuBar;
    for (const KoMenuSpec& spec : KoMenuSpecs()) {
        auto* menu = new wxMenu;
        AppendEntries(menu, spec.entries, 0);
        bar->Append(menu, spec.title);
        if (std::strcmp(spec.title, kWindowMenuTitle) == 0) {
            windowMenu = menu;
            // Counted right after building, before anything else is added to the menu, so every
            // entry counted is one of the table's fixed ones.
            kWindowMenuTrailingCount = static_cast<int>(menu->GetMenuItemCount());
        }
    }
    // Appended after whatever the caller's list already holds; the list is never cleared here.
    for (const KoAcceleratorSpec& key : KoAcceleratorSpecs())
        accelerators.emplace_back(key.flags, key.keyCode, key.command);
    return bar;
}

namespace {
// Recurses into submenus so nested items are covered too; an item that carries a submenu is not
// itself checked for a shortcut.
void AppendTextLikeShortcuts(const wxMenu* menu, std::vector<wxAcceleratorEntry>& accelerators)
{
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            AppendTextLikeShortcuts(item->GetSubMenu(), accelerators);
            continue;
        }
        // GetAccel returns a newly allocated entry, or null when the label has no shortcut; the
        // unique_ptr frees it.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        // Only Shift alone with a printable ASCII key from '!' to '~' qualifies, so Ctrl+Shift or
        // Shift+arrow shortcuts are left out. Example: a label ending in \tShift+T gives flags
        // wxACCEL_SHIFT and key 'T', so an entry sending that item's id is added.
        if (accel && accel->GetFlags() == wxACCEL_SHIFT && accel->GetKeyCode() > ' ' && accel->GetKeyCode() < 127)
            accelerators.emplace_back(wxACCEL_SHIFT, accel->GetKeyCode(), item->GetId());
    }
}
}

void KoAppendTextLikeShortcuts(const wxMenuBar* bar, std::vector<wxAcceleratorEntry>& accelerators)
{
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        AppendTextLikeShortcuts(bar->GetMenu(i), accelerators);
}

wxMenuBar* KoMakeNoDocumentMenus()
{
    // Built item by item through wxMenu::Append rather than from the spec table, so these items do
    // not pass through KoMenuItem; kCmdAnalyze sits under File here, with the label Analyze Sound
    // File.
    auto* file = new wxMenu;
    file->Append(kCmdNew, "&New\tCtrl+N");
    file->Append(kCmdOpen, "&Open...\tCtrl+O");
    auto* recent = new wxMenu;
    recent->Append(kCmdClearRecent, "Clear Menu");
    file->Append(kCmdOpenRecent, "Open Recent", recent);
    file->AppendSeparator();
    file->Append(kCmdAnalyze, "Analyze Sound File...\tCtrl+L");
    file->AppendSeparator();
    file->Append(kCmdExit, "E&xit");
    auto* help = new wxMenu;
    help->Append(kCmdHelp, "KORVO Help\tF1");
    help->Append(kCmdKeyboardShortcuts, "Keyboard Shortcuts");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&Help");
    return bar;
}

// Example: Bass & Drums\tmix becomes Bass && Drums mix, which a menu shows as Bass & Drums mix
// with no mnemonic and no shortcut.
wxString KoMenuText(const wxString& title)
{
    wxString text = title;
    text.Replace("&", "&&");
    text.Replace("\t", " ");
    return text;
}
