// The document frame's menus and accelerators, checked against the program's
// command vocabulary written out here on its own.

#include "KoAppFixture.h"

#include "appkit/KoMenus.h"

#include <wx/menu.h>

#include <memory>
#include <string>

namespace {

// One expected menu entry: 'n' normal item, 'c' check item, '-' separator,
// '>' a submenu whose entries follow up to '<'.
struct Entry {
    // ExpectMenu switches on this letter; a '<' entry is never matched against a menu item, it
    // only ends the run of a submenu's entries.
    char kind;
    // Compared with the item's id for 'n', 'c' and '>' entries; separators and '<' entries carry
    // 0, which is never checked.
    int id;
    // The full label as GetItemLabel returns it, with '&' mnemonics and the shortcut after a tab;
    // a tab in it means the item must report an accelerator, no tab means it must report none.
    const char* label;
};

// One top-level menu: the title is compared with the menu bar's label, and the entries form one
// flat list in which each submenu's entries sit between its '>' and a '<'.
struct MenuCase {
    const char* title;
    std::vector<Entry> entries;
};

// Built once as a function-local static; the vector's order is the menu bar's order, so index 6 is
// the Window menu that the other tests look up.
const std::vector<MenuCase>& ExpectedMenus()
{
    static const std::vector<MenuCase> menus = {
        {"&File",
         {{'n', 5002, "&New\tCtrl+N"},
          {'n', 0, "&New From Selection\tCtrl+Alt+N"},
          {'n', 5000, "&Open...\tCtrl+O"},
          {'>', 3000, "Open Recent"},
          {'n', 3011, "Clear Menu"},
          {'<', 0, ""},
          {'n', 5001, "Close\tCtrl+W"},
          {'n', 5018, "Close All"},
          {'-', 0, ""},
          {'n', 5003, "&Save\tCtrl+S"},
          {'n', 5004, "Save As...\tCtrl+Shift+S"},
          {'n', 1, "Save A Copy As...\tCtrl+Alt+S"},
          {'n', 5005, "Revert..."},
          {'-', 0, ""},
          {'n', 2, "Import From..."},
          {'n', 3, "Import\tCtrl+Shift+I"},
          {'-', 0, ""},
          {'n', 4, "Export\tCtrl+R"},
          {'n', 5, "Export As...\tCtrl+Shift+R"},
          {'n', 6, "Export Copy As..."},
          {'>', 7, "Export Format"},
          {'c', 7000, "SDIF 1TRC"},
          {'c', 7001, "ATS"},
          {'c', 7002, "OM Text"},
          {'<', 0, ""},
          {'n', 8, "Export Options..."},
          {'-', 0, ""},
          {'n', 90, "Locate Sound File..."},
          {'n', 94, "Export Residual..."},
          {'-', 0, ""},
          {'n', 5006, "E&xit"}}},
        {"&Edit",
         {{'n', 5007, "Undo\tCtrl+Z"},
          {'n', 5008, "Redo\tCtrl+Shift+Z"},
          {'-', 0, ""},
          {'n', 5030, "Cut\tCtrl+X"},
          {'n', 5031, "Copy\tCtrl+C"},
          {'n', 5032, "Paste\tCtrl+V"},
          {'n', 5033, "Clear\tCtrl+B"},
          {'n', 5036, "Select All\tCtrl+A"},
          {'-', 0, ""},
          {'n', 9, "Insert\tCtrl+Alt+V"},
          {'n', 10, "Split\tCtrl+Alt+B"},
          {'n', 11, "Slice\tCtrl+Alt+X"},
          {'n', 12, "Join\tCtrl+J"},
          {'-', 0, ""},
          {'n', 13, "Fix Selection Gaps"},
          {'n', 14, "Select Harmonics..."},
          {'n', 15, "Select By Rule..."},
          {'-', 0, ""},
          {'n', 5019, "Preferences...+Ctrl+,"}}},
        {"&Sound",
         {{'n', 16, "Analyze...\tCtrl+L"},
          {'n', 17, "Synthesize With Phase...\tCtrl+Shift+L"},
          {'n', 18, "Extract Spectral Envelope...\tCtrl+Alt+L"},
          {'n', 19, "Morph..."},
          {'-', 0, ""},
          {'n', 20, "Synthesize To File\tCtrl+Y"},
          {'n', 21, "Synthesize To New File...\tCtrl+Shift+Y"},
          {'n', 22, "Synthesize Realtime"},
          {'n', 91, "Play Original Sound"},
          {'n', 93, "Play Residual"},
          {'n', 92, "Compare\tCtrl+K"},
          {'-', 0, ""},
          {'>', 23, "Speed..."},
          {'c', 24, "1x"},
          {'c', 25, "2x"},
          {'c', 26, "0.5x"},
          {'c', 27, "0.25x"},
          {'c', 28, "0.125x"},
          {'c', 29, "Other..."},
          {'<', 0, ""},
          {'n', 30, "Transposition..."}}},
        {"&View",
         {{'n', 35, "Zoom In\tCtrl+]"},
          {'n', 36, "Zoom Out\tCtrl+["},
          {'n', 31, "Zoom In Time\tCtrl+Right"},
          {'n', 32, "Zoom Out Time\tCtrl+Left"},
          {'n', 33, "Zoom In Frequency\tCtrl+Up"},
          {'n', 34, "Zoom Out Frequency\tCtrl+Down"},
          {'-', 0, ""},
          {'n', 38, "Set View Range..."},
          {'n', 39, "Set Amplitude Range..."},
          {'-', 0, ""},
          {'c', 40, "Show Fundamental Frequency"},
          {'n', 41, "Show Average Frequencies"},
          {'-', 0, ""},
          {'c', 85, "Show Spectrogram"},
          {'n', 86, "Spectrogram Settings..."}}},
        {"&Transform",
         {{'n', 56, "Transpose...\tCtrl+T"},
          {'n', 57, "Change Amplitude...\tCtrl+M"},
          {'-', 0, ""},
          {'n', 58, "Time Stretch...\tCtrl+E"},
          {'n', 59, "Time Offset..."},
          {'n', 60, "Time Reverse"},
          {'n', 61, "Time Warp..."},
          {'-', 0, ""},
          {'n', 62, "Frequency Warp..."},
          {'n', 63, "Frequency Shift..."},
          {'n', 64, "Frequency Flip"},
          {'n', 65, "Frequency Smooth..."},
          {'n', 66, "Frequency Modulate..."},
          {'-', 0, ""},
          {'n', 67, "Flatten Amplitude..."},
          {'n', 68, "Apply Spectral Envelope..."},
          {'n', 69, "Generate Partials..."}}},
        {"&Help",
         {{'n', 5009, "KORVO Help\tF1"},
          {'n', 3012, "Keyboard Shortcuts"},
          {'-', 0, ""},
          {'n', 5013, "About KORVO..."}}},
        {"&Window",
         {{'-', 0, ""},
          {'n', 70, "Tools\tShift-T"},
          {'n', 71, "Transport\tShift-R"},
          {'n', 72, "Status\tShift-S"},
          {'n', 73, "Get Info\tShift-I"},
          {'n', 74, "Console\tShift-C"}}},
    };
    return menus;
}

// Compares a menu with entries [first, ...) up to the end or a '<'; returns
// the index after the entries used.
size_t ExpectMenu(const wxMenu* menu, const std::vector<Entry>& entries, size_t first, const std::string& where)
{
    // i walks the entry list and position walks the menu's items; they move together except at a
    // submenu. For File, the '>' at entry 3 recurses from entry 4, compares Clear Menu, stops on
    // the '<' at entry 5 and returns 5; the loop's ++i then moves on to Close at entry 6, which is
    // position 4.
    size_t i = first;
    size_t position = 0;
    for (; i < entries.size() && entries[i].kind != '<'; ++i, ++position) {
        const Entry& e = entries[i];
        const std::string at = where + " entry " + std::to_string(position);
        // Stops before FindItemByPosition is asked past the end; returning entries.size() also
        // ends every enclosing call, because their loops see i at the end.
        if (position >= menu->GetMenuItemCount()) {
            ADD_FAILURE() << at << " missing";
            return entries.size();
        }
        const wxMenuItem* item = menu->FindItemByPosition(position);
        // For a separator only its kind is checked, not its id or label.
        if (e.kind == '-') {
            EXPECT_TRUE(item->IsSeparator()) << at;
            continue;
        }
        EXPECT_EQ(item->GetId(), e.id) << at;
        EXPECT_EQ(item->GetItemLabel().utf8_string(), e.label) << at;
        // Every item, submenus included, must have an empty help string.
        EXPECT_EQ(item->GetHelp(), wxString()) << at;
        if (e.kind == '>') {
            if (!item->IsSubMenu()) {
                ADD_FAILURE() << at << " is no submenu";
                // Comparing the nested entries against a plain item would only add false failures,
                // so the whole comparison stops here.
                return entries.size();
            }
            // The recursive call returns the index of the matching '<'; continue then steps past
            // it.
            i = ExpectMenu(item->GetSubMenu(), entries, i + 1, at + " > " + e.label);
            continue;
        }
        EXPECT_FALSE(item->IsSubMenu()) << at;
        // '>' entries were handled above, so here the kind is only 'n' or 'c'.
        EXPECT_EQ(item->GetKind(), e.kind == 'c' ? wxITEM_CHECK : wxITEM_NORMAL) << at;
        // The shortcut after the tab is one the menu understands and honours.
        const std::string label = e.label;
        // wxMenuItem::GetAccel hands back a new entry that the caller must delete, or null when
        // the label has no shortcut it can parse.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel != nullptr, label.find('\t') != std::string::npos) << at;
    }
    // position counts the entries compared, so a menu with more items than expected fails here.
    EXPECT_EQ(menu->GetMenuItemCount(), position) << where << " has extra entries";
    // An i inside the list points at the '<' that closed this submenu.
    return i < entries.size() ? i : entries.size();
}

// The parameter is an index into both ExpectedMenus and the menu bar.
class KoMenusTest : public KoAppTest, public testing::WithParamInterface<size_t> {};

TEST_P(KoMenusTest, MenuHasItsEntriesInOrder)
{
    wxMenu* windowMenu = nullptr;
    std::vector<wxAcceleratorEntry> accelerators;
    // KoMakeMenus sets windowMenu and appends to accelerators; the test owns the bar and deletes
    // it at the end of the scope.
    std::unique_ptr<wxMenuBar> bar(KoMakeMenus(windowMenu, accelerators));
    // Checked first so that GetParam() is a valid menu index for any instance.
    ASSERT_EQ(bar->GetMenuCount(), ExpectedMenus().size());

    const MenuCase& expected = ExpectedMenus()[GetParam()];
    EXPECT_EQ(bar->GetMenuLabel(GetParam()).utf8_string(), expected.title);
    ExpectMenu(bar->GetMenu(GetParam()), expected.entries, 0, expected.title);
}

// The range is half-open, 0 to 6: one instance for each of the seven expected menus.
INSTANTIATE_TEST_SUITE_P(AllMenus, KoMenusTest, testing::Range<size_t>(0, 7));

TEST_F(KoAppTest, MenusHandOutTheWindowMenuAndItsTrailingCount)
{
    wxMenu* windowMenu = nullptr;
    std::vector<wxAcceleratorEntry> accelerators;
    std::unique_ptr<wxMenuBar> bar(KoMakeMenus(windowMenu, accelerators));
    // The Window menu is the bar's last menu, at index 6.
    EXPECT_EQ(windowMenu, bar->GetMenu(6));
    // 6 is the number of entries expected in the Window menu: one separator and five items.
    EXPECT_EQ(kWindowMenuTrailingCount, 6);

    // "Shift-T" style shortcuts are understood as Shift + letter.
    std::unique_ptr<wxAcceleratorEntry> tools(windowMenu->FindItem(70)->GetAccel());
    // GetAccel gives null when it cannot parse the shortcut, so this must hold before the entry is
    // read.
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->GetFlags(), wxACCEL_SHIFT);
    EXPECT_EQ(tools->GetKeyCode(), 'T');
}

TEST_F(KoAppTest, MenusAppendTheAcceleratorsInOrder)
{
    struct Key {
        int flags;
        int code;
        int command;
    };
    // In the order KoMakeMenus appends them. Two commands have two keys each: 48 by Alt+Up and
    // Page Up, 49 by Alt+Down and Page Down.
    const Key expected[] = {
        {wxACCEL_CTRL, WXK_RIGHT, 31},   {wxACCEL_CTRL, WXK_LEFT, 32},  {wxACCEL_CTRL, WXK_UP, 33},
        {wxACCEL_CTRL, WXK_DOWN, 34},    {wxACCEL_NORMAL, WXK_LEFT, 43}, {wxACCEL_NORMAL, WXK_RIGHT, 42},
        {wxACCEL_NORMAL, WXK_UP, 44},    {wxACCEL_NORMAL, WXK_DOWN, 45}, {wxACCEL_ALT, WXK_LEFT, 46},
        {wxACCEL_ALT, WXK_RIGHT, 47},    {wxACCEL_ALT, WXK_UP, 48},     {wxACCEL_ALT, WXK_DOWN, 49},
        {wxACCEL_NORMAL, WXK_PAGEUP, 48}, {wxACCEL_NORMAL, WXK_PAGEDOWN, 49},
        {wxACCEL_NORMAL, WXK_HOME, 50},  {wxACCEL_NORMAL, WXK_END, 51},
        {wxACCEL_NORMAL, 'a', 2200},     {wxACCEL_NORMAL, 'i', 2201},   {wxACCEL_NORMAL, 'c', 2202},
        {wxACCEL_NORMAL, 'h', 2204},     {wxACCEL_NORMAL, 't', 2205},   {wxACCEL_NORMAL, 'm', 2206},
        {wxACCEL_NORMAL, 'l', 2207},     {wxACCEL_NORMAL, 'e', 2208},   {wxACCEL_NORMAL, 'b', 2209},
        {wxACCEL_NORMAL, 'd', 2212},     {wxACCEL_NORMAL, 'r', 2213},   {wxACCEL_NORMAL, 'g', 2214},
    };
    wxMenu* windowMenu = nullptr;
    // A seeded entry shows that KoMakeMenus appends to the caller's vector instead of replacing
    // its contents.
    std::vector<wxAcceleratorEntry> accelerators{wxAcceleratorEntry(wxACCEL_CTRL, 'Q', 1)};
    std::unique_ptr<wxMenuBar> bar(KoMakeMenus(windowMenu, accelerators));
    // Checked before indexing with i + 1 so that every index in the loop exists.
    ASSERT_EQ(accelerators.size(), 1 + std::size(expected));
    EXPECT_EQ(accelerators[0].GetKeyCode(), 'Q');  // the caller's entries stay first
    for (size_t i = 0; i < std::size(expected); ++i) {
        const wxAcceleratorEntry& entry = accelerators[i + 1];
        EXPECT_EQ(entry.GetFlags(), expected[i].flags) << "entry " << i;
        EXPECT_EQ(entry.GetKeyCode(), expected[i].code) << "entry " << i;
        EXPECT_EQ(entry.GetCommand(), expected[i].command) << "entry " << i;
    }
}

}
