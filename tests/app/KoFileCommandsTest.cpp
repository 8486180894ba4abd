// The document's file commands row by row: what each does to the document's
// paths, unsaved state, undo history and title, what the file dialogs
// propose, the progress dialogs they run under and the error boxes of their
// failures. Files are real: written by KORVO itself and by csound's atsa.

#include "KoAppFixture.h"
#include "KoAppProcess.h"

#include "KoModelFixtures.h"

#include "appkit/KoProgressDialog.h"
#include "base/KoProgress.h"
#include "document/KoDocumentLogic.h"
#include "app/KoInfoWindow.h"
#include "formats/KoImport.h"

#include <wx/stattext.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>

namespace {

// Records the title and message of the progress dialog each time an
// operation reports progress, then does what the application's sink does.
class KoProgressTitles : public KoProgressSink {
public:
    // Installs itself as the progress sink for its own lifetime and puts back the sink it replaced
    // when destroyed. Each method forwards to that previous sink, so operations behave as in the
    // application while their dialog titles are recorded.
    KoProgressTitles() : mPrevious(KoSetProgressSink(this)) {}
    ~KoProgressTitles() override { KoSetProgressSink(mPrevious); }

    bool HasDialog() const override
    {
        // HasDialog is where the recording happens: while gOpenProgressDialog is open it joins the
        // dialog's title and the label of its last wxStaticText child as "title / message", e.g.
        // "Save / Saving file...".
        if (gOpenProgressDialog) {
            wxString message;
            for (wxWindow* child : gOpenProgressDialog->GetChildren()) {
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    message = text->GetLabel();
            }
            const std::string seen = (gOpenProgressDialog->GetTitle() + " / " + message).utf8_string();
            // Only a change from the last entry is appended, so an operation that reports many
            // times leaves one entry per distinct title and message.
            if (mSeen.empty() || mSeen.back() != seen)
                mSeen.push_back(seen);
        }
        return mPrevious->HasDialog();
    }
    void SetGauge(int value) override { mPrevious->SetGauge(value); }
    void ProcessEvents() override { mPrevious->ProcessEvents(); }
    bool IsCancelled() const override { return mPrevious->IsCancelled(); }

    // Mutable because HasDialog is const; tests clear it to watch a single command.
    mutable std::vector<std::string> mSeen;

private:
    KoProgressSink* mPrevious;
};

class KoFileCommandsTest : public KoAppTest {
protected:
    // A set of two partials of 4 values per point.
    static std::unique_ptr<Ko_ParSet> TwoPartials()
    {
        // 20 points from 0 s and 30 points from 0.1 s, 0.01 s apart, starting at 200 and 600 Hz;
        // the Get Info test depends on these figures.
        auto partials = std::make_unique<Ko_ParSet>(4, true);
        partials->AppendElem(MakeRamp(20, 0.0f, 0.01f, 200, 4).release());
        partials->AppendElem(MakeRamp(30, 0.1f, 0.01f, 600, 4).release());
        partials->UpdateTimeSet();
        return partials;
    }

    // A new document holding TwoPartials, unsaved.
    KoDocument* DocumentWithPartials()
    {
        KoDocument* document = NewDocument();
        auto partials = TwoPartials();
        // Marked dirty as if edited, so Close asks to save and Save writes.
        document->SetPartials(partials, true);
        document->SetDirty(true);
        return document;
    }

    // An SDIF file written by KORVO.
    std::string SavedFile(const std::string& name)
    {
        KoDocument* document = DocumentWithPartials();
        const std::string path = mTemp.File(name);
        // The document is made clean before Close so that no save question appears, and
        // FlushDestroyed removes the closed window so that Documents() is empty again when the
        // test opens the file.
        EXPECT_TRUE(document->DoSaveAs(path, 0, false));
        document->SetDirty(false);
        document->Close();
        FlushDestroyed();
        return path;
    }

    // A real ATS file written by csound's atsa from a sound made with sox.
    std::string AtsFile(const std::string& name)
    {
        const std::string sound = mTemp.File(name + ".wav");
        // The sound is half a second of a 440 Hz sine; atsa's output goes to path + ".log" and it
        // must exit with status 0.
        EXPECT_TRUE(KoMakeSound(sound, "0.5 sine 440 vol 0.5"));
        const std::string path = mTemp.File(name);
        EXPECT_EQ(KoRunCommand("atsa " + KoShellQuote(sound) + " " + KoShellQuote(path), path + ".log", 120), 0);
        return path;
    }

    static void AddUndoStep(KoDocument* document)
    {
        // Records one step that holds the whole set in both the undo and the redo list, between
        // StartRecord and StopRecord, so UndoAvailable becomes true and the tests can see which
        // commands clear the history.
        KoUndoManager* undo = document->UndoManager();
        undo->StartRecord();
        undo->DoRecordEditAll(*document->Partials(), KoUndoManager::kUndoList);
        undo->DoRecordEditAll(*document->Partials(), KoUndoManager::kRedoList);
        undo->StopRecord();
        ASSERT_TRUE(undo->UndoAvailable());
    }

    // Expected document state: the three paths as UTF-8 (empty when unset), the unsaved flag,
    // whether an undo is available, and the window title.
    struct State {
        std::string savePath;
        std::string importPath;
        std::string exportPath;
        bool dirty;
        bool undo;
        std::string title;
    };

    static void ExpectState(KoDocument* document, const State& expected)
    {
        EXPECT_EQ(document->mSavePath.utf8_string(), expected.savePath);
        EXPECT_EQ(document->mImportPath.utf8_string(), expected.importPath);
        EXPECT_EQ(document->mExportPath.utf8_string(), expected.exportPath);
        EXPECT_EQ(document->IsDirty(), expected.dirty);
        EXPECT_EQ(document->UndoManager()->UndoAvailable(), expected.undo);
        EXPECT_EQ(document->GetTitle().utf8_string(), expected.title);
    }

    // Built with the fixture, so every test's progress dialogs are recorded from its start.
    KoProgressTitles mProgress;
};

TEST_F(KoFileCommandsTest, NewDocument)
{
    // A new document has no paths, no changes and no undo, an empty set at an analysis rate of
    // 44100, and the untitled title numbered by the current UntitledCount.
    KoDocument* document = NewDocument();
    ExpectState(document, {"", "", "", false, false, KoUntitledTitle(KoDocument::UntitledCount())});
    EXPECT_EQ(document->Partials()->PartialCount(), 0);
    EXPECT_DOUBLE_EQ(document->mAnalysisRate, 44100.0);
}

TEST_F(KoFileCommandsTest, OpenSDIFSavesBackToTheSameFile)
{
    const std::string path = SavedFile("piece.sdif");
    // Opening an SDIF file makes it the save path and its file name the title, with no changes or
    // undo; its progress dialog appears once and is gone when DoOpen returns.
    App().DoOpen(path);
    ASSERT_EQ(Documents().size(), 1u);
    KoDocument* document = Documents()[0];
    EXPECT_TRUE(document->IsShown());
    ExpectState(document, {path, "", "", false, false, "piece.sdif"});
    EXPECT_EQ(document->Partials()->PartialCount(), 2);
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Open / Opening file..."});
    EXPECT_EQ(gOpenProgressDialog, nullptr);
}

TEST_F(KoFileCommandsTest, OpenOtherFormatHasNoSavePath)
{
    const std::string path = AtsFile("tone.ats");
    // Any other format opens with no save path, so a later Save has to ask for a name.
    App().DoOpen(path);
    ASSERT_EQ(Documents().size(), 1u);
    KoDocument* document = Documents()[0];
    ExpectState(document, {"", "", "", false, false, "tone.ats"});
    EXPECT_GT(document->Partials()->PartialCount(), 0);
}

TEST_F(KoFileCommandsTest, ImportAsksOnceThenReadsTheSameFileAgain)
{
    const std::string path = AtsFile("tone.ats");
    KoDocument* document = DocumentWithPartials();
    document->SetDirty(false);
    AddUndoStep(document);
    const std::string title = document->GetTitle().utf8_string();

    // Import asks once with an open dialog listing the readable formats. The file replaces the
    // partials and becomes the import path; the document is marked changed and its undo step is
    // cleared, while the title stays.
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdImport));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].kind, KoFileRequest::kOpen);
    EXPECT_EQ(mRequests[0].message, "Select an analysis file...");
    EXPECT_EQ(mRequests[0].directory, wxString());
    EXPECT_EQ(mRequests[0].wildcard, "All files (*.*)|*.*|SDIF files (*.sdif)|*.sdif|ATS files (*.ats)|*.ats|"
                                     "MQ files (*.mq)|*.mq|SNDAN files (*.an)|*.an");
    ExpectState(document, {"", path, "", true, false, title});
    const int imported = document->Partials()->PartialCount();
    EXPECT_GT(imported, 0);
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Import / Importing file..."});

    // Import again: no question, the same file.
    document->SetDirty(false);
    // With an import path known, Import reads that file again without a dialog; the partial count
    // matches the first read and the document is marked changed again.
    ASSERT_TRUE(Command(document, kCmdImport));
    EXPECT_EQ(mRequests.size(), 1u);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(document->Partials()->PartialCount(), imported);

    // Import From starts in that file's folder; cancelling forgets the file.
    Answer("");
    // Import From starts in the import file's folder; the empty answer cancels and clears the
    // import path.
    ASSERT_TRUE(Command(document, kCmdImportFrom));
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].directory, mTemp.Path().string());
    EXPECT_EQ(document->mImportPath, wxString());
}

TEST_F(KoFileCommandsTest, RevertAsksFirstThenReadsTheSavedFile)
{
    const std::string path = SavedFile("piece.sdif");
    App().DoOpen(path);
    KoDocument* document = Documents()[0];
    auto changed = std::make_unique<Ko_ParSet>(4, true);
    // Replacing the set with an empty one, marking it changed and adding an undo step gives Revert
    // something to discard.
    document->SetPartials(changed, true);
    document->SetDirty(true);
    AddUndoStep(document);

    KoExpectMessage::Seen seen;
    // Cancelling the question leaves the empty set, the changes and the undo step in place.
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdRevert)), KoExpectMessage(wxID_CANCEL, &seen));
    EXPECT_EQ(seen.caption, "Revert changes to document \"piece.sdif\"?");
    EXPECT_EQ(seen.message, "Reverting will discard all changes made since you last saved.");
    EXPECT_TRUE(seen.style & wxOK);
    EXPECT_TRUE(seen.style & wxCANCEL);
    EXPECT_TRUE(seen.style & wxICON_QUESTION);
    EXPECT_EQ(document->Partials()->PartialCount(), 0);
    ExpectState(document, {path, "", "", true, true, "piece.sdif"});

    mProgress.mSeen.clear();
    // Confirming reads the save path again: two partials, no changes, no undo, and one progress
    // entry "Revert / Reading file...".
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdRevert)), KoExpectMessage(wxID_OK));
    ExpectState(document, {path, "", "", false, false, "piece.sdif"});
    EXPECT_EQ(document->Partials()->PartialCount(), 2);
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Revert / Reading file..."});

    // Nothing to revert once clean.
    ASSERT_TRUE(Command(document, kCmdRevert));
}

TEST_F(KoFileCommandsTest, SaveAsksForANameOnlyTheFirstTime)
{
    KoDocument* document = DocumentWithPartials();
    AddUndoStep(document);
    // Of these name-value pairs only the analysis hop is written to the SDIF file; the file's
    // table holds the analysis rate and the hop as the strings "44100" and "512".
    document->mNameValues = {{kKoAnalysisHopKey, 512.0}, {"other", std::string("not kept")}};
    const std::string title = document->GetTitle().utf8_string();
    const std::string path = mTemp.File("piece.sdif");

    // The first Save asks with a save dialog that has no message or directory, proposes the title
    // plus ".sdif" and is parented to the document. Afterwards the file is both the save path and
    // the title, changes are cleared and the undo step is kept.
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSave));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].kind, KoFileRequest::kSave);
    EXPECT_EQ(mRequests[0].message, wxString());
    EXPECT_EQ(mRequests[0].directory, wxString());
    EXPECT_EQ(mRequests[0].fileName, title + ".sdif");
    EXPECT_EQ(mRequests[0].wildcard, "*.sdif");
    EXPECT_EQ(mRequests[0].parent, document);
    ExpectState(document, {path, "", "", false, true, "piece.sdif"});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Save / Saving file..."});
    // The analysis hop is kept beside the rate, for the export's frame rate.
    KoImportResult saved;
    ASSERT_EQ(KoImportPartialFile(path, saved), KoImportStatus::kImported);
    EXPECT_EQ(saved.table, (KoNameValueTable{{"analysis-srate", std::string("44100")}, {kKoAnalysisHopKey, std::string("512")}}));

    // A clean document is not saved; a dirty one is saved without asking.
    std::filesystem::remove(path);
    // The file was removed, so its absence shows that Save on a clean document writes nothing;
    // once dirty, Save writes to the save path without a new request.
    ASSERT_TRUE(Command(document, kCmdSave));
    EXPECT_FALSE(std::filesystem::exists(path));
    document->SetDirty(true);
    ASSERT_TRUE(Command(document, kCmdSave));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(mRequests.size(), 1u);
    EXPECT_FALSE(document->IsDirty());
}

TEST_F(KoFileCommandsTest, SaveOnACleanUntitledDocumentDoesNothing)
{
    // With neither changes nor a save path, Save opens no dialog at all.
    KoDocument* document = DocumentWithPartials();
    document->SetDirty(false);
    ASSERT_TRUE(Command(document, kCmdSave));
    EXPECT_TRUE(mRequests.empty());
}

TEST_F(KoFileCommandsTest, SaveAsStartsFromTheCurrentFile)
{
    const std::string path = SavedFile("piece.sdif");
    App().DoOpen(path);
    KoDocument* document = Documents()[0];
    AddUndoStep(document);
    const std::string other = mTemp.File("other.sdif");
    Answer(other);
    // Save As starts in the current file's folder with its name; the chosen file becomes the save
    // path and the title, and the undo step is kept.
    ASSERT_TRUE(Command(document, kCmdSaveAs));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].directory, mTemp.Path().string());
    EXPECT_EQ(mRequests[0].fileName, "piece.sdif");
    ExpectState(document, {other, "", "", false, true, "other.sdif"});
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(KoFileCommandsTest, SaveACopyLeavesTheDocumentAsItWas)
{
    const std::string path = SavedFile("piece.sdif");
    App().DoOpen(path);
    KoDocument* document = Documents()[0];
    document->SetDirty(true);
    const std::string copy = mTemp.File("piece copy.sdif");
    mProgress.mSeen.clear();
    Answer(copy);
    // Save a Copy proposes the file name with " copy" before the extension, in its folder. The
    // copy is written under the "Saving copy..." message, and the document keeps its save path,
    // title and unsaved changes.
    ASSERT_TRUE(Command(document, kCmdSaveCopy));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].fileName, "piece copy.sdif");
    EXPECT_EQ(mRequests[0].directory, mTemp.Path().string());
    ExpectState(document, {path, "", "", true, false, "piece.sdif"});
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Save / Saving copy..."});
}

TEST_F(KoFileCommandsTest, ExportProposesTheSoundsNameOnce)
{
    KoDocument* document = DocumentWithPartials();
    AddUndoStep(document);
    // With a source sound known, Export proposes its base name with ".txt": "/sounds/voice.aiff"
    // gives "voice.txt". The export path is set, while the changes, the undo step and the title
    // stay as they were.
    document->mSourcePath = "/sounds/voice.aiff";
    const std::string title = document->GetTitle().utf8_string();
    const std::string path = mTemp.File("voice.txt");

    Answer(path);
    ASSERT_TRUE(Command(document, kCmdExport));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].fileName, "voice.txt");
    EXPECT_EQ(mRequests[0].wildcard, "*.txt");
    ExpectState(document, {"", "", path, true, true, title});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(mProgress.mSeen, std::vector<std::string>{"Export / Exporting file..."});

    // Export writes there again; Export As asks, starting from there.
    std::filesystem::remove(path);
    // A known export path makes Export write without asking; Export As asks, starting in that
    // folder with that name, and cancelling it keeps the export path.
    ASSERT_TRUE(Command(document, kCmdExport));
    EXPECT_TRUE(std::filesystem::exists(path));
    Answer("");
    ASSERT_TRUE(Command(document, kCmdExportAs));
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].directory, mTemp.Path().string());
    EXPECT_EQ(mRequests[1].fileName, "voice.txt");
    EXPECT_EQ(document->mExportPath, path);

    // The exported text reads back as the same partials.
    KoImportResult result;
    // The text frame file reads back through the importer with both partials.
    ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported);
    EXPECT_EQ(result.set->PartialCount(), 2);
}

TEST_F(KoFileCommandsTest, ExportOfAnUntitledDocumentProposesItsTitle)
{
    KoDocument* document = DocumentWithPartials();
    Answer("");
    // Without a source sound the proposal is the document's title plus ".txt"; cancelling sets no
    // export path.
    ASSERT_TRUE(Command(document, kCmdExport));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].fileName, document->GetTitle() + ".txt");
    EXPECT_EQ(document->mExportPath, wxString());
}

TEST_F(KoFileCommandsTest, NewFromSelectionCopiesTheSelectedPoints)
{
    KoDocument* document = DocumentWithPartials();
    document->SetDirty(false);
    // With no selection the command creates no document.
    ASSERT_TRUE(Command(document, kCmdNewFromSelection));
    EXPECT_EQ(Documents().size(), 1u);  // nothing selected: nothing happens

    // AddRange(5, 15) on the 30-point partial selects 10 points, 5 to 14, so the copy holds one
    // partial of 10 points; hasSelection is set on the set as well.
    document->Partials()->Partial(1)->selection.AddRange(5, 15);
    document->Partials()->hasSelection = true;
    ASSERT_TRUE(Command(document, kCmdNewFromSelection));
    ASSERT_EQ(Documents().size(), 2u);
    KoDocument* copy = Documents()[1];
    EXPECT_TRUE(copy->IsShown());
    // The new document is shown, untitled, changed and without undo, while the source stays clean.
    ExpectState(copy, {"", "", "", true, false, KoUntitledTitle(KoDocument::UntitledCount())});
    ASSERT_EQ(copy->Partials()->PartialCount(), 1);
    EXPECT_EQ(copy->Partials()->Partial(0)->PointCount(), 10);
    EXPECT_FALSE(document->IsDirty());
}

// One row of the close prompt: the answer given, whether the save dialog that follows Yes gets a
// file or is cancelled, and whether the document should end up closed and the file written.
struct CloseCase {
    int answer;
    bool chooseFile;
    bool closed;
    bool saved;
};

class KoClosePromptTest : public KoFileCommandsTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(KoClosePromptTest, AnswersDecideWhetherTheDocumentClosesAndIsSaved)
{
    const CloseCase c = GetParam();
    KoDocument* document = DocumentWithPartials();
    const wxString title = document->GetTitle();
    const std::string path = mTemp.File("closing.sdif");
    // Only Yes leads to the save dialog, so only then is an answer queued for it.
    if (c.answer == wxID_YES)
        Answer(c.chooseFile ? path : "");
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(document->Close(), KoExpectMessage(c.answer, &seen));
    EXPECT_EQ(seen.caption, "Save changes to document \"" + title + "\" before closing?");
    EXPECT_EQ(seen.message, " ");
    EXPECT_TRUE(seen.style & wxYES_NO);
    EXPECT_TRUE(seen.style & wxCANCEL);
    EXPECT_TRUE(seen.style & wxICON_QUESTION);
    EXPECT_EQ(Documents().empty(), c.closed);
    EXPECT_EQ(std::filesystem::exists(path), c.saved);
    if (!c.closed) {
        EXPECT_TRUE(document->IsDirty());
    }
}

// Yes with a file saves and closes; Yes with the save dialog cancelled keeps the document open and
// unsaved; No closes without saving; Cancel keeps it open.
INSTANTIATE_TEST_SUITE_P(Answers, KoClosePromptTest,
                         testing::Values(CloseCase{wxID_YES, true, true, true},
                                         CloseCase{wxID_YES, false, false, false},
                                         CloseCase{wxID_NO, false, true, false},
                                         CloseCase{wxID_CANCEL, false, false, false}));

TEST_F(KoFileCommandsTest, QuitStopsAtTheFirstDocumentThatRefuses)
{
    KoDocument* a = NewDocument();
    KoDocument* b = DocumentWithPartials();
    KoDocument* c = NewDocument();
    a->DoActivate(true);
    b->DoActivate(true);
    // DoQuit asks documents from the most recently activated: c is clean and closes without a
    // question, then b asks and its Cancel stops the quit, so a is never reached.
    c->DoActivate(true);  // most recent: c, then b (dirty), then a
    bool quit = true;
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(quit = KoDocument::DoQuit(), KoExpectMessage(wxID_CANCEL, &seen));
    EXPECT_FALSE(quit);
    EXPECT_EQ(seen.caption, "Save changes to document \"" + b->GetTitle() + "\" before closing?");
    EXPECT_EQ(Documents(), (std::vector<KoDocument*>{a, b}));
    // A refused quit leaves the shared windows in place.
    EXPECT_TRUE(KoApp::sConsole);
    EXPECT_TRUE(gMacToplevel);
}

TEST_F(KoFileCommandsTest, CloseAllAsksForEachDirtyDocumentAndStopsAtTheFirstKeptOpen)
{
    KoDocument* a = DocumentWithPartials();
    KoDocument* b = DocumentWithPartials();
    KoDocument* clean = NewDocument();
    a->DoActivate(true);
    b->DoActivate(true);
    // Close All goes in the same order: the clean document closes silently, b's No closes it
    // unsaved, and a's Cancel keeps it open and ends the command.
    clean->DoActivate(true);  // most recent first: clean, b, a
    const wxString titleA = a->GetTitle();
    const wxString titleB = b->GetTitle();
    KoExpectMessage::Seen first;
    KoExpectMessage::Seen second;
    wxTEST_DIALOG(Command(clean, kCmdCloseAll), KoExpectMessage(kButtonNo, &first),
                  KoExpectMessage(kButtonCancel, &second));
    // FlushDestroyed lets closed windows be destroyed before Documents() is checked.
    FlushDestroyed();
    EXPECT_EQ(first.caption, "Save changes to document \"" + titleB + "\" before closing?");
    EXPECT_EQ(second.caption, "Save changes to document \"" + titleA + "\" before closing?");
    EXPECT_EQ(Documents(), (std::vector<KoDocument*>{a}));
    // Unlike Exit, the shared windows stay.
    EXPECT_TRUE(KoApp::sConsole);

    // Sent from a, the only document left, Close All asks once and No closes it.
    wxTEST_DIALOG(Command(a, kCmdCloseAll), KoExpectMessage(kButtonNo));
    FlushDestroyed();
    EXPECT_TRUE(Documents().empty());
}

TEST_F(KoFileCommandsTest, GetInfoShowsTheActiveDocumentsFigures)
{
    KoDocument* analysed = DocumentWithPartials();
    analysed->mAnalysisRate = 48000;
    analysed->mNameValues["creator"] = std::string("atsa");
    KoDocument* empty = NewDocument();
    analysed->DoActivate(true);
    ASSERT_TRUE(Command(analysed, kCmdShowInfo));
    KoInfoWindow* info = KoInfoWindow::Get();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->IsShown());
    using Rows = std::vector<std::pair<wxString, wxString>>;
    // From the two ramps: 20 + 30 = 50 breakpoints; the later partial starts at 0.1 s, and its 30
    // points 0.01 s apart end at 0.39 s, which gives both the duration and the end of the time
    // range; the top frequency, 629 Hz, is on the ramp that starts at 600. Extra name-value pairs
    // such as "creator" follow as rows.
    EXPECT_EQ(info->Rows(), (Rows{{"Document", analysed->GetTitle()},
                                  {"Partials", "2"},
                                  {"Breakpoints", "50"},
                                  {"Duration", "0.390 sec."},
                                  {"Time range", "0.000 to 0.390 sec."},
                                  {"Frequency range", "200.0 to 629.0 Hz"},
                                  {"Analysis rate", "48000 Hz"},
                                  {"creator", "atsa"}}));

    // It follows the active document.
    empty->DoActivate(true);
    // Activating another document refills the rows: no partials and "-" for the duration.
    EXPECT_EQ(info->Rows()[0].second, empty->GetTitle());
    EXPECT_EQ(info->Rows()[1].second, "0");
    EXPECT_EQ(info->Rows()[3].second, "-");
    empty->Close(true);
    FlushDestroyed();
    const KoDocument* current = KoDocument::Current();
    // Once that document closes, the rows follow whichever document is current, or show "none"
    // when there is none.
    EXPECT_EQ(info->Rows()[0].second, current ? current->GetTitle() : wxString("none"));
    info->Close(true);
    FlushDestroyed();
    // After the window closes, Get no longer returns it.
    EXPECT_FALSE(KoInfoWindow::Get());
}

// A save or export that fails says so, naming the file and the reason; the
// document keeps its paths and its unsaved changes, and a close that needed
// the save does not happen.
TEST_F(KoFileCommandsTest, FailedSavesAndExportsShowAnErrorBoxAndKeepTheDocument)
{
    KoDocument* document = DocumentWithPartials();
    const std::string title = document->GetTitle().utf8_string();
    // The folder does not exist, so writing there fails.
    const std::string nowhere = mTemp.File("missing-folder/piece.sdif");

    Answer(nowhere);
    ASSERT_TRUE(Command(document, kCmdSaveAs));
    // The failed save shows one error box that names the file and gives a non-empty reason; paths,
    // changes and title stay, and no progress dialog is left open.
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "Error saving file \"piece.sdif\".");
    EXPECT_FALSE(mErrorBoxes->Boxes()[0].second.empty());
    ExpectState(document, {"", "", "", true, false, title});
    EXPECT_EQ(gOpenProgressDialog, nullptr);

    Answer(mTemp.File("missing-folder/piece.txt"));
    // Export As into the same missing folder fails the same way, with the export message.
    ASSERT_TRUE(Command(document, kCmdExportAs));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 2u);
    EXPECT_EQ(mErrorBoxes->Boxes()[1].first, "Error exporting file \"piece.txt\".");
    ExpectState(document, {"", "", "", true, false, title});

    Answer(nowhere);
    // Yes at the close prompt leads to the failing save, so a third box appears and the document
    // stays open with its changes.
    wxTEST_DIALOG(document->Close(), KoExpectMessage(wxID_YES));
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 3u);
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(document->IsDirty());
}

TEST_F(KoFileCommandsTest, UnreadableAndUnknownFilesShowTheirErrorBoxes)
{
    KoDocument* document = DocumentWithPartials();
    document->SetDirty(false);

    const std::string missing = mTemp.File("gone.sdif");
    const std::string garbage = mTemp.File("noise.dat");
    // Plain text followed by control bytes, under an extension that names no partial format.
    std::ofstream(garbage) << "this is not a partial file of any kind\n\x01\x02\x03";

    Answer(missing);
    // A missing file and an unrecognised one each show their own box, while the document keeps its
    // two partials and stays clean.
    ASSERT_TRUE(Command(document, kCmdImportFrom));
    Answer(garbage);
    ASSERT_TRUE(Command(document, kCmdImportFrom));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 2u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0],
              std::make_pair(std::string("Error opening analysis file \"gone.sdif\"."), std::string(" ")));
    EXPECT_EQ(mErrorBoxes->Boxes()[1],
              std::make_pair(std::string("The format of \"noise.dat\" appears to be invalid."),
                             std::string("It must be in SDIF, SNDAN MQ, or ATS format.")));
    EXPECT_EQ(document->Partials()->PartialCount(), 2);
    EXPECT_FALSE(document->IsDirty());

    // Opening such a file as a document leaves no document behind.
    App().DoOpen(garbage);
    // Opening the unrecognised file with DoOpen adds a box but no document.
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 3u);
}

TEST_F(KoFileCommandsTest, CancellingTheProgressDialogStopsTheImportQuietly)
{
    const std::string path = SavedFile("piece.sdif");
    KoDocument* document = DocumentWithPartials();
    document->SetDirty(false);
    // With cancel in scope the progress dialog is cancelled, so the import ends without an error
    // box and leaves the partials and the clean state as they were.
    KoCancelAtFirstEvents cancel;
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdImportFrom));
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
    EXPECT_EQ(document->Partials()->PartialCount(), 2);
    EXPECT_FALSE(document->IsDirty());
}

// The command line opens partial files as documents, in this process and
// in the korvo executable.
TEST_F(KoFileCommandsTest, StartingWithPartialFilesOpensEachAsADocument)
{
    const std::string sdif = SavedFile("piece.sdif");
    const std::string ats = AtsFile("tone.ats");
    // OpenStartupArguments opens the files in the given order: the SDIF one with its save path,
    // the ATS one without.
    App().OpenStartupArguments({sdif, ats});
    ASSERT_EQ(Documents().size(), 2u);
    ExpectState(Documents()[0], {sdif, "", "", false, false, "piece.sdif"});
    ExpectState(Documents()[1], {"", "", "", false, false, "tone.ats"});

    // The same files given to the korvo executable must open windows with their names and no
    // untitled window; SIGTERM must then end it with exit status 0 within 20 seconds.
    KoAppProcess korvo({sdif, ats}, mTemp);
    ASSERT_TRUE(korvo.Started());
    std::vector<std::string> titles;
    EXPECT_TRUE(KoWaitForWindows({"piece.sdif", "tone.ats"}, titles))
        << "windows: " << testing::PrintToString(titles);
    EXPECT_FALSE(Shows(titles, "Untitled"));
    korvo.Signal(SIGTERM);
    EXPECT_EQ(korvo.WaitForExit(std::chrono::seconds(20)), 0);
}

}
