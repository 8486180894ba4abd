/*
 * Maps resource names to XPM pictures compiled into the program and builds a bitmap from the
 * matching one on each call. Nothing is cached, so every lookup makes a new wxBitmap.
 */
#include "document/KoIcons.h"

#include <cstring>

#include "document/resources/SMagMinus.xpm"
#include "document/resources/SMagPlus.xpm"
#include "document/resources/checkmark.xpm"
#include "document/resources/copy.xpm"
#include "document/resources/cut.xpm"
#include "document/resources/delete.xpm"
#include "document/resources/left.xpm"
#include "document/resources/new.xpm"
#include "document/resources/open.xpm"
#include "document/resources/paste.xpm"
#include "document/resources/rewind.xpm"
#include "document/resources/right.xpm"
#include "document/resources/save.xpm"
#include "document/resources/speaker.xpm"
#include "document/resources/stop.xpm"
#include "document/resources/zoomin.xpm"
#include "document/resources/zoomout.xpm"
#include "document/resources/zoomreset.xpm"

namespace {

struct KoIconResource {
    const char* name;
    const char* const* xpm;
};

// Names must be distinct, because the lookup returns the first entry that matches.
const KoIconResource kIcons[] = {
    {"new.cicn", new_xpm},
    {"open.cicn", open_xpm},
    {"save.cicn", save_xpm},
    {"left.cicn", left_xpm},
    {"right.cicn", right_xpm},
    {"cut.cicn", cut_xpm},
    {"copy.cicn", copy_xpm},
    {"paste.cicn", paste_xpm},
    {"delete.cicn", delete_xpm},
    {"checkmark.cicn", checkmark_xpm},
    {"zoomout.cicn", zoomout_xpm},
    {"zoomin.cicn", zoomin_xpm},
    {"zoomreset.cicn", zoomreset_xpm},
    {"rewind.cicn", rewind_xpm},
    {"stop.cicn", stop_xpm},
    {"speaker.cicn", speaker_xpm},
    {"SMagPlus", SMagPlus_xpm},
    {"SMagMinus", SMagMinus_xpm},
};

}

wxBitmap KoLoadIcon(const char* resourceName)
{
    for (const KoIconResource& icon : kIcons) {
        // resourceName must be a null-terminated string and not null, since strcmp reads it
        // directly.
        if (std::strcmp(icon.name, resourceName) == 0)
            return wxBitmap(icon.xpm);
    }
    // This is a default-constructed wxBitmap, whose IsOk() is false, so the caller can tell that
    // the name was not found.
    return wxBitmap();
}
