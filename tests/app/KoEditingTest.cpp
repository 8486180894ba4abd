// The Edit and Transform menus on a document: through the real menu keys
// and amount dialogs, the undo history each command leaves (always the
// document's own), which commands are enabled when, and a saved edit read
// back.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"

#include "appkit/KoAmountDialog.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoProgressDialog.h"
#include "document/KoClipboardOffer.h"
#include "model/KoEditProgress.h"
#include "model/KoParSetEdit.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>

namespace {

// Takes the values by copy and returns them multiplied, e.g. the expected frequencies after an
// octave up, factor 2.
std::vector<float> Times(std::vector<float> values, float factor)
{
    for (float& value : values)
        value *= factor;
    return values;
}

// Closing a document while a long edit runs under its progress dialog
// cancels the edit, which is taken back through its undo step; the close
// waits for it and happens after. (The dialog opens at once here, and the
// close request arrives at its first event pass.)
TEST_F(KoEditingTest, ClosingADocumentDuringALongEditCancelsItAndWaitsForIt)
{
    KoDocument* document = ShownDocument();
    wxWeakRef<KoDocument> watched(document);
    Press('a', wxMOD_CONTROL);
    const SetSnapshot before = Snapshot(*document->Partials());

    // Delay 0 makes the progress dialog open at once. The CallAfter then runs inside the dialog's
    // event loop, while Clear is still running, and asks for a close there.
    KoEditProgress::SetDialogDelay(0);
    bool dialogSeen = false;
    document->CallAfter([&] {
        dialogSeen = gOpenProgressDialog != nullptr;
        document->Close(false);
    });
    ASSERT_TRUE(Command(document, kCmdClear));
    // Restores the delay for the tests that follow.
    KoEditProgress::SetDialogDelay(500);

    // The document still exists after the command returns, so the close was put off until the
    // cancelled edit had been taken back.
    ASSERT_TRUE(watched) << "the close waited for the edit";
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(KoSetInvariantsHold(*document->Partials()));
    // The cancelled Clear was undone to the exact snapshot, and no history or dirty mark is left
    // behind.
    EXPECT_EQ(Snapshot(*document->Partials()), before);
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
    EXPECT_FALSE(document->UndoManager()->RedoAvailable());
    EXPECT_FALSE(document->IsDirty());

    // The deferred close runs only now, and FlushDestroyed deletes the window, so the weak
    // reference goes null.
    KoRunDeferredActions();
    FlushDestroyed();
    EXPECT_FALSE(watched);
}

TEST_F(KoEditingTest, SelectAllTransposeAnOctaveByKeysThenUndoAndRedo)
{
    KoDocument* document = ShownDocument();
    const std::vector<float> frequencies = Values(*document->Partials(), 1);

    Press('a', wxMOD_CONTROL);
    EXPECT_TRUE(document->Partials()->hasSelection);
    for (int32_t i = 0; i < document->Partials()->PartialCount(); ++i)
        EXPECT_TRUE(document->Partials()->Partial(i)->HasSelection()) << i;
    // Ctrl+A selected every partial without recording an undo step.
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());  // selecting is no edit
    const SetSnapshot before = Snapshot(*document->Partials());

    wxString title;
    // KoAnswerAmount answers the Transpose dialog with OK and "12" and captures its title. Twelve
    // semitones double every frequency, since all partials are selected.
    wxTEST_DIALOG(Press('t', wxMOD_CONTROL), KoAnswerAmount(wxID_OK, "12", nullptr, &title));
    EXPECT_EQ(title, "Transpose");
    EXPECT_EQ(Values(*document->Partials(), 1), Times(frequencies, 2));
    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(document->UndoManager()->UndoAvailable());
    const SetSnapshot transposed = Snapshot(*document->Partials());

    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(*document->Partials()), before);
    EXPECT_TRUE(document->UndoManager()->RedoAvailable());
    // Ctrl+Shift+Z redoes, bringing back exactly the transposed snapshot.
    Press('z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Snapshot(*document->Partials()), transposed);
}

// Each transform's amount, its effect on the selected points (or every
// point without a selection) and the exact restore of its undo step.
TEST_F(KoEditingTest, TransformsApplyTheirAmountsAndUndoExactly)
{
    const struct {
        int command;
        const char* amount;
        bool select;  // partial 0 only; otherwise nothing selected
        std::function<void(const Ko_ParSet& before, const Ko_ParSet& after)> check;
    } cases[] = {
        {kCmdTranspose, "-12", true,
         [](const Ko_ParSet& b, const Ko_ParSet& a) {
             // PointsOf is flat, three values per point, so index 1 is the first point's
             // frequency. -12 semitones halves it in the selected partial 0, while unselected
             // partial 1 stays unchanged.
             EXPECT_EQ(PointsOf(*a.Partial(0))[1], PointsOf(*b.Partial(0))[1] * 0.5f);
             EXPECT_EQ(PointsOf(*a.Partial(1)), PointsOf(*b.Partial(1)));
         }},
        {kCmdChangeAmplitude, "+6", false,
         [](const Ko_ParSet& b, const Ko_ParSet& a) {
             // +6 dB multiplies amplitude by 10^(6/20) = 10^0.3, about 1.995, so 0.1 becomes about
             // 0.1995. Without a selection, both the first and the last point of the set are
             // scaled.
             EXPECT_NEAR(Values(a, 2)[0], Values(b, 2)[0] * std::pow(10.0f, 0.3f), 1e-6f);
             EXPECT_NEAR(Values(a, 2).back(), Values(b, 2).back() * std::pow(10.0f, 0.3f), 1e-6f);
         }},
        // A ripple stretch of the selection 1 s to 2 s ends it at 3 s; the
        // partial starting at 2.5 s starts 1 s later.
        {kCmdTimeStretch, "2", true,
         [](const Ko_ParSet& b, const Ko_ParSet& a) {
             EXPECT_FLOAT_EQ(a.Partial(0)->startTime, 1.0f);
             EXPECT_FLOAT_EQ(a.Partial(0)->endTime, 3.0f);
             EXPECT_FLOAT_EQ(a.Partial(1)->startTime, 3.5f);
             EXPECT_FLOAT_EQ(a.Partial(2)->startTime, 0.0f);
             EXPECT_FLOAT_EQ(a.selMaxTime, 3.0f);
         }},
        {kCmdTimeOffset, "0.5", true,
         [](const Ko_ParSet& b, const Ko_ParSet& a) {
             // The offset moves selected partial 0 from 1 s to 1.5 s, while partial 1 keeps its
             // 2.5 s start.
             EXPECT_FLOAT_EQ(a.Partial(0)->startTime, 1.5f);
             EXPECT_FLOAT_EQ(a.Partial(1)->startTime, 2.5f);
         }},
        {kCmdFrequencyShift, "100", false,
         [](const Ko_ParSet& b, const Ko_ParSet& a) {
             // With no selection, partial 2's lowest frequency of 800 Hz rises to 900 Hz.
             EXPECT_FLOAT_EQ(a.Partial(2)->minFreq, b.Partial(2)->minFreq + 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case uses a fresh document, so the cases do not see each other's edits or history.
        KoDocument* document = DocumentWithPartials();
        if (c.select)
            SelectPartial(document, 0);
        auto before = std::make_unique<Ko_ParSet>(4, true);
        // A separate copy of the set before the edit, for the case's check to compare against.
        before->CopyFrom(*document->Partials(), false, true, false, 0, false);
        const SetSnapshot original = Snapshot(*document->Partials());
        const SetBounds originalBounds = BoundsOf(*document->Partials());

        wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(wxID_OK, c.amount));
        c.check(*before, *document->Partials());
        const SetSnapshot edited = Snapshot(*document->Partials());
        EXPECT_TRUE(document->IsDirty());
        ASSERT_TRUE(Command(document, kCmdUndo));
        EXPECT_EQ(Snapshot(*document->Partials()), original);
        // Undo restores the points and also the set's bounds, which the snapshot alone may not
        // cover.
        EXPECT_EQ(BoundsOf(*document->Partials()), originalBounds);
        ASSERT_TRUE(Command(document, kCmdRedo));
        EXPECT_EQ(Snapshot(*document->Partials()), edited);
        // The dirty mark is cleared before the document is destroyed, once it has been checked.
        document->SetDirty(false);
        document->Destroy();
    }
}

// Cancel, a text that is not a number and an amount that changes nothing
// leave the document as it was and record nothing.
TEST_F(KoEditingTest, RefusedAmountsChangeNothing)
{
    KoDocument* document = DocumentWithPartials();
    const SetSnapshot original = Snapshot(*document->Partials());
    const struct {
        int command;
        int button;
        const char* text;
    } cases[] = {
        {kCmdTranspose, wxID_CANCEL, "7"},     {kCmdTranspose, wxID_OK, "7 semitones"},
        {kCmdChangeAmplitude, wxID_OK, "0"},   {kCmdTimeStretch, wxID_OK, "1"},
        {kCmdTimeStretch, wxID_OK, "0"},       {kCmdTimeStretch, wxID_OK, "-1"},
        {kCmdTimeOffset, wxID_OK, "0"},        {kCmdFrequencyShift, wxID_OK, "1e99"},
    };
    for (const auto& c : cases) {
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(c.button, c.text));
        EXPECT_EQ(Snapshot(*document->Partials()), original) << c.command << " " << c.text;
        EXPECT_FALSE(document->IsDirty()) << c.command << " " << c.text;
        // Neither a cancel nor a refusal leaves an undo step.
        EXPECT_FALSE(document->UndoManager()->UndoAvailable()) << c.command << " " << c.text;
    }
    // An empty document asks nothing.
    KoDocument* empty = NewDocument();
    for (int command : {kCmdTranspose, kCmdChangeAmplitude, kCmdTimeStretch, kCmdTimeOffset, kCmdFrequencyShift})
        EXPECT_TRUE(Command(empty, command));
}

// The amount dialog as the user sees it: the text entered last time, also
// when the dialog was cancelled then.
TEST_F(KoEditingTest, TheTransformDialogShowsTheLastValueAlsoAfterCancel)
{
    KoDocument* document = ShownDocument();
    AllowRealDialogs();
    // Runs one real Time Stretch dialog. A CallAfter waits for the dialog to be shown and past its
    // first idle, reads the text it shows, and types `typed` over the selected text. It then
    // cancels with Escape.
    auto runDialog = [&](const wxString& typed, wxString& shown) {
        KoAmountDialog* dialog = nullptr;
        wxTheApp->CallAfter([&] {
            const bool appeared = KoYieldUntil([&] {
                for (wxWindow* window : wxTopLevelWindows) {
                    dialog = dynamic_cast<KoAmountDialog*>(window);
                    if (dialog && dialog->IsShownOnScreen() && !dialog->mFirstIdle)
                        return true;
                }
                return false;
            });
            if (!appeared) {
                ADD_FAILURE() << "the amount dialog did not appear";
                return;
            }
            shown = dialog->mValueText->GetValue();
            KoMovePointer(mUser, dialog->mValueText->GetScreenRect().GetPosition() + wxPoint(5, 5));
            mUser.Text(typed.utf8_str());  // replaces the selected text
            KoYieldUntil([&] { return dialog->mValueText->GetValue() == typed; }, std::chrono::seconds(2));
            mUser.Char(WXK_ESCAPE);
        });
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ADD_FAILURE() << "the amount dialog did not close";
            if (dialog)
                dialog->EndModal(kButtonCancel);
        });
        watchdog.StartOnce(15000);
        // Command blocks in the dialog's modal loop, inside which the CallAfter above runs.
        ASSERT_TRUE(Command(document, kCmdTimeStretch));
    };
    wxString first;
    runDialog("3", first);
    // The first dialog shows the default text, whatever it is.
    EXPECT_FALSE(first.empty());
    wxString second;
    runDialog("0.5", second);
    // "3" was typed and then cancelled, yet the next dialog shows it.
    EXPECT_EQ(second, "3");
    wxString third;
    runDialog("1.5", third);
    EXPECT_EQ(third, "0.5");
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
}

TEST_F(KoEditingTest, FrequencyFlipMirrorsTheSelectionWithinItsRange)
{
    KoDocument* document = DocumentWithPartials();
    // With nothing selected, the flip changes nothing and leaves the document clean.
    ASSERT_TRUE(Command(document, kCmdFrequencyFlip));  // no selection: nothing
    EXPECT_FALSE(document->IsDirty());

    SelectPartial(document, 0);  // 200 to 210 Hz
    const SetSnapshot original = Snapshot(*document->Partials());
    ASSERT_TRUE(Command(document, kCmdFrequencyFlip));
    const std::vector<float> flipped = PointsOf(*document->Partials()->Partial(0));
    // Partial 0 runs from 200 to 210 Hz, 1 Hz a point. After the flip its first point has 210 Hz
    // and its last 200 Hz. Index size-2 is the last point's frequency, three values per point.
    EXPECT_FLOAT_EQ(flipped[1], 210.0f);
    EXPECT_FLOAT_EQ(flipped[flipped.size() - 2], 200.0f);
    EXPECT_TRUE(document->IsDirty());
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_EQ(Snapshot(*document->Partials()), original);
}

TEST_F(KoEditingTest, ClearAndSliceTakeTheSelectionApartAsOneUndoStepEach)
{
    KoDocument* document = DocumentWithPartials();
    Ko_Par& middle = *document->Partials()->Partial(2);
    // Selects points 10 to 19 of the 41-point partial 2, so Clear removes 10 points.
    middle.selection.AddRange(10, 20);
    KoEdit::UpdateSelectionBounds(*document->Partials());
    const SetSnapshot selected = Snapshot(*document->Partials());

    ASSERT_TRUE(Command(document, kCmdSlice));
    // Slice cuts partial 2 into the part before, the selected run and the part after. Three
    // partials become five.
    EXPECT_EQ(document->Partials()->PartialCount(), 5);  // before, run and after the run
    EXPECT_TRUE(document->IsDirty());
    ASSERT_TRUE(Command(document, kCmdUndo));
    // A single undo restores the set including the selection, so the slice was one step.
    EXPECT_EQ(Snapshot(*document->Partials()), selected);

    const size_t points = Values(*document->Partials(), 0).size();
    ASSERT_TRUE(Command(document, kCmdClear));
    EXPECT_EQ(Values(*document->Partials(), 0).size(), points - 10);
    ASSERT_TRUE(Command(document, kCmdUndo));
    // Clear likewise takes back in one undo.
    EXPECT_EQ(Snapshot(*document->Partials()), selected);
}

// Undo and redo change the document: a close after them asks to save.
TEST_F(KoEditingTest, UndoAndRedoMarkTheDocumentDirty)
{
    KoDocument* document = DocumentWithPartials();
    SelectPartial(document, 1);
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTranspose)), KoAnswerAmount(wxID_OK, "12"));
    // Marking the document clean makes the dirty state after undo and redo observable.
    document->SetDirty(false);  // as after a save
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_TRUE(document->IsDirty());
    document->SetDirty(false);
    ASSERT_TRUE(Command(document, kCmdRedo));
    EXPECT_TRUE(document->IsDirty());
    // Nothing left to redo: nothing changes.
    document->SetDirty(false);
    ASSERT_TRUE(Command(document, kCmdRedo));
    // A redo with nothing to redo leaves the document clean.
    EXPECT_FALSE(document->IsDirty());
}

// Every command records into its own document's history, whichever
// document is current (activated last), and leaves the current one current.
TEST_F(KoEditingTest, EditsGoToTheDocumentsOwnHistory)
{
    KoDocument* edited = DocumentWithPartials();
    KoDocument* other = DocumentWithPartials();
    other->DoActivate(true);
    // The other document is current, so a command that recorded into the current history would
    // land in its history.
    ASSERT_EQ(KoUndoManager::Current(), other->UndoManager());

    const std::function<void()> edits[] = {
        [&] { wxTEST_DIALOG(Command(edited, kCmdTranspose), KoAnswerAmount(wxID_OK, "1")); },
        [&] { Command(edited, kCmdFrequencyFlip); },
        [&] { Command(edited, kCmdSlice); },
        [&] { Command(edited, kCmdClear); },
        [&] { Command(edited, kCmdCut); },
        [&] { Command(edited, kCmdPaste); },
    };
    size_t groups = 0;
    for (const auto& edit : edits) {
        // Clear and Cut can leave nothing selected, so partial 0 is selected again before any edit
        // that finds no selection.
        if (!edited->Partials()->hasSelection)
            SelectPartial(edited, 0);
        edit();
        // Each edit adds exactly one group to the edited document and none to the other, and the
        // other stays current.
        EXPECT_EQ(edited->UndoManager()->GroupCount(), ++groups);
        EXPECT_EQ(other->UndoManager()->GroupCount(), 0u);
        EXPECT_EQ(KoUndoManager::Current(), other->UndoManager());
    }
    // Undo in the edited document undoes its own last step.
    ASSERT_TRUE(Command(edited, kCmdUndo));
    // The undo left a redo in the edited document only.
    EXPECT_TRUE(edited->UndoManager()->RedoAvailable());
    EXPECT_FALSE(other->UndoManager()->RedoAvailable());
}

// The document's enabling table, each row a state of the document and the
// commands it enables and disables (menu items and toolbar tools alike).
TEST_F(KoEditingTest, CommandsAreEnabledByTheDocumentsState)
{
    KoDocument* document = DocumentWithPartials();
    KoDocument* empty = NewDocument();
    {
        // The clipboard is emptied first. The offer is then refreshed and awaited, so Paste starts
        // out disabled whatever an earlier test left there.
        wxClipboardLocker clipboard;
        wxTheClipboard->Clear();
    }
    KoClipboardOffer::Refresh();
    ASSERT_TRUE(KoYieldUntil([] { return !KoClipboardOffer::OffersParSet(); }));

    const int undo = kCmdUndo, redo = kCmdRedo, save = kCmdSave, revert = kCmdRevert, cut = kCmdCut,
              copy = kCmdCopy, paste = kCmdPaste, clear = kCmdClear, selectAll = kCmdSelectAll;
    struct Row {
        const char* state;
        std::function<KoDocument*()> setUp;
        std::vector<int> enabled;
        std::vector<int> disabled;
    };
    // Rows run in order on the same document and each builds on the one before. For example,
    // "dirty with its own file" adds a save path to the dirty document of the previous row. "An
    // edit to undo" flips the partial selected three rows earlier.
    const Row rows[] = {
        {"empty and clean", [&] { return empty; },
         {kCmdAnalyze, kCmdSaveAs, kCmdImport, kCmdExport},
         {save, revert, undo, redo, cut, copy, clear, paste, selectAll, kCmdTranspose, kCmdFrequencyFlip,
          kCmdNewFromSelection, kCmdSynthRealtime, kCmdSlice}},
        {"partials, no selection", [&] { return document; },
         {selectAll, kCmdTranspose, kCmdChangeAmplitude, kCmdTimeStretch, kCmdTimeOffset, kCmdFrequencyShift,
          kCmdSynthRealtime},
         {save, revert, undo, cut, copy, clear, kCmdSlice, kCmdFrequencyFlip, kCmdNewFromSelection, paste}},
        {"a selection", [&] { SelectPartial(document, 0); return document; },
         {cut, copy, clear, kCmdSlice, kCmdFrequencyFlip, kCmdNewFromSelection, kCmdShowAverageFrequencies},
         {paste, kCmdInsert}},
        {"dirty, never saved", [&] { document->SetDirty(true); return document; }, {save}, {revert}},
        {"dirty with its own file", [&] { document->mSavePath = "/tmp/piece.sdif"; return document; },
         {save, revert}, {}},
        {"saved", [&] { document->SetDirty(false); return document; }, {}, {save, revert}},
        {"an edit to undo", [&] { Command(document, kCmdFrequencyFlip); return document; }, {undo}, {redo}},
        {"an edit to redo", [&] { Command(document, kCmdUndo); return document; }, {redo}, {undo}},
        {"a set on the clipboard", [&] { Command(document, kCmdCopy); return document; }, {paste}, {}},
        {"the clipboard taken by text", [&] {
             {
                 wxClipboardLocker clipboard;
                 wxTheClipboard->SetData(new wxTextDataObject("words"));
             }
             // Text put on the clipboard by this program replaces the copied set, and the offer
             // must drop it before Paste is checked.
             EXPECT_TRUE(KoYieldUntil([] { return !KoClipboardOffer::OffersParSet(); }));
             return document;
         },
         {}, {paste}},
    };
    for (const Row& row : rows) {
        KoDocument* shown = row.setUp();
        // Runs the enabling pass directly, so the menu and toolbar states are fresh for this row.
        shown->DoEnableDisableUI();
        wxToolBar* tools = shown->GetToolBar();
        for (int id : row.enabled) {
            EXPECT_TRUE(MenuEnabled(shown, id)) << row.state << ": " << id;
            // Only commands that also have a tool are checked on the toolbar.
            if (tools->FindById(id)) {
                EXPECT_TRUE(tools->GetToolEnabled(id)) << row.state << ": tool " << id;
            }
        }
        for (int id : row.disabled) {
            EXPECT_FALSE(MenuEnabled(shown, id)) << row.state << ": " << id;
            if (tools->FindById(id)) {
                EXPECT_FALSE(tools->GetToolEnabled(id)) << row.state << ": tool " << id;
            }
        }
    }
}

// Update events of windows are not those of commands: the scroll bars are
// windows 0 and 1, the numbers of New From Selection and Save A Copy As.
TEST_F(KoEditingTest, UpdateEventsOfWindowsAreLeftAlone)
{
    KoDocument* document = NewDocument();
    // An update event carrying a scroll bar's id and coming from the bar itself must not get an
    // enabled state set.
    for (wxWindow* bar : {static_cast<wxWindow*>(document->TimeScrollBar()), static_cast<wxWindow*>(document->FrequencyScrollBar())}) {
        wxUpdateUIEvent event(bar->GetId());
        event.SetEventObject(bar);
        document->ProcessWindowEvent(event);
        EXPECT_FALSE(event.GetSetEnabled()) << bar->GetId();
    }
    wxUpdateUIEvent command(kCmdNewFromSelection);
    // The same id coming from a menu is treated as the command. An empty document has no
    // selection, so New From Selection is disabled.
    command.SetEventObject(document->GetMenuBar()->GetMenu(0));
    document->ProcessWindowEvent(command);
    EXPECT_TRUE(command.GetSetEnabled());
    EXPECT_FALSE(command.GetEnabled());
}

TEST_F(KoEditingTest, ASavedEditReadsBackAsTheSamePartials)
{
    KoDocument* document = DocumentWithPartials();
    SelectPartial(document, 2);
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTranspose)), KoAnswerAmount(wxID_OK, "7"));
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdTimeOffset)), KoAnswerAmount(wxID_OK, "0.25"));
    const std::string path = mTemp.File("edited.sdif");
    // Prepares the answer to the file dialog that Save opens for a document never saved.
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSave));
    EXPECT_FALSE(document->IsDirty());

    App().DoOpen(path);
    ASSERT_EQ(Documents().size(), 2u);
    const Ko_ParSet& saved = *document->Partials();
    const Ko_ParSet& read = *Documents()[1]->Partials();
    ASSERT_EQ(read.PartialCount(), saved.PartialCount());
    // Frequencies and amplitudes must read back exactly. Times below are allowed to differ by
    // 1e-5.
    EXPECT_EQ(Values(read, 1), Values(saved, 1));
    EXPECT_EQ(Values(read, 2), Values(saved, 2));
    const std::vector<float> savedTimes = Values(saved, 0);
    const std::vector<float> readTimes = Values(read, 0);
    ASSERT_EQ(readTimes.size(), savedTimes.size());
    for (size_t i = 0; i < readTimes.size(); ++i)
        EXPECT_NEAR(readTimes[i], savedTimes[i], 1e-5f) << i;
}

}
