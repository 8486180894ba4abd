/*
 * Maps the tool table's picture names to bitmaps built from XPM data compiled into the program.
 * Each name pairs with its XPM array in one static table, and a lookup walks that table comparing
 * strings.
 */
#include "view/KoToolArt.h"

#include <cstring>

#include "view/resources/tools/arrow.xpm"
#include "view/resources/tools/arrowhilite.xpm"
#include "view/resources/tools/brush.xpm"
#include "view/resources/tools/brushhilite.xpm"
#include "view/resources/tools/corsshairhilite.xpm"
#include "view/resources/tools/crosshair.xpm"
#include "view/resources/tools/hand.xpm"
#include "view/resources/tools/handhilite.xpm"
#include "view/resources/tools/ibeam.xpm"
#include "view/resources/tools/ibeamhilite.xpm"
#include "view/resources/tools/ibeamhoriz.xpm"
#include "view/resources/tools/ibeamhorizhilite.xpm"
#include "view/resources/tools/lasso.xpm"
#include "view/resources/tools/lassohilite.xpm"
#include "view/resources/tools/move.xpm"
#include "view/resources/tools/movehilite.xpm"
#include "view/resources/tools/pencil.xpm"
#include "view/resources/tools/pencilhilite.xpm"
#include "view/resources/tools/reshape.xpm"
#include "view/resources/tools/reshapehilite.xpm"
#include "view/resources/tools/scrub.xpm"
#include "view/resources/tools/scrubhilite.xpm"
#include "view/resources/tools/shift.xpm"
#include "view/resources/tools/shifthilite.xpm"
#include "view/resources/tools/slide.xpm"
#include "view/resources/tools/slidehilite.xpm"
#include "view/resources/tools/stretch.xpm"
#include "view/resources/tools/stretchhilite.xpm"
#include "view/resources/tools/transp.xpm"
#include "view/resources/tools/transphilite.xpm"

namespace {

// One name and the XPM lines it stands for; both point to static data that lives for the whole
// run.
struct KoToolPicture {
    const char* name;
    const char* const* xpm;
};

// Normal and highlighted picture of each tool, in the order of the tool table.
const KoToolPicture kPictures[] = {
    {"arrow", arrow_xpm},
    {"arrowhilite", arrowhilite_xpm},
    {"hand", hand_xpm},
    {"handhilite", handhilite_xpm},
    {"ibeam", ibeam_xpm},
    {"ibeamhilite", ibeamhilite_xpm},
    {"ibeamhoriz", ibeamhoriz_xpm},
    {"ibeamhorizhilite", ibeamhorizhilite_xpm},
    {"crosshair", crosshair_xpm},
    {"corsshairhilite", corsshairhilite_xpm},
    {"lasso", lasso_xpm},
    {"lassohilite", lassohilite_xpm},
    {"shift", shift_xpm},
    {"shifthilite", shifthilite_xpm},
    {"transp", transp_xpm},
    {"transphilite", transphilite_xpm},
    {"move", move_xpm},
    {"movehilite", movehilite_xpm},
    {"slide", slide_xpm},
    {"slidehilite", slidehilite_xpm},
    {"stretch", stretch_xpm},
    {"stretchhilite", stretchhilite_xpm},
    {"scrub", scrub_xpm},
    {"scrubhilite", scrubhilite_xpm},
    {"pencil", pencil_xpm},
    {"pencilhilite", pencilhilite_xpm},
    {"reshape", reshape_xpm},
    {"reshapehilite", reshapehilite_xpm},
    {"brush", brush_xpm},
    {"brushhilite", brushhilite_xpm},
};

}

// Linear search with exact, case-sensitive comparison over the thirty entries; `name` must not be
// null, since strcmp reads it. The first entry whose name matches wins. Each call builds a new
// wxBitmap from the XPM lines, so callers that need a picture often should keep it.
wxBitmap KoLoadToolPicture(const char* name)
{
    for (const KoToolPicture& picture : kPictures) {
        if (std::strcmp(picture.name, name) == 0)
            return wxBitmap(picture.xpm);
    }
    // A default-constructed wxBitmap is invalid: this is what an unknown name returns.
    return wxBitmap();
}
