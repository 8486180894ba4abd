#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

class wxWindow;

// Message boxes, the usable screen area, and the binding of the core's
// reporting seam to the toolkit. Main thread only.

// A modal message box: the caption is the bold headline and the message the
// text under it. style takes the toolkit's button and icon flags (wxOK,
// wxCANCEL, wxYES_NO, wxICON_...). Returns the button pressed: 5100 OK,
// 5101 Cancel, 5103 Yes, 5104 No.
int ShowMessageDialog(const wxString& caption, const wxString& message, long style,
                      wxWindow* parent);

// The error box behind the core's ShowErrorDialog: OK, the error icon, kept
// above other windows, no parent.
void KoShowErrorBox(const wxString& caption, const wxString& message);

// The area of the main screen in which windows may be placed (the display's
// client area, without panels and docks); right and bottom are exclusive.
// Any pointer may be null.
void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom);

// Binds the core's log to the toolkit's log (shown in the console while it
// exists), its error box to KoShowErrorBox and its progress calls to the open
// progress dialog.
void KoInstallReporting();

// Lets pending events run once without waiting; nothing when events are
// already being processed further up the stack.
void KoProcessPendingEvents();

// Text between the core (UTF-8 std::string) and the toolkit. Bytes that are
// not UTF-8 are taken as Latin-1 rather than dropped.
wxString KoWx(const std::string& text);
std::string KoStd(const wxString& text);
