#pragma once

#include <wx/app.h>
#include <wx/gdicmn.h>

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

// Lets pending events run for a while (repaints after a resize, say).
void KoYieldFor(std::chrono::milliseconds duration);
