#pragma once

#include <wx/cursor.h>

// The mouse cursor of each tool in the partial view: the platform's I-beam,
// cross-hair and four-way cursors for the time, rectangle and move tools,
// the named cursors of the application for the others that have one, the
// arrow for the rest.

// The name of the tool's own cursor ("lasso", "shift", "transpose", "slide",
// "stretch", "scrub", "hibeam", "pencil", "reshape", "brush"); null for a
// tool that uses a platform cursor.
const char* KoToolCursorName(int tool);

wxCursor KoToolCursor(int tool);
