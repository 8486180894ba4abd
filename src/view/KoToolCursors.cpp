/*
 * Chooses the mouse cursor for a tool identifier. The tool's own named cursor is tried first, then
 * a platform cursor chosen by a second switch.
 */
#include "view/KoToolCursors.h"

#include "view/KoCursorArt.h"
#include "view/KoToolModel.h"

const char* KoToolCursorName(int tool)
{
    // Only the ten tools listed here return a name; every other identifier, including ones that
    // are not tools, gives null.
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
    case KoToolModel::kDrawTool:
        return "pencil";
    case KoToolModel::kReshapeTool:
        return "reshape";
    case KoToolModel::kBrushTool:
        return "brush";
    default:
        return nullptr;
    }
}

wxCursor KoToolCursor(int tool)
{
    // A named tool never reaches the switch below.
    if (const char* name = KoToolCursorName(tool))
        return KoMakeNamedCursor(name);
    switch (tool) {
    case KoToolModel::kTimeSelectTool:
        return wxCursor(wxCURSOR_IBEAM);
    case KoToolModel::kRectSelectTool:
        return wxCursor(wxCURSOR_CROSS);
    case KoToolModel::kMoveTool:
        return wxCursor(wxCURSOR_SIZING);
    // This tool has no entry in KoToolCursorName yet still gets a named cursor here.
    case KoToolModel::kMoveDisplayTool:
        return KoMakeNamedCursor("hand");
    default:
        // Select Partial and any unknown identifier fall back to the arrow.
        return wxCursor(wxCURSOR_ARROW);
    }
}
