#pragma once

#include <functional>
#include <string>

class KoStatusWindow;
class KoToolWindow;
class wxFrame;

// The floating windows every document window shares, and the route of the
// status text. Each pointer is null while its window is closed; a window
// sets its pointer when it is made and clears it when it is closed or
// destroyed, so a pointer is never left dangling. Look the windows up here at
// each use and keep no copy. The windows on screen are made and placed by
// KoFloatingFrames.h; this part needs no toolkit. Main thread only.
class KoFloatingWindows {
public:
    static KoToolWindow* sToolWindow;      // the tool palette
    static KoStatusWindow* sStatusWindow;  // the cursor position readout
    static wxFrame* sTransportWindow;      // playback speed, pitch and volume; its owner sets and clears it
    static wxFrame* sInfoWindow;           // the active document's figures; its owner sets and clears it

    // Where status text goes: the application installs a route to the status
    // line of the last active document (a click in a floating window takes
    // the focus from the document, yet the text belongs there). Without a
    // route the text is dropped. Text in UTF-8.
    static void SetStatusTextRoute(std::function<void(const std::string& text)> route);
    static void ShowStatusText(const std::string& text);
};

// A window rectangle in screen pixels.
struct KoScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const KoScreenRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Moves `window` (keeping its size) the least distance that puts it inside
// `area`; a window larger than the area keeps its top-left corner at the
// area's top-left corner.
KoScreenRect KoFitIntoArea(const KoScreenRect& window, const KoScreenRect& area);

// Where the floating windows first appear in the usable screen area: the
// palette 18 pixels below its top-left corner; the status window at its left
// edge, 50 pixels above its bottom and then moved up until it lies inside.
KoScreenRect KoToolWindowPlace(const KoScreenRect& window, const KoScreenRect& area);
KoScreenRect KoStatusWindowPlace(const KoScreenRect& window, const KoScreenRect& area);
