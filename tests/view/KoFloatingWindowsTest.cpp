#include "view/KoFloatingWindows.h"

#include <gtest/gtest.h>

// Found by argument-dependent lookup, so beside KoScreenRect.
static std::ostream& operator<<(std::ostream& out, const KoScreenRect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

TEST(KoFitIntoArea, MovesAWindowTheLeastDistanceIntoTheArea)
{
    const KoScreenRect area{0, 27, 1600, 1173};  // a 27-pixel panel at the top
    const struct {
        KoScreenRect window, fitted;
    } cases[] = {
        {{100, 100, 200, 100}, {100, 100, 200, 100}},    // inside: stays
        {{1500, 100, 200, 100}, {1400, 100, 200, 100}},  // off the right edge
        {{100, 1150, 200, 100}, {100, 1100, 200, 100}},  // off the bottom
        {{-50, 0, 200, 100}, {0, 27, 200, 100}},         // off the left, under the panel
        {{1590, 1190, 20, 20}, {1580, 1180, 20, 20}},    // the bottom-right corner
        {{300, 300, 1700, 1300}, {0, 27, 1700, 1300}},   // larger than the area: its top-left corner
    };
    for (const auto& c : cases)
        EXPECT_EQ(KoFitIntoArea(c.window, area), c.fitted) << c.window;
}

TEST(KoFitIntoArea, FirstPlacesOfThePaletteAndTheStatusWindow)
{
    const KoScreenRect area{64, 27, 1536, 1173};  // a dock at the left, a panel at the top
    EXPECT_EQ(KoToolWindowPlace({500, 500, 64, 256}, area), (KoScreenRect{64, 45, 64, 256}));
    // 50 pixels above the bottom would leave it partly below the screen edge.
    EXPECT_EQ(KoStatusWindowPlace({0, 0, 420, 80}, area), (KoScreenRect{64, 1120, 420, 80}));
    EXPECT_EQ(KoStatusWindowPlace({0, 0, 420, 40}, area), (KoScreenRect{64, 1150, 420, 40}));
}

TEST(KoStatusTextRoute, TextGoesWhereTheApplicationSaysOrNowhere)
{
    KoFloatingWindows::ShowStatusText("dropped");
    std::string shown;
    KoFloatingWindows::SetStatusTextRoute([&](const std::string& text) { shown = text; });
    KoFloatingWindows::ShowStatusText("Click and drag");
    EXPECT_EQ(shown, "Click and drag");
    KoFloatingWindows::SetStatusTextRoute(nullptr);
    KoFloatingWindows::ShowStatusText("dropped");
    EXPECT_EQ(shown, "Click and drag");
}

}
