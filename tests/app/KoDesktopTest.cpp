// KORVO on the desktop: files dropped on any of its windows open as they do
// from Open, File > Open Recent, Help > KORVO Help and Help > Keyboard
// Shortcuts. The expectations come from the same tables the program reads
// (the tool model, the menus, the accelerators), never from a list of keys
// of their own.

#include "KoAppFixture.h"
#include "KoModelFixtures.h"

#include "app/KoAnalyzeDialog.h"
#include "app/KoConsole.h"
#include "app/KoHelp.h"
#include "appkit/KoMenus.h"
#include "appkit/KoRecentFiles.h"
#include "app/KoShortcutsWindow.h"
#include "view/KoFileDrop.h"
#include "view/KoFloatingWindows.h"
#include "floating/KoStatusWindow.h"
#include "view/KoToolModel.h"
#include "floating/KoToolWindow.h"

#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

// An example sound from the build's examples directory; a drop of it is expected to bring up the
// analysis dialog, not open a document.
const wxString kChord = wxString::FromUTF8(std::string(KORVO_EXAMPLES_DIR) + "/chord.wav");

class KoDesktopTest : public KoAppTest {
protected:
    void SetUp() override
    {
        // The recent list is emptied after the base setup, so every test counts Open Recent
        // entries from an empty list.
        KoAppTest::SetUp();
        KoRecentFiles::Clear();
    }

    // Drops the files on the window through its drop target, as the toolkit
    // does at the end of a drag.
    static bool Drop(wxWindow* window, const wxArrayString& files)
    {
        // A window without a wxFileDropTarget fails here and names the window; Drop then returns
        // false instead of dereferencing null.
        auto* target = dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
        EXPECT_TRUE(target) << window->GetLabel();
        // 10, 10 is just a point inside the window. The handler's own return value is passed back
        // to the caller.
        return target && target->OnDropFiles(10, 10, files);
    }

    // A document with two partials saved with File > Save As.
    wxString SavedDocument(const std::string& name)
    {
        KoDocument* document = NewDocument();
        // Two partials are enough for the opening tests, which check for a partial count of 2.
        auto partials = std::make_unique<Ko_ParSet>(4, true);
        partials->AppendElem(MakeRamp(20, 0.0f, 0.01f, 200, 4).release());
        partials->AppendElem(MakeRamp(30, 0.1f, 0.01f, 600, 4).release());
        partials->UpdateTimeSet();
        document->SetPartials(partials, true);
        // Marked dirty so the check after Save As shows that saving cleared the flag.
        document->SetDirty(true);
        const wxString path = wxString::FromUTF8(mTemp.File(name));
        // Answer is given the path before the command runs, so Save As finds a file name when it
        // asks for one.
        Answer(path);
        EXPECT_TRUE(Command(document, kCmdSaveAs));
        EXPECT_FALSE(document->IsDirty());
        return path;
    }

    // The Open Recent submenu of a window's menu bar, as (id, label) pairs;
    // separators have id -1.
    static std::vector<std::pair<int, wxString>> RecentMenu(wxFrame* frame)
    {
        std::vector<std::pair<int, wxString>> entries;
        // FindItem searches the whole menu bar, submenus included, so it finds Open Recent inside
        // File.
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kCmdOpenRecent);
        EXPECT_TRUE(item && item->GetSubMenu());
        if (!item || !item->GetSubMenu())
            return entries;
        for (const wxMenuItem* entry : item->GetSubMenu()->GetMenuItems())
            entries.emplace_back(entry->IsSeparator() ? -1 : entry->GetId(), entry->GetItemLabelText());
        return entries;
    }
};

TEST_F(KoDesktopTest, ASoundDroppedOnAnyWindowOpensTheAnalysisDialogForIt)
{
    KoDocument* document = NewDocument();
    // Each window is looked up through a lambda when its turn comes, so the pointer belongs to the
    // window alive at that moment.
    const std::pair<const char*, std::function<wxWindow*()>> windows[] = {
        {"document", [&] { return document; }},
        {"tool palette", [] { return KoFloatingWindows::sToolWindow; }},
        {"status", [] { return KoFloatingWindows::sStatusWindow; }},
        {"transport", [] { return KoFloatingWindows::sTransportWindow; }},
        {"console", [] { return KoApp::sConsole; }},
        {"no-document window", [] { return gMacToplevel; }},
    };
    for (const auto& [name, windowOf] : windows) {
        // Names the window in any failure raised in this pass of the loop.
        SCOPED_TRACE(name);
        wxWindow* window = windowOf();
        ASSERT_TRUE(window);
        wxString shownFor;
        // The drop block runs while the expected analysis dialog is answered with Cancel, and the
        // lambda records the path the dialog was opened for.
        wxTEST_DIALOG(
            {
                ASSERT_TRUE(Drop(window, wxArrayString(1, &kChord)));
                // The dialog waits until the drop has finished.
                EXPECT_TRUE(shownFor.empty());
                EXPECT_TRUE(KoYieldUntil([&] { return !shownFor.empty(); }));
            },
            KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL, [&](KoAnalyzeDialog* dialog) { shownFor = dialog->mPath; }));
        EXPECT_EQ(shownFor, kChord);
        // Only the document made at the start remains, because cancelling the analysis adds none.
        EXPECT_EQ(Documents().size(), 1u);  // cancelled: no new document
    }
}

TEST_F(KoDesktopTest, APartialFileDroppedOpensAsADocumentAndHeadsOpenRecent)
{
    const wxString path = SavedDocument("dropped.sdif");
    // Closing every document and clearing the list after the save means the single entry checked
    // below can only come from the drop.
    CloseAllDocuments();
    KoRecentFiles::Clear();
    ASSERT_TRUE(Drop(KoFloatingWindows::sToolWindow, wxArrayString(1, &path)));
    // The open is finished by yielding to the event loop, not inside OnDropFiles, so the test
    // waits for the document to appear.
    ASSERT_TRUE(KoYieldUntil([] { return Documents().size() == 1; }));
    EXPECT_EQ(Documents()[0]->GetTitle(), "dropped.sdif");
    EXPECT_EQ(Documents()[0]->Partials()->PartialCount(), 2);
    EXPECT_EQ(KoRecentFiles::Files(), std::vector<wxString>{path});
}

TEST_F(KoDesktopTest, OpenRecentListsTheSavedFilesNewestFirstInEveryFileMenuAndReopensThem)
{
    const wxString first = SavedDocument("first.sdif");
    const wxString second = SavedDocument("second.sdif");
    // The later save heads the list: second, then first.
    EXPECT_EQ(KoRecentFiles::Files(), (std::vector<wxString>{second, first}));

    // Every File menu shows the same list, Clear Menu at the foot.
    KoDocument* later = NewDocument();
    // Two document windows, one made after both saves, and the no-document window are all checked,
    // so each menu bar must carry the same list.
    for (wxFrame* frame : {static_cast<wxFrame*>(Documents()[0]), static_cast<wxFrame*>(later), gMacToplevel}) {
        const auto entries = RecentMenu(frame);
        // Four entries: the two files, a separator and Clear Menu.
        ASSERT_EQ(entries.size(), 4u) << frame->GetTitle();
        EXPECT_EQ(entries[0].first, kCmdRecentFirst);
        // StartsWith is used because the label may carry more than the file name.
        EXPECT_TRUE(entries[0].second.StartsWith("second.sdif")) << entries[0].second;
        EXPECT_EQ(entries[1].first, kCmdRecentFirst + 1);
        EXPECT_TRUE(entries[1].second.StartsWith("first.sdif")) << entries[1].second;
        EXPECT_EQ(entries[2].first, -1);
        EXPECT_EQ(entries[3], std::make_pair(int(kCmdClearRecent), wxString("Clear Menu")));
    }

    // Chosen with no document open, the older one opens and moves up.
    CloseAllDocuments();
    // kCmdRecentFirst + 1 is the second entry, first.sdif. Opening it moves it to the head, so the
    // order becomes first, second.
    ASSERT_TRUE(Command(gMacToplevel, kCmdRecentFirst + 1));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->GetTitle(), "first.sdif");
    EXPECT_EQ(Documents()[0]->Partials()->PartialCount(), 2);
    EXPECT_EQ(KoRecentFiles::Files(), (std::vector<wxString>{first, second}));
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
}

TEST_F(KoDesktopTest, AFileThatHasGoneIsTakenOffTheListWithASentence)
{
    const wxString kept = SavedDocument("kept.sdif");
    const wxString gone = SavedDocument("gone.sdif");
    // gone.sdif was saved last, so it heads the list and kCmdRecentFirst now points at a missing
    // file.
    ASSERT_TRUE(std::filesystem::remove(gone.utf8_string()));
    KoDocument* document = Documents()[0];
    ASSERT_TRUE(Command(document, kCmdRecentFirst));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "The document \"gone.sdif\" could not be found.");
    EXPECT_EQ(mErrorBoxes->Boxes()[0].second,
              "It has been moved, renamed or deleted since, so it has been removed from the Open Recent menu.");
    EXPECT_EQ(KoRecentFiles::Files(), std::vector<wxString>{kept});
    // Three menu entries remain: kept.sdif, the separator and Clear Menu.
    EXPECT_EQ(RecentMenu(document).size(), 3u);
    // Only the two saved documents remain, because the missing file opened nothing.
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(KoDesktopTest, OpenRecentKeepsTheLastTenAndClearMenuEmptiesIt)
{
    std::vector<wxString> noted;
    // Each note goes to the front of the expected list as well, mirroring the newest-first order;
    // kMaxFiles + 2 notes overflow the list by two.
    for (size_t i = 0; i < KoRecentFiles::kMaxFiles + 2; ++i) {
        noted.insert(noted.begin(), wxString::FromUTF8(mTemp.File("piece" + std::to_string(i) + ".sdif")));
        KoRecentFiles::Note(noted.front());
    }
    // Noting a listed file again moves it up instead of listing it twice.
    KoRecentFiles::Note(noted[3]);
    // Moves element 3 to the front and shifts 0 to 2 down one. If kMaxFiles is 10, [piece11,
    // piece10, piece9, piece8] becomes [piece8, piece11, piece10, piece9], and the resize then
    // drops piece1 and piece0.
    std::rotate(noted.begin(), noted.begin() + 3, noted.begin() + 4);
    noted.resize(KoRecentFiles::kMaxFiles);
    EXPECT_EQ(KoRecentFiles::Files(), noted);
    // The full list plus the separator and Clear Menu.
    EXPECT_EQ(RecentMenu(gMacToplevel).size(), KoRecentFiles::kMaxFiles + 2);

    ASSERT_TRUE(Command(gMacToplevel, kCmdClearRecent));
    EXPECT_TRUE(KoRecentFiles::Files().empty());
    const auto entries = RecentMenu(gMacToplevel);
    // Once the list is cleared only Clear Menu is left, with no separator, and it is disabled.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, kCmdClearRecent);
    EXPECT_FALSE(gMacToplevel->GetMenuBar()->IsEnabled(kCmdClearRecent));
}

TEST_F(KoDesktopTest, HelpOpensTheUserGuideInTheBrowser)
{
    std::vector<wxString> urls;
    // std::exchange puts a recorder in place of the URL opener and keeps the old one. The old one
    // is restored before the ASSERTs, so a failing assert cannot leave the recorder installed.
    const auto browser = std::exchange(KoHelp::sOpenUrl, [&](const wxString& url) {
        urls.push_back(url);
        return true;
    });
    EXPECT_TRUE(Command(gMacToplevel, kCmdHelp));
    KoDocument* document = NewDocument();
    EXPECT_TRUE(Command(document, kCmdHelp));
    KoHelp::sOpenUrl = browser;
    ASSERT_EQ(urls.size(), 2u);
    // The no-document window and a document window open the same guide.
    EXPECT_EQ(urls[0], urls[1]);
    EXPECT_TRUE(urls[0].StartsWith("file://")) << urls[0];
    const wxFileName guide = wxFileName::URLToFileName(urls[0]);
    EXPECT_TRUE(guide.FileExists()) << guide.GetFullPath();
    EXPECT_EQ(guide.GetFullName(), "index.html");
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
}

// The rows of the window as shown: (key, command).
std::vector<std::pair<wxString, wxString>> ShownRows()
{
    std::vector<std::pair<wxString, wxString>> rows;
    // Reads the shortcuts window's list control directly: column 0 holds the key text and column 1
    // the command.
    wxListCtrl* list = KoShortcutsWindow::sWindow->mList;
    for (long i = 0; i < list->GetItemCount(); ++i)
        rows.emplace_back(list->GetItemText(i, 0), list->GetItemText(i, 1));
    return rows;
}

// True only if a single row satisfies both predicates, so a key and its command must appear on the
// same row.
bool TableShows(const std::vector<std::pair<wxString, wxString>>& rows, const std::function<bool(const wxString&)>& key,
           const std::function<bool(const wxString&)>& command)
{
    for (const auto& [shownKey, shownCommand] : rows) {
        if (key(shownKey) && command(shownCommand))
            return true;
    }
    return false;
}

// Whether the toolkit reads the text as this key.
std::function<bool(const wxString&)> IsKey(int flags, int keyCode)
{
    return [=](const wxString& text) {
        wxAcceleratorEntry entry;
        // The shown text is parsed the way the toolkit parses accelerators. Flags must match
        // exactly, while key codes are compared upper-cased, so a row reading a matches a tool key
        // of A.
        return !text.empty() && entry.FromString(text) && entry.GetFlags() == flags
               && std::toupper(entry.GetKeyCode()) == std::toupper(keyCode);
    };
}

TEST_F(KoDesktopTest, KeyboardShortcutsShowsEveryToolKeyMenuShortcutAndViewKey)
{
    ASSERT_TRUE(Command(gMacToplevel, kCmdKeyboardShortcuts));
    ASSERT_TRUE(KoShortcutsWindow::sWindow);
    EXPECT_TRUE(KoShortcutsWindow::sWindow->IsShown());
    const auto rows = ShownRows();
    const auto any = [](const wxString&) { return true; };

    // Every tool that can be chosen, by name, with the key its row of the
    // tool model gives it.
    for (const KoToolInfo& tool : KoToolModel::Tools()) {
        // Disabled tools and tools with an empty name are not expected in the table.
        if (!tool.enabled || !*tool.name)
            continue;
        const wxString name = wxString::FromUTF8(tool.name);
        const auto isName = [&](const wxString& command) { return command == name; };
        // A tool that has a key must show it without modifiers next to its name; a tool without
        // one needs only to appear by name.
        if (tool.key)
            EXPECT_TRUE(TableShows(rows, IsKey(wxACCEL_NORMAL, tool.key), isName)) << tool.name << " " << tool.key;
        else
            EXPECT_TRUE(TableShows(rows, any, isName)) << tool.name;
    }
    // Every key of the accelerator table the document windows are given.
    for (const KoAcceleratorSpec& key : KoAcceleratorSpecs())
        EXPECT_TRUE(TableShows(rows, IsKey(key.flags, key.keyCode), any)) << key.command;
    // Every shortcut of the menus, beside its item.
    for (const KoMenuSpec& menu : KoMenuSpecs()) {
        for (const KoMenuEntry& entry : menu.entries) {
            // A menu label carries its shortcut after a tab, and entries without a tab have
            // nothing to check.
            const char* tab = std::strchr(entry.label, '\t');
            if (!tab)
                continue;
            // A label such as "&Open...\tCtrl+O" gives the item "Open..." once it is trimmed and
            // its & marks are dropped. The key text is the part after the tab, compared exactly,
            // and the command must end with "> " plus the item.
            const wxString item = wxString::FromUTF8(std::string(entry.label, tab)).Strip(wxString::both);
            wxString plainItem = item;
            plainItem.Replace("&", "");
            EXPECT_TRUE(TableShows(rows, [&](const wxString& text) { return text == wxString::FromUTF8(tab + 1); },
                              [&](const wxString& command) { return command.EndsWith("> " + plainItem); }))
                << entry.label;
        }
    }

    // Asked again, the same window comes up.
    KoShortcutsWindow* window = KoShortcutsWindow::sWindow;
    // A second request raises the existing window instead of making another.
    ASSERT_TRUE(Command(gMacToplevel, kCmdKeyboardShortcuts));
    EXPECT_EQ(KoShortcutsWindow::sWindow, window);
    // sWindow is cleared only after the closed window has been flushed.
    window->Close();
    FlushDestroyed();
    EXPECT_EQ(KoShortcutsWindow::sWindow, nullptr);
}

}
