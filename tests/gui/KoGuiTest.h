#pragma once

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/mousestate.h>

#include <chrono>
#include <functional>

// The application object a GUI test binary runs with. A binary that needs its
// own (the real application class, say) defines KoCreateTestApp; the default
// is a plain wxApp.
wxApp* KoCreateTestApp();

// Lets pending events run until `done` holds or `timeout` passes; returns
// whether `done` held. Use after every simulated action instead of sleeping.
bool KoYieldUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

class wxUIActionSimulator;

// Moves the pointer to `screen` (screen coordinates) and lets events run
// until the display has it there; returns whether it got there. Clicks and
// keys that follow go where the pointer is.
bool KoMovePointer(wxUIActionSimulator& user, const wxPoint& screen);

class wxTopLevelWindow;
class wxWindow;

// Lets events run until the display shows `window` at `screen` (its outer
// rect) and the toolkit has laid it out at that size; whether it did. The
// window's own rect changes at once, the display's only when the X server
// and the toolkit are done with the move.
bool KoWaitUntilPlaced(wxTopLevelWindow* window, const wxRect& screen);
// The same for a new size, wherever the window is.
bool KoWaitUntilSized(wxTopLevelWindow* window, const wxSize& size);
// The same for the place the window's own rect says (where the toolkit put
// it, a new dialog centred, say).
bool KoWaitUntilSettled(wxTopLevelWindow* window);

// Asks `window` to repaint and lets events run until its paint handler has
// run; whether it did.
bool KoWaitForRepaint(wxWindow* window);

// Lets events run until the application has nothing queued: the events and
// calls (CallAfter) that what the test did has posted have run.
bool KoWaitUntilIdle();

// Types a key (with modifiers), presses or releases a mouse button, or
// clicks where the pointer is, and lets events run until the application
// has seen it and run what that queued; whether it did.
bool KoTypeKey(wxUIActionSimulator& user, int key, int modifiers = wxMOD_NONE);
bool KoMouseDown(wxUIActionSimulator& user, int button = wxMOUSE_BTN_LEFT);
bool KoMouseUp(wxUIActionSimulator& user, int button = wxMOUSE_BTN_LEFT);
bool KoClick(wxUIActionSimulator& user, int button = wxMOUSE_BTN_LEFT);

// Lets events run until the toolkit's keyboard map has a key that types
// `symbol` without Shift: a new keyboard layout has come into effect.
bool KoWaitForUnshiftedKey(int symbol);

// For the checks that something does NOT happen: lets events run for
// `duration` and returns whether `unchanged` held all along.
bool KoExpectNoChangeFor(std::chrono::milliseconds duration, const std::function<bool()>& unchanged);

// Lets events run for `duration`. Only for screenshots, where what must be
// done before the picture (the theme's animations, say) cannot be observed.
void KoSettleForScreenshot(std::chrono::milliseconds duration);
