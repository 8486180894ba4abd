#pragma once

#include <wx/bitmap.h>

// The application's pictures, looked up by resource name: the sixteen
// toolbar icons ("new.cicn" ... "speaker.cicn", 16 x 16) and the pictures of
// the zoom buttons beside the scroll bars ("SMagPlus", "SMagMinus", 12 x 12).
// An unknown name gives an invalid bitmap. Main thread only.
wxBitmap KoLoadIcon(const char* resourceName);
