#include "view/KoToolCursors.h"

#include "view/KoToolModel.h"

#include <cstring>

namespace {

// Until the palette's art for the named cursors is wired in, each stands in
// as the platform cursor closest to its picture.
wxCursor NamedCursorStandIn(const char* name)
{
    struct StandIn {
        const char* name;
        wxStockCursor cursor;
    };
    static const StandIn kStandIns[] = {
        {"lasso", wxCURSOR_PENCIL},   {"shift", wxCURSOR_SIZENS},   {"transpose", wxCURSOR_SIZENS},
        {"slide", wxCURSOR_SIZEWE},   {"stretch", wxCURSOR_SIZEWE}, {"scrub", wxCURSOR_POINT_RIGHT},
        {"hibeam", wxCURSOR_SIZENS},
    };
    for (const StandIn& s : kStandIns) {
        if (std::strcmp(s.name, name) == 0)
            return wxCursor(s.cursor);
    }
    return wxCursor(wxCURSOR_ARROW);
}

}

const char* KoToolCursorName(int tool)
{
    switch (tool) {
    case KoToolModel::kLassoTool:
        return "lasso";
    case KoToolModel::kFreqShiftTool:
        return "shift";
    case KoToolModel::kTransposeTool:
        return "transpose";
    case KoToolModel::kTimeOffsetTool:
        return "slide";
    case KoToolModel::kTimeStretchTool:
        return "stretch";
    case KoToolModel::kScrubTool:
        return "scrub";
    case KoToolModel::kFreqSelectTool:
        return "hibeam";
    default:
        return nullptr;
    }
}

wxCursor KoToolCursor(int tool)
{
    if (const char* name = KoToolCursorName(tool))
        return NamedCursorStandIn(name);
    switch (tool) {
    case KoToolModel::kTimeSelectTool:
        return wxCursor(wxCURSOR_IBEAM);
    case KoToolModel::kRectSelectTool:
        return wxCursor(wxCURSOR_CROSS);
    case KoToolModel::kMoveTool:
        return wxCursor(wxCURSOR_SIZING);
    case KoToolModel::kMoveDisplayTool:
        return wxCursor(wxCURSOR_HAND);
    default:
        return wxCursor(wxCURSOR_ARROW);
    }
}
