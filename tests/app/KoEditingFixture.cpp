/*
 * Helpers for the editing tests. They drive a real pointer over a KoView, waiting after each move
 * until the view reports the pointer where it was sent. They build documents from three ramp
 * partials or from the analysed example chord, and read point values and menu states back. They
 * also run a separate program that holds the clipboard, killed again when its owner object is
 * destroyed. The pointer helpers share the caller's wxUIActionSimulator and depend on the event
 * loop being pumped by KoYieldUntil and wxYield between steps.
 */
#include "KoEditingFixture.h"

#include "KoModelFixtures.h"

#include "app/KoAnalyzeDialog.h"
#include "app/KoApp.h"
#include "model/KoParSetEdit.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <wx/menu.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX headers do not declare environ; it is passed to posix_spawn so the child inherits this
// process's environment.
extern char** environ;

void KoMoveMouseTo(wxUIActionSimulator& user, KoView* view, const wxPoint& p)
{
    // A window just placed may still be on its way there on a busy machine,
    // and the pointer then lands elsewhere in it: until the view has seen
    // the pointer at p, move it again to where p is on the screen now.
    const auto seen = [&] { return view->GetLastMouseX() == p.x && view->GetLastMouseY() == p.y; };
    // Up to 10 attempts, each waiting up to 500 ms, so a pointer that never arrives costs about 5
    // s before the assertion fails.
    for (int attempt = 0; attempt < 10 && !seen(); ++attempt) {
        KoMovePointer(user, view->ClientToScreen(p));
        KoYieldUntil(seen, std::chrono::milliseconds(500));
    }
    // A failing ASSERT_TRUE returns only from this helper, so callers go on after a failed move;
    // gtest records the failure.
    ASSERT_TRUE(seen());
    wxYield();  // what the view's handler queued
}

wxPoint KoClientOf(KoView* view, float seconds, float hz)
{
    int x = 0, y = 0;
    view->GetViewScroll(&x, &y);
    // The view's scale gives virtual coordinates, and subtracting the scroll offset turns them
    // into client coordinates, so the point stays right after the view has scrolled.
    return wxPoint(view->Scale().VirtualXOfTime(seconds) - x, view->Scale().VirtualYOfFreq(hz) - y);
}

void KoDragMouse(wxUIActionSimulator& user, KoView* view, const wxPoint& from, const wxPoint& to, int steps)
{
    KoMoveMouseTo(user, view, from);
    user.MouseDown();
    ASSERT_TRUE(KoYieldUntil([&] { return view->IsDragging(); }));
    for (int i = 1; i <= steps; ++i)
        KoMoveMouseTo(user, view, from + (to - from) * i / steps);
    user.MouseUp();
    ASSERT_TRUE(KoYieldUntil([&] { return !view->IsDragging(); }));
    wxYield();  // what the drag's end queued
}

KoDocument* KoEditingTest::AnalysedChord()
{
    const wxString path = wxString::FromUTF8(std::string(KORVO_EXAMPLES_DIR) + "/chord.wav");
    bool analysed = false;
    // wxTEST_DIALOG answers the analysis dialog with OK. The new document is then the last one in
    // Documents(), and nullptr is returned when the analysis did not succeed.
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(&path), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    EXPECT_TRUE(analysed);
    return analysed ? Documents().back() : nullptr;
}

std::unique_ptr<Ko_ParSet> KoEditingTest::ThreePartials()
{
    auto partials = std::make_unique<Ko_ParSet>(4, true);
    // Each partial has 11 points from 1.0 s, or 41 points from 0 s, 0.1 s apart. release() hands
    // over the raw pointer, so the unique_ptr no longer deletes it.
    partials->AppendElem(MakeRamp(11, 1.0f, 0.1f, 200).release());
    partials->AppendElem(MakeRamp(11, 2.5f, 0.1f, 500).release());
    partials->AppendElem(MakeRamp(41, 0.0f, 0.1f, 800).release());
    partials->UpdateTimeSet();
    return partials;
}

KoDocument* KoEditingTest::DocumentWithPartials()
{
    KoDocument* document = NewDocument();
    auto partials = ThreePartials();
    document->SetPartials(partials, true);
    return document;
}

KoDocument* KoEditingTest::ShownDocument()
{
    KoDocument* document = DocumentWithPartials();
    ShowToTheUser(document);
    return document;
}

void KoEditingTest::SelectPartial(KoDocument* document, int32_t i)
{
    Ko_ParSet& set = *document->Partials();
    Ko_Par& partial = *set.Partial(i);
    // Adds the range from 0 to the point count, covering every point of the partial.
    partial.selection.AddRange(0, uint32_t(partial.PointCount()));
    // Changing a partial's selection directly leaves the set's own selection summary as it was;
    // this call recomputes it, as after any direct selection change.
    KoEdit::UpdateSelectionBounds(set);
}

std::vector<float> KoEditingTest::Values(const Ko_ParSet& set, int column)
{
    std::vector<float> values;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        for (int32_t k = 0; k < partial.PointCount(); ++k)
            values.push_back(partial.data[size_t(k) * size_t(partial.dataTypeCount) + size_t(column)]);
    }
    return values;
}

bool KoEditingTest::MenuEnabled(KoDocument* document, int id)
{
    wxMenuItem* item = document->GetMenuBar()->FindItem(id);
    // A missing item fails the test but still returns false, so callers can go on.
    EXPECT_TRUE(item) << "no menu item " << id;
    return item && item->IsEnabled();
}

KoForeignClipboardOwner::KoForeignClipboardOwner(const std::string& target, const std::vector<unsigned char>& bytes,
                                                 const KoTempDir& dir)
    : mLog(dir.File("clipboard-owner-" + target + ".log"))
{
    // Two lowercase hex digits per byte: {0x0a, 0xff} becomes "0aff". The three-char buffer holds
    // the two digits and the terminating NUL.
    std::string hex;
    for (unsigned char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    // A writable copy of the program path, because argv needs char* and the list must end with
    // nullptr.
    std::string program = KORVO_CLIPBOARD_OWNER;
    std::vector<char*> argv{program.data(), const_cast<char*>(target.c_str()), hex.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // In the child, standard output goes to the log file, truncated first. Standard error is then
    // duplicated onto it, and standard input reads /dev/null; these actions run in the order
    // added.
    posix_spawn_file_actions_addopen(&files, 1, mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0)
        mPid = pid;
    posix_spawn_file_actions_destroy(&files);
}

KoForeignClipboardOwner::~KoForeignClipboardOwner()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        // SIGKILL ends the program at once; waitpid then reaps it so no zombie is left.
        waitpid(mPid, nullptr, 0);
    }
}

bool KoForeignClipboardOwner::Owns()
{
    // Polls the log for the word "owner" while yielding to the event loop, and is false at once
    // when no program was started.
    return mPid > 0 && KoYieldUntil([&] { return KoReadFileText(mLog).find("owner") != std::string::npos; });
}
