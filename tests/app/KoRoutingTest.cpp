// Where each command goes: the document frame's handlers, the application's,
// or nowhere.

#include "KoAppFixture.h"

#include "app/KoAnalyzeDialog.h"
#include "appkit/KoCommandIds.h"
#include "app/KoConsole.h"
#include "appkit/KoPrefsWindow.h"
#include "view/KoDrawingDrag.h"
#include "analysis/KoWorkerPool.h"
#include "synth/SynthModel.h"

#include <wx/bookctrl.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>

namespace {

// An id that reaches no handler: Command must return false, and the document must keep its window
// count, clean state, title, error boxes and file requests.
TEST_F(KoAppTest, CommandsWithoutHandlerChangeNothing)
{
    KoDocument* document = NewDocument();
    const wxString title = document->GetTitle();
    // Ids listed here must stay unbound; an id that gains a handler fails its EXPECT_FALSE below.
    const int unbound[] = {7};
    for (int id : unbound)
        EXPECT_FALSE(Command(document, id)) << "command " << id;
    // An unhandled command must have no side effect: no new window, no dirty mark, no box and no
    // file dialog.
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(document->GetTitle(), title);
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
    EXPECT_TRUE(mRequests.empty());
}

// Commands whose work comes with the view, the editing commands and playback
// already reach a handler of the document (or the application).
TEST_F(KoAppTest, CommandsWithSlotsReachAHandler)
{
    KoDocument* document = NewDocument();
    // (Other..., Transposition..., Set View Range... and Set Amplitude
    // Range... ask even in an empty document, and Insert inserts whatever the
    // clipboard holds; their own tests try them.)
    // (The sound commands of an empty document ask to locate its sound;
    // KoSourceSoundTest answers them. Compare only says when it works.)
    std::vector<int> slots = {5007, 5008, 5030, 5031, 5032, 5033, 5036, 10, 11, 12, 13, 14, 15, 17, 20, 21, 22, 40,
                              41, 56, 57, 58, 59, 60, 63, 64, 65, 67, 69, 70, 71, 72, 73, 18, 19, 68, 61, 62, 66, 92};
    // The closed ranges add ids in runs: 23 to 28 adds six ids, 31 to 37 seven, and 42 to 51 ten.
    for (int id = 23; id <= 28; ++id)
        slots.push_back(id);
    for (int id = 31; id <= 37; ++id)
        slots.push_back(id);
    for (int id = 42; id <= 51; ++id)
        slots.push_back(id);
    // The tool commands go in as one block, so a tool added between kCmdToolFirst and kCmdToolLast
    // is checked without changing this list.
    for (int id = kCmdToolFirst; id <= kCmdToolLast; ++id)
        slots.push_back(id);
    // Each id must be handled, and the checks after the loop require that none of them opens a
    // window or marks the document dirty.
    for (int id : slots)
        EXPECT_TRUE(Command(document, id)) << "command " << id;
    // Show Spectrogram, on and off again: the setting is every window's.
    // (Spectrogram Settings... asks; its own tests answer.)
    EXPECT_TRUE(Command(document, kCmdShowSpectrogram));
    // Sent a second time so the shared setting ends as it began, and later tests see the same
    // view.
    EXPECT_TRUE(Command(document, kCmdShowSpectrogram));
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_FALSE(document->IsDirty());
}

TEST_F(KoAppTest, NewFromTheDocumentAndFromTheNoDocumentWindow)
{
    // The first New comes from the no-document window while no document exists, so the count is
    // exactly one; the second goes through the document's own frame.
    ASSERT_TRUE(Command(gMacToplevel, kCmdNew));
    ASSERT_EQ(Documents().size(), 1u);
    ASSERT_TRUE(Command(Documents()[0], kCmdNew));
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(KoAppTest, OpenAsksInTheLastOpenDirectoryFromEveryWindow)
{
    KoDocument* document = NewDocument();
    // Set by hand so both requests below can be compared with a known path.
    App().mLastOpenDirectory = mTemp.Path().string();

    // An empty answer cancels the dialog, so each Open only records its request.
    Answer("");
    ASSERT_TRUE(Command(document, kCmdOpen));
    Answer("");
    ASSERT_TRUE(Command(gMacToplevel, kCmdOpen));
    ASSERT_EQ(mRequests.size(), 2u);
    // Both windows must ask with the same message, directory and filters, and with no file name
    // filled in.
    for (const KoFileRequest& request : mRequests) {
        EXPECT_EQ(request.kind, KoFileRequest::kOpen);
        EXPECT_EQ(request.message, "Select an analysis file...");
        EXPECT_EQ(request.directory, mTemp.Path().string());
        EXPECT_EQ(request.fileName, wxString());
        EXPECT_EQ(request.wildcard, "All files (*.*)|*|SDIF files (*.sdif)|*.sdif|ATS files (*.ats)|*.ats|"
                                    "MQ files (*.mq)|*.mq|SNDAN files (*.an)|*.an");
    }
    // Cancelling leaves the directory; choosing a file moves it there even
    // when the file cannot be read.
    EXPECT_EQ(App().mLastOpenDirectory, mTemp.Path().string());
    // A fresh subdirectory gives a path that differs from the recorded one, so a move of the
    // directory can be seen.
    const std::string elsewhere = mTemp.File("sub");
    std::filesystem::create_directory(elsewhere);
    // The file does not exist: the directory still moves, the failed read shows exactly one error
    // box, and no document is added.
    Answer(elsewhere + "/missing.sdif");
    ASSERT_TRUE(Command(document, kCmdOpen));
    EXPECT_EQ(App().mLastOpenDirectory, elsewhere);
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(KoAppTest, AnalyzeRunsTheAnalysisDialog)
{
    KoDocument* document = NewDocument();
    // The callback sets shown only when a KoAnalyzeDialog is the modal dialog, which shows the
    // document's command opened it; Cancel closes it without analysing.
    bool shown = false;
    wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdAnalyze)),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL, [&](KoAnalyzeDialog*) { shown = true; }));
    EXPECT_TRUE(shown);
    // The no-document window opens the same dialog; cancelled there too, the document count stays
    // at one.
    wxTEST_DIALOG(EXPECT_TRUE(Command(gMacToplevel, kCmdAnalyze)),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL));
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(KoAppTest, AboutShowsTheNameAndVersion)
{
    KoDocument* document = NewDocument();
    // KoExpectMessage answers the box with OK and fills seen with its caption, message and style.
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdAbout)), KoExpectMessage(wxID_OK, &seen));
    // Only the start of the caption is checked, so the version text that follows may change.
    EXPECT_TRUE(seen.caption.StartsWith("K O R V O\nVersion ")) << seen.caption;
    EXPECT_EQ(seen.message, wxString());
    EXPECT_TRUE(seen.style & wxICON_INFORMATION);
    EXPECT_TRUE(seen.style & wxOK);
}

TEST_F(KoAppTest, PreferencesCloseWithoutChangingAnything)
{
    KoDocument* document = NewDocument();
    // Both buttons are tried; neither may mark the document dirty or add a window.
    for (int button : {wxID_OK, wxID_CANCEL}) {
        wxString title;
        int pages = 0;
        wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdPreferences)),
                      KoExpectDialog<KoPrefsWindow>(button, [&](KoPrefsWindow* dialog) {
                          title = dialog->GetTitle();
                          // The notebook is looked up by its window name; if it is not found,
                          // pages stays 0 and the page count check fails.
                          if (auto* notebook = dynamic_cast<wxBookCtrlBase*>(dialog->FindWindow("notebook")))
                              pages = static_cast<int>(notebook->GetPageCount());
                      }));
        EXPECT_EQ(title, "Preferences");
        EXPECT_EQ(pages, 4);
    }
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(Documents().size(), 1u);
}

// The Drawing page keeps the drawing tools' settings; the tools read them at
// each press.
TEST_F(KoAppTest, PreferencesKeepTheDrawingSettings)
{
    wxConfigBase* config = wxConfigBase::Get();
    const char* keys[] = {kKoDrawLevelKey, kKoReshapeRadiusKey, kKoBrushRadiusKey, kKoBrushStepKey};
    // With the entries gone the dialog must show the defaults: -20 for the level and 1.0 for the
    // step.
    for (const char* key : keys)
        config->DeleteEntry(key);
    KoDocument* document = NewDocument();
    double shownStep = 0;
    wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdPreferences)),
                  KoExpectDialog<KoPrefsWindow>(wxID_OK, [&](KoPrefsWindow* dialog) {
                      auto* level = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(kKoDrawLevelKey));
                      auto* radius = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(kKoReshapeRadiusKey));
                      auto* step = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(kKoBrushStepKey));
                      // An ASSERT inside the lambda returns only from the lambda; the dialog is
                      // still ended with OK.
                      ASSERT_TRUE(level && radius && step);
                      EXPECT_EQ(level->GetValue(), -20);
                      shownStep = step->GetValue();
                      // The brush radius field is left alone, so OK must not write an entry for
                      // it.
                      level->SetValue(-30);
                      radius->SetValue(60);
                      step->SetValue(2.5);
                  }));
    EXPECT_EQ(shownStep, 1.0);
    const KoDrawSettings stored = KoLoadDrawSettings();
    EXPECT_EQ(stored.drawLevelDb, -30);
    EXPECT_EQ(stored.reshapeRadius, 60);
    EXPECT_EQ(stored.brushRadius, 8);  // untouched: not stored
    EXPECT_EQ(stored.brushStepDb, 2.5f);
    EXPECT_FALSE(config->HasEntry(kKoBrushRadiusKey));
    // Deleted again so later tests start from the defaults.
    for (const char* key : keys)
        config->DeleteEntry(key);
}

// The Analysis page keeps the analysis threads and the partial limit in the
// configuration store; OK stores them and hands the limit to the engine,
// Cancel forgets the edits.
TEST_F(KoAppTest, PreferencesKeepAnalysisThreadsAndThePartialLimit)
{
    wxConfigBase* config = wxConfigBase::Get();
    // With no entries, the engine's limit and the thread count must be at their defaults.
    config->DeleteEntry("analysis-threads");
    config->DeleteEntry("max-partials");
    KoDocument* document = NewDocument();
    ASSERT_NE(gSynthControl, nullptr);
    EXPECT_EQ(gSynthControl->MaxPartials(), SynthModel::kDefaultMaxPartials);
    EXPECT_EQ(KoPreferredAnalysisThreads(), KoDefaultAnalysisThreads());

    const int cores = int(KoDefaultAnalysisThreads());
    // With one core the default is 1, so 2 is used; with more cores 1 is used, which then differs
    // from the core count.
    const int fewer = cores == 1 ? 2 : 1;  // a value that is not the default
    const int limit = SynthModel::kDefaultMaxPartials;
    // One dialog round; the shown values each row expects come from what the rows before it
    // stored.
    struct Edit {
        int button;
        int shownThreads, shownPartials;     // in the fields when the dialog opens
        int threads, partials;               // typed into the fields
        long storedThreads, storedPartials;  // then in the store (-1: no entry)
    };
    // The rows depend on their order: the third stores fewer and 512, so the fourth opens showing
    // them and then stores 63 and 20000, which the checks after the loop read.
    const Edit edits[] = {
        {wxID_OK, cores, limit, cores, limit, -1, -1},  // unchanged: nothing stored
        {wxID_CANCEL, cores, limit, 3, 100, -1, -1},
        {wxID_OK, cores, limit, fewer, 512, fewer, 512},
        {wxID_OK, fewer, 512, 63, 20000, 63, 20000},
    };
    for (const Edit& edit : edits) {
        int shownThreads = 0, shownPartials = 0;
        wxTEST_DIALOG(EXPECT_TRUE(Command(document, kCmdPreferences)),
                      KoExpectDialog<KoPrefsWindow>(edit.button, [&](KoPrefsWindow* dialog) {
                          auto* threads = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow("analysis-threads"));
                          auto* partials = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow("max-partials"));
                          ASSERT_TRUE(threads && partials);
                          shownThreads = threads->GetValue();
                          shownPartials = partials->GetValue();
                          threads->SetValue(edit.threads);
                          partials->SetValue(edit.partials);
                      }));
        EXPECT_EQ(shownThreads, edit.shownThreads) << edit.threads;
        EXPECT_EQ(shownPartials, edit.shownPartials) << edit.partials;
        // Read returns false when the key has no entry, which the table writes as -1.
        long stored = -1;
        EXPECT_EQ(config->Read("analysis-threads", &stored) ? stored : -1, edit.storedThreads) << edit.threads;
        EXPECT_EQ(config->Read("max-partials", &stored) ? stored : -1, edit.storedPartials) << edit.partials;
    }
    EXPECT_EQ(KoPreferredAnalysisThreads(), 63u);
    EXPECT_EQ(KoPreferredMaxPartials(), 20000);
    EXPECT_EQ(gSynthControl->MaxPartials(), 20000);
    // A new document's engine set-up reads the store too.
    gSynthControl->SetMaxPartials(64);
    NewDocument();
    EXPECT_EQ(gSynthControl->MaxPartials(), 20000);

    // Values out of range in the store fall back to the defaults.
    config->Write("analysis-threads", 0L);
    config->Write("max-partials", 1000000L);
    EXPECT_EQ(KoPreferredAnalysisThreads(), KoDefaultAnalysisThreads());
    EXPECT_EQ(KoPreferredMaxPartials(), SynthModel::kDefaultMaxPartials);
    // Entries removed and the engine's limit reset, so later tests start at the defaults.
    config->DeleteEntry("analysis-threads");
    config->DeleteEntry("max-partials");
    gSynthControl->SetMaxPartials(SynthModel::kDefaultMaxPartials);
}

TEST_F(KoAppTest, CloseClosesTheDocument)
{
    KoDocument* document = NewDocument();
    NewDocument();
    ASSERT_TRUE(Command(document, kCmdClose));
    EXPECT_EQ(Documents().size(), 1u);
    // The activation order must drop the closed document as well; an index of -1 means it is not
    // there.
    EXPECT_EQ(KoDocument::ByActivation().Index(document), -1);
}

TEST_F(KoAppTest, ExitQuitsFromTheDocumentAndFromTheNoDocumentWindow)
{
    NewDocument();
    NewDocument();
    // Exit from one of two documents closes both, and it also removes the console and the
    // no-document window.
    ASSERT_TRUE(Command(Documents()[0], kCmdExit));
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(KoApp::sConsole, nullptr);
    EXPECT_EQ(gMacToplevel, nullptr);
    // Pending destruction of the closed windows completes before the shared windows are made
    // again.
    FlushDestroyed();

    // Remakes the console and gMacToplevel, so that Exit can be sent from the no-document window
    // with no document open.
    App().CreateSharedWindows();
    ASSERT_TRUE(Command(gMacToplevel, kCmdExit));
    EXPECT_EQ(KoApp::sConsole, nullptr);
    EXPECT_EQ(gMacToplevel, nullptr);
}

TEST_F(KoAppTest, TheNoDocumentWindowShowsExactlyWhileNoDocumentIsOpen)
{
    ASSERT_TRUE(gMacToplevel);
    EXPECT_TRUE(gMacToplevel->IsShown());
    wxMenuBar* bar = gMacToplevel->GetMenuBar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    using Items = std::vector<std::pair<int, const char*>>;
    // A negative id in the expected list marks a separator; any other entry must match both the id
    // and the label with its accelerator.
    const auto expectItems = [](const wxMenu* menu, const Items& items) {
        // This ASSERT returns from the lambda when the count differs, so FindItemByPosition never
        // runs past the last item.
        ASSERT_EQ(menu->GetMenuItemCount(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const wxMenuItem* item = menu->FindItemByPosition(i);
            if (items[i].first < 0) {
                EXPECT_TRUE(item->IsSeparator());
            } else {
                EXPECT_EQ(item->GetId(), items[i].first);
                EXPECT_EQ(item->GetItemLabel(), items[i].second);
            }
        }
    };
    expectItems(bar->GetMenu(0), {{5002, "&New\tCtrl+N"}, {5000, "&Open...\tCtrl+O"}, {3000, "Open Recent"},
                                  {-1, ""}, {16, "Analyze Sound File...\tCtrl+L"}, {-1, ""}, {5006, "E&xit"}});
    expectItems(bar->GetMenu(1), {{5009, "KORVO Help\tF1"}, {3012, "Keyboard Shortcuts"}});

    // Hidden once a document opens and while one of two is left; it shows again only when the last
    // one closes.
    KoDocument* first = NewDocument();
    KoDocument* second = NewDocument();
    EXPECT_FALSE(gMacToplevel->IsShown());
    first->Close();
    EXPECT_FALSE(gMacToplevel->IsShown());
    second->Close();
    EXPECT_TRUE(gMacToplevel->IsShown());
}

TEST_F(KoAppTest, ConsoleCommandBringsTheConsoleBack)
{
    KoDocument* document = NewDocument();
    ASSERT_TRUE(KoApp::sConsole);
    // Closing the console sets KoApp::sConsole to null; the command must then set it again.
    KoApp::sConsole->Close();
    EXPECT_EQ(KoApp::sConsole, nullptr);
    ASSERT_TRUE(Command(document, kCmdShowConsole));
    EXPECT_NE(KoApp::sConsole, nullptr);
}

}
