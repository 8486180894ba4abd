#pragma once

#include "KoAppFixture.h"

#include "model/Ko_ParSet.h"

#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <vector>

// Documents with partials on the screen, edited through the real menus,
// keys and clipboard.
class KoEditingTest : public KoAppTest {
protected:
    // Three partials of 3 values per point: 1 s to 2 s at 200 Hz, 2.5 s to
    // 3.5 s at 500 Hz and 0 s to 4 s at 800 Hz (10 points a second, the
    // frequency rising by 1 Hz a point, amplitude 0.1).
    static std::unique_ptr<Ko_ParSet> ThreePartials();
    // A new document holding ThreePartials, not dirty.
    KoDocument* DocumentWithPartials();
    // The same, shown, active, with the pointer (and so the keyboard) over
    // its view.
    KoDocument* ShownDocument();

    // A document of the partials the analysis finds in the example chord.
    KoDocument* AnalysedChord();

    // Selects every point of partial i (the others keep their selection).
    static void SelectPartial(KoDocument* document, int32_t i);

    // One value of every point of every partial, in order (0 time, 1
    // frequency, 2 amplitude).
    static std::vector<float> Values(const Ko_ParSet& set, int column);

    // The enabled state of a command in the document's menu bar.
    static bool MenuEnabled(KoDocument* document, int id);

    wxUIActionSimulator mUser;
};

class KoView;

// The mouse of a user over a partial view: moved to client point p and seen
// by the view's idle step; pressed at `from`, moved to `to` in `steps`
// equal moves and released, each seen by the view.
void KoMoveMouseTo(wxUIActionSimulator& user, KoView* view, const wxPoint& p);
// The client point of the view where (seconds, hz) is drawn.
wxPoint KoClientOf(KoView* view, float seconds, float hz);
void KoDragMouse(wxUIActionSimulator& user, KoView* view, const wxPoint& from, const wxPoint& to, int steps);

// Another program that owns the clipboard, offering one target with the
// given bytes until it is killed or loses the clipboard.
class KoForeignClipboardOwner {
public:
    KoForeignClipboardOwner(const std::string& target, const std::vector<unsigned char>& bytes, const KoTempDir& dir);
    ~KoForeignClipboardOwner();
    KoForeignClipboardOwner(const KoForeignClipboardOwner&) = delete;
    KoForeignClipboardOwner& operator=(const KoForeignClipboardOwner&) = delete;

    // Whether it said it owns the clipboard (waits up to 5 s).
    bool Owns();

private:
    std::string mLog;
    int mPid = -1;
};
