/*
 * Works out the document window's placement, trimming, titles, save-name proposals, display-area
 * layout and sash ratios from plain numbers and strings, touching no window. Each function depends
 * only on its arguments and keeps no state.
 */
#include "document/KoDocumentLogic.h"

#include "base/KoPath.h"

#include <algorithm>

namespace {
constexpr int kCascadeStep = 20;
constexpr int kCascadeCycle = 12;
}

KoRect KoCascadeRect(const KoScreenBounds& bounds, size_t openDocuments)
{
    // The offset cycles every 12 windows: 0 open gives 0, 5 gives 100 and 12 gives 0 again.
    const int offset = static_cast<int>(openDocuments % kCascadeCycle) * kCascadeStep;
    KoRect rect;
    // The window reaches the right edge and stops 100 pixels above the bottom. For bounds
    // 0,0,1000,800 with one window open, the result is x 90, y 42, width 910, height 658.
    rect.x = bounds.left + 70 + offset;
    rect.y = bounds.top + 22 + offset;
    rect.width = bounds.right - rect.x;
    rect.height = bounds.bottom - rect.y - 100;
    return rect;
}

KoRect KoKeepBottomClear(const KoRect& document, const std::vector<KoRect>& floating, int minHeight)
{
    KoRect rect = document;
    for (const KoRect& window : floating) {
        // Sideways overlap is judged against the original document, but bottom coverage is judged
        // against the bottom as already moved by earlier windows.
        const bool besides = window.x >= document.x + document.width || window.x + window.width <= document.x;
        const bool coversBottom = window.y < rect.y + rect.height && window.y + window.height > rect.y + rect.height;
        // A window that would leave too little height is skipped: with rect.y 100 and minHeight
        // 200, a top at 250 gives 150, which is below 200, so it is skipped.
        if (besides || !coversBottom || window.y - rect.y < minHeight)
            continue;
        rect.height = window.y - rect.y;
    }
    return rect;
}

std::string KoUntitledTitle(int count)
{
    // A count of 1, 0 or a negative number gives plain "Untitled", and 2 gives "Untitled 2".
    return count > 1 ? "Untitled " + std::to_string(count) : std::string("Untitled");
}

void KoSplitFileName(const std::string& fileName, std::string& name, std::string& extension)
{
    const auto dot = fileName.find_last_of('.');
    // ".profile" keeps the whole name with no extension, "a.b.sdif" splits into "a.b" and "sdif",
    // and "name." leaves an empty extension.
    if (dot == std::string::npos || dot == 0) {
        name = fileName;
        extension.clear();
    } else {
        name = fileName.substr(0, dot);
        extension = fileName.substr(dot + 1);
    }
}

KoSaveProposal KoProposeSaveName(int kind, bool copy, const std::string& currentPath,
                                 const std::string& sourcePath, const std::string& title,
                                 const std::string& exportExtension, bool formatChanged)
{
    KoSaveProposal proposal;
    const bool exporting = kind == kSaveTextExport;
    const std::string defaultExtension = exporting ? exportExtension : "sdif";
    proposal.wildcard = "*." + defaultExtension;

    std::string name;
    std::string extension;
    // The current path supplies the directory and keeps its own extension. A source path supplies
    // only the base name, so an export from "/x/piece.aiff" proposes "piece.txt".
    if (!currentPath.empty()) {
        proposal.directory = DirectoryFromPath(currentPath);
        KoSplitFileName(FileNameFromPath(currentPath), name, extension);
        if (exporting && formatChanged)
            extension = defaultExtension;
    } else if (!sourcePath.empty()) {
        std::string ignored;
        KoSplitFileName(FileNameFromPath(sourcePath), name, ignored);
        extension = defaultExtension;
    } else {
        name = title;
        extension = defaultExtension;
    }
    if (copy)
        name += " copy";
    // An empty extension leaves no trailing dot.
    proposal.fileName = extension.empty() ? name : name + "." + extension;
    return proposal;
}

std::string KoAnalysisTitle(const std::string& path)
{
    return "Analysis-" + FileNameFromPath(path);
}

KoDocumentLayout KoLayoutDisplayArea(int W, int H, int C, int V)
{
    KoDocumentLayout layout;
    // With W 400, H 300, C 15 and V 1, the scroller is 385x285 and the vertical bar starts at x
    // 386 with height 255. The frequency buttons sit at y 255 and 270, and the horizontal bar at y
    // 286 with width 355.
    layout.scroller = {0, 0, W - C, H - C};
    layout.verticalBar = {W - C + V, 0, C, H - 3 * C};
    layout.zoomInFrequency = {W - C + V, H - 3 * C, C, C};
    layout.zoomOutFrequency = {W - C + V, H - 2 * C, C, C};
    layout.horizontalBar = {0, H - C + V, W - 3 * C, C};
    layout.zoomOutTime = {W - 3 * C, H - C + V, C, C};
    layout.zoomInTime = {W - 2 * C, H - C + V, C, C};
    return layout;
}

int KoRatioSize(float ratio, int total)
{
    // Adding 0.5 before truncating rounds halves up for non-negative products: 0.333 × 100 gives
    // 33.
    return static_cast<int>(ratio * static_cast<float>(total) + 0.5f);
}

KoSashRatios KoSashDragRatios(int dragWidth, int dragHeight, int parentWidth, int parentHeight)
{
    KoSashRatios ratios;
    // A drag of 900 in an 800-pixel parent gives 1.0, and a drag of -10 gives 0.
    if (parentWidth > 0)
        ratios.width = static_cast<float>(std::clamp(dragWidth, 0, parentWidth)) / parentWidth;
    if (parentHeight > 0)
        ratios.height = static_cast<float>(std::clamp(dragHeight, 0, parentHeight)) / parentHeight;
    return ratios;
}
