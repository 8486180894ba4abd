/*
 * Holds the shared floating-window pointers and the status-text route as statics, and places the
 * floating windows using plain rectangles with no toolkit calls.
 */
#include "view/KoFloatingWindows.h"

#include <algorithm>

KoToolWindow* KoFloatingWindows::sToolWindow = nullptr;
KoStatusWindow* KoFloatingWindows::sStatusWindow = nullptr;
wxFrame* KoFloatingWindows::sTransportWindow = nullptr;
wxFrame* KoFloatingWindows::sInfoWindow = nullptr;

namespace {

std::function<void(const std::string&)> sStatusTextRoute;

// The start of a span of `length` moved into [areaStart, areaStart + areaLength).
int FitSpan(int start, int length, int areaStart, int areaLength)
{
    // min pulls the start left until the span ends inside the area; max then restores the area
    // start, which wins when the span is longer than the area. Example: start 950, length 100,
    // area 0 to 1000 gives min(950, 900) = 900.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}

void KoFloatingWindows::SetStatusTextRoute(std::function<void(const std::string&)> route)
{
    sStatusTextRoute = std::move(route);
}

void KoFloatingWindows::ShowStatusText(const std::string& text)
{
    if (sStatusTextRoute)
        sStatusTextRoute(text);
}

KoScreenRect KoFitIntoArea(const KoScreenRect& window, const KoScreenRect& area)
{
    KoScreenRect fitted = window;
    fitted.x = FitSpan(window.x, window.width, area.x, area.width);
    fitted.y = FitSpan(window.y, window.height, area.y, area.height);
    return fitted;
}

KoScreenRect KoToolWindowPlace(const KoScreenRect& window, const KoScreenRect& area)
{
    // Placed at the area's left edge first; KoFitIntoArea moves it only where it overhangs.
    return KoFitIntoArea({area.x, area.y + 18, window.width, window.height}, area);
}

KoScreenRect KoStatusWindowPlace(const KoScreenRect& window, const KoScreenRect& area)
{
    return KoFitIntoArea({area.x, area.y + area.height - 50, window.width, window.height}, area);
}
