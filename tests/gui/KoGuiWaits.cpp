// What GUI tests wait for instead of sleeping: a window where it was put, a
// repaint, an empty queue; and the bounded waits that check that nothing
// happens.
#include "KoGuiTest.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

#ifdef KORVO_GUI_TEST_GTK
#include <gtk/gtk.h>
#endif

namespace {

// Counts the events of some types the application handles while it lives
// (of one key only, when `key` is given).
class EventCount : public wxEventFilter {
public:
    EventCount(std::initializer_list<wxEventType> types, int key = 0) : mTypes(types), mKey(key)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~EventCount() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const bool wanted = std::find(mTypes.begin(), mTypes.end(), event.GetEventType()) != mTypes.end();
        if (wanted && (!mKey || static_cast<wxKeyEvent&>(event).GetKeyCode() == mKey))
            ++mCount;
        return Event_Skip;
    }
    bool Seen() const { return mCount > 0; }

private:
    std::vector<wxEventType> mTypes;
    int mKey;
    int mCount = 0;
};

// The window's outer rect as the display has it now (a round trip to the X
// server), or its own rect where GTK cannot tell.
wxRect RectOnTheDisplay(wxTopLevelWindow* window)
{
#ifdef KORVO_GUI_TEST_GTK
    GtkWidget* widget = window->GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!shown)
        return wxRect();
    GdkRectangle frame;
    gdk_window_get_frame_extents(shown, &frame);
    // GTK lays the window out at a new size only when the server's notice
    // of it has come.
    if (gtk_widget_get_allocated_width(widget) != frame.width
        || gtk_widget_get_allocated_height(widget) != frame.height)
        return wxRect();
    return wxRect(frame.x, frame.y, frame.width, frame.height);
#else
    return window->GetScreenRect();
#endif
}

}

bool KoWaitUntilPlaced(wxTopLevelWindow* window, const wxRect& screen)
{
    return KoYieldUntil([&] { return window->IsShownOnScreen() && RectOnTheDisplay(window) == screen; });
}

bool KoWaitUntilSized(wxTopLevelWindow* window, const wxSize& size)
{
    return KoYieldUntil([&] { return window->IsShownOnScreen() && RectOnTheDisplay(window).GetSize() == size; });
}

bool KoWaitUntilSettled(wxTopLevelWindow* window)
{
    return KoYieldUntil([&] { return window->IsShownOnScreen() && RectOnTheDisplay(window) == window->GetRect(); });
}

bool KoWaitForRepaint(wxWindow* window)
{
    int paints = 0;
    const auto count = [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, count);
    window->Refresh(false);
    const bool painted = KoYieldUntil([&] { return paints > 0; });
    window->Unbind(wxEVT_PAINT, count);
    return painted;
}

bool KoWaitUntilIdle()
{
    return KoYieldUntil([] {
        wxYield();
        return !wxTheApp->HasPendingEvents();
    });
}

bool KoTypeKey(wxUIActionSimulator& user, int key, int modifiers)
{
    // The char hook is the first event of a key, sent whatever handles it.
    EventCount pressed({wxEVT_CHAR_HOOK}, key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
    user.Char(key, modifiers);
    return KoYieldUntil([&] { return pressed.Seen(); }) && KoWaitUntilIdle();
}

bool KoMouseDown(wxUIActionSimulator& user, int button)
{
    EventCount pressed({wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK,
                        wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK});
    user.MouseDown(button);
    return KoYieldUntil([&] { return pressed.Seen(); }) && KoWaitUntilIdle();
}

bool KoMouseUp(wxUIActionSimulator& user, int button)
{
    EventCount released({wxEVT_LEFT_UP, wxEVT_MIDDLE_UP, wxEVT_RIGHT_UP});
    user.MouseUp(button);
    return KoYieldUntil([&] { return released.Seen(); }) && KoWaitUntilIdle();
}

bool KoClick(wxUIActionSimulator& user, int button)
{
    return KoMouseDown(user, button) && KoMouseUp(user, button);
}

bool KoWaitForUnshiftedKey(int symbol)
{
#ifdef KORVO_GUI_TEST_GTK
    const guint keyval = gdk_unicode_to_keyval(guint32(symbol));
    return KoYieldUntil([&] {
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        bool unshifted = false;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                              &count)) {
            for (gint k = 0; k < count; ++k)
                unshifted = unshifted || (keys[k].group == 0 && keys[k].level == 0);
            g_free(keys);
        }
        return unshifted;
    });
#else
    return KoWaitUntilIdle();
#endif
}

bool KoExpectNoChangeFor(std::chrono::milliseconds duration, const std::function<bool()>& unchanged)
{
    // KoYieldUntil stops early only when its condition holds: here, a change.
    return !KoYieldUntil([&] { return !unchanged(); }, duration) && unchanged();
}

void KoSettleForScreenshot(std::chrono::milliseconds duration)
{
    KoYieldUntil([] { return false; }, duration);
}
