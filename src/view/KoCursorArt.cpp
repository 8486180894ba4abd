/*
 * Builds the tool cursors from XPM pictures compiled into the program, looked up by name. kCursors
 * pairs each name with its picture and hot spot. KoNamedCursorImage loads the picture into a
 * wxImage and stores the hot spot in the image's cursor options. KoMakeNamedCursor turns that
 * image into a wxCursor, which takes its hot spot from those options.
 */
#include "view/KoCursorArt.h"

#include "view/resources/cursors/brush.xpm"
#include "view/resources/cursors/grab.xpm"
#include "view/resources/cursors/hand.xpm"
#include "view/resources/cursors/hibeam.xpm"
#include "view/resources/cursors/lasso.xpm"
#include "view/resources/cursors/pencil.xpm"
#include "view/resources/cursors/reshape.xpm"
#include "view/resources/cursors/scrub.xpm"
#include "view/resources/cursors/shift.xpm"
#include "view/resources/cursors/slide.xpm"
#include "view/resources/cursors/stretch.xpm"
#include "view/resources/cursors/transpose.xpm"

namespace {

// One table entry: the lookup name, the XPM rows and the hot spot, which is copied into the
// image's options.
struct KoCursorPicture {
    const char* name;
    const char* const* xpm;
    int hotX, hotY;  // pixels from the top-left corner
};

const KoCursorPicture kCursors[] = {
    {"lasso", lasso_cursor_xpm, 1, 22},
    {"shift", shift_cursor_xpm, 12, 12},
    {"transpose", transpose_cursor_xpm, 7, 12},
    {"slide", slide_cursor_xpm, 12, 12},
    {"stretch", stretch_cursor_xpm, 12, 12},
    {"scrub", scrub_cursor_xpm, 12, 12},
    {"hibeam", hibeam_cursor_xpm, 12, 12},
    {"hand", hand_cursor_xpm, 12, 13},
    {"grab", grab_cursor_xpm, 12, 13},
    {"pencil", pencil_cursor_xpm, 3, 20},
    {"reshape", reshape_cursor_xpm, 12, 9},
    {"brush", brush_cursor_xpm, 2, 20},
};

}

wxImage KoNamedCursorImage(const wxString& name)
{
    // The search is linear with an exact, case-sensitive name match.
    for (const KoCursorPicture& cursor : kCursors) {
        if (name == cursor.name) {
            wxImage image(cursor.xpm);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, cursor.hotX);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, cursor.hotY);
            return image;
        }
    }
    // A default-constructed wxImage is not Ok, so KoMakeNamedCursor returns wxNullCursor for a
    // name that is not in the table.
    return wxImage();
}

wxCursor KoMakeNamedCursor(const wxString& name)
{
    const wxImage image = KoNamedCursorImage(name);
    // The IsOk test keeps an unknown name from building a cursor out of an invalid image.
    return image.IsOk() ? wxCursor(image) : wxNullCursor;
}
