#pragma once

#include <string>
#include <vector>

// The document window's rules that need no window: where a new window goes
// and what it is called, what the save dialog proposes, where the scroller,
// scroll bars and zoom buttons sit, and how a sash drag turns into size
// ratios. All sizes and positions are in pixels. Main thread.

struct KoRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const KoRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The area of the main screen in which windows may be placed; right and
// bottom are exclusive.
struct KoScreenBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Cascade placement of a new document window when `openDocuments` are open:
// every window steps 20 pixels right and down from the last, and the
// thirteenth starts again where the first was.
KoRect KoCascadeRect(const KoScreenBounds& bounds, size_t openDocuments);

// The document rectangle made shorter so that none of the floating windows
// (screen rectangles) it overlaps sideways covers its bottom edge, where its
// status line is: its bottom moves up to the highest top among them. A
// floating window that would leave it shorter than minHeight is left to
// cover it (the screen does not allow better).
KoRect KoKeepBottomClear(const KoRect& document, const std::vector<KoRect>& floating, int minHeight);

// The title of the untitled document numbered `count` (counted from 1 over
// the whole run): "Untitled", then "Untitled 2", "Untitled 3", ...
std::string KoUntitledTitle(int count);

// Splits a file name into name and extension by the platform's rules: the
// extension follows the last dot, and a leading dot starts no extension.
void KoSplitFileName(const std::string& fileName, std::string& name, std::string& extension);

// The file kinds a document saves: the native SDIF file and the text export.
enum KoSaveKind : int { kSaveNative = 0, kSaveTextExport = 1 };

// What the save dialog proposes.
struct KoSaveProposal {
    std::string directory;  // empty: the dialog's own choice
    std::string fileName;   // name and extension
    std::string wildcard;
};

// currentPath is the document's path of that kind (save path or export
// path), sourcePath the sound it was analysed from, title its window title.
// An export writes the format whose extension (without the dot) is
// `exportExtension`: the proposal takes it, also over currentPath's, when
// `formatChanged` says currentPath was written in another format.
KoSaveProposal KoProposeSaveName(int kind, bool copy, const std::string& currentPath,
                                 const std::string& sourcePath, const std::string& title,
                                 const std::string& exportExtension = "txt", bool formatChanged = false);

// The title of a document analysed from the sound at `path`.
std::string KoAnalysisTitle(const std::string& path);

// Where the children of the display area go, for an area of W x H with
// scroll bars and zoom buttons C pixels wide that overlap the area's edge by
// V pixels.
struct KoDocumentLayout {
    KoRect scroller;
    KoRect verticalBar;
    KoRect zoomInFrequency;   // button 33
    KoRect zoomOutFrequency;  // button 34
    KoRect horizontalBar;
    KoRect zoomOutTime;       // button 32
    KoRect zoomInTime;        // button 31
};

KoDocumentLayout KoLayoutDisplayArea(int W, int H, int C, int V);

// The size a fraction of a total rounds to.
int KoRatioSize(float ratio, int total);

// The fractions of the parent's client size that a sash drag to
// (dragWidth, dragHeight) leaves the display area; the drag is clamped to the
// parent. A parent side of 0 pixels keeps the whole side.
struct KoSashRatios {
    float width = 1;
    float height = 1;
};

KoSashRatios KoSashDragRatios(int dragWidth, int dragHeight, int parentWidth, int parentHeight);
