#pragma once

#include <wx/bitmap.h>

// The tool palette's pictures by the names of the tool table ("arrow",
// "arrowhilite" ... "brushhilite"; the cross-hair's highlighted picture is
// "corsshairhilite"): 30 x 28 pixels, drawn by scripts/draw-tool-art.py. An
// unknown name gives an invalid bitmap. Main thread only.
wxBitmap KoLoadToolPicture(const char* name);
