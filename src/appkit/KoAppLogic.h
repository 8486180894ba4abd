#pragma once

#include <exception>
#include <functional>
#include <string>

// The application shell's rules that need no window: what the event guard
// shows for an exception, the top-level guard of the main loop, and the
// number conversion of the dialogs. Main thread.

struct KoErrorText {
    std::string caption;  // the bold headline of the error box
    std::string message;  // the explanatory text under it
};

// The error box for an exception that escaped a command: memory exhaustion,
// any other standard exception, or anything else.
KoErrorText KoExceptionErrorText(std::exception_ptr exception);

// Shows the error box for the exception being handled; call only inside a
// catch block.
void KoReportCurrentException();

// Runs the main loop; whatever escapes it is reported as "Unhandled toplevel
// exception." and the result is 0, so the program ends normally.
int KoRunTopLevel(const std::function<int()>& mainLoop);

// The C library's decimal conversion as the dialogs use it: leading blanks
// and a sign are allowed, the longest number at the start is taken, and text
// that does not start with a number gives 0. Independent of the locale.
double KoParseDecimal(const std::string& text);

// Whether the whole text (blanks around it allowed) is one decimal number.
bool KoIsDecimal(const std::string& text);
