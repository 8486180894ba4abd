#pragma once

#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/string.h>

// The mouse cursors of the tools that the platform has no cursor for, by
// name: "lasso", "shift", "transpose", "slide", "stretch", "scrub", "hibeam"
// (a horizontal I-beam), "hand" (open, to move the display), "grab" (the
// hand closed, while it drags), "pencil" (Draw Partial), "reshape" (a contour
// pulled up by its handle) and "brush" (the Amplitude Brush). Black on a
// white rim, 24 x 24 pixels, drawn by scripts/draw-tool-art.py; the hot spot
// lies where the symbol points: the end of the lasso's rope, the centre of
// the arrows, the beam and the palm, the playhead of the scrub tool, the
// pencil's and the brush's tips, the reshape handle. An unknown name gives an invalid cursor
// (wxNullCursor). Main thread only.
wxCursor KoMakeNamedCursor(const wxString& name);

// The picture of a named cursor with its mask and its hot spot
// (wxIMAGE_OPTION_CUR_HOTSPOT_X and _Y); invalid for an unknown name.
wxImage KoNamedCursorImage(const wxString& name);
