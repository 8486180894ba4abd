/*
 * Checks the tool palette table from KoToolModel::Tools against an expected list, entry by entry,
 * and follows the status-text path from the current tool to a route set on KoFloatingWindows. The
 * table tests compare every field in order, tie Find and CanChoose to the same entries, and hold
 * each tool to its own cell, distinct image names and non-empty help. The status-text fixture
 * installs a route that collects texts; its TearDown clears the route and puts the current tool
 * back to the select tool, because both are static state that later tests share.
 */
#include "view/KoFloatingWindows.h"
#include "view/KoToolModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the expected palette; a key of 0 is compared as is, for the tools listed without a
// letter.
struct ExpectedTool {
    int id, column, row;
    const char* name;
    char key;
    bool enabled;
};

// The palette from top to bottom, left column first in each row.
const ExpectedTool kExpected[] = {
    {2200, 0, 0, "Select Partial", 'A', true},
    {2211, 1, 0, "Move Display", 0, true},
    {2201, 0, 1, "Time Region Selection + Playback Marker", 'I', true},
    {2210, 1, 1, "Frequency Region Selection", 0, true},
    {2202, 0, 2, "Rectangular Selection", 'C', true},
    {2203, 1, 2, "Lasso Selection", 0, true},
    {2204, 0, 3, "Frequency Shift", 'H', true},
    {2205, 1, 3, "Frequency Transpose", 'T', true},
    {2206, 0, 4, "Move", 'M', true},
    {2207, 1, 4, "Time Offset", 'L', true},
    {2208, 0, 5, "Time Stretch", 'E', true},
    {2209, 1, 5, "Playback Scrub", 'B', true},
    {2212, 0, 6, "Draw Partial", 'D', true},
    {2213, 1, 6, "", 'R', true},
    {2214, 0, 7, "", 'G', true},
};

TEST(KoToolTable, IdentifiersPlacesNamesKeysAndEnabling)
{
    const auto& tools = KoToolModel::Tools();
    ASSERT_EQ(tools.size(), std::size(kExpected));
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(kExpected[i].id);
        EXPECT_EQ(tools[i].id, kExpected[i].id);
        EXPECT_EQ(tools[i].column, kExpected[i].column);
        EXPECT_EQ(tools[i].row, kExpected[i].row);
        EXPECT_STREQ(tools[i].name, kExpected[i].name);
        EXPECT_EQ(tools[i].key, kExpected[i].key);
        EXPECT_EQ(tools[i].enabled, kExpected[i].enabled);
        EXPECT_EQ(KoToolModel::Find(kExpected[i].id), &tools[i]);
        EXPECT_EQ(KoToolModel::CanChoose(kExpected[i].id), kExpected[i].enabled);
    }
    // Ids one below the first entry and one above the last one are not found, and id 0 cannot be
    // chosen.
    EXPECT_EQ(KoToolModel::Find(2199), nullptr);
    EXPECT_EQ(KoToolModel::Find(2215), nullptr);
    EXPECT_FALSE(KoToolModel::CanChoose(0));
}

TEST(KoToolTable, EveryToolHasItsOwnCellPicturesAndHelp)
{
    std::set<std::pair<int, int>> cells;
    std::set<std::string> pictures;
    for (const KoToolInfo& tool : KoToolModel::Tools()) {
        SCOPED_TRACE(tool.id);
        EXPECT_TRUE(cells.insert({tool.column, tool.row}).second);
        // Two columns and rows 0 to 7 make a grid of 16 cells, which the 15 checked tools fill all
        // but one of.
        EXPECT_TRUE(tool.column >= 0 && tool.column < 2 && tool.row >= 0 && tool.row < 8);
        // Image and highlight image names go into one set, so no tool may reuse a picture, its own
        // or another's, in either role.
        EXPECT_TRUE(pictures.insert(tool.image).second);
        EXPECT_TRUE(pictures.insert(tool.hiliteImage).second);
        EXPECT_STRNE(tool.help, "");
        // Keys are as on Linux: Shift, Ctrl and Alt, never the other platform's.
        for (const char* word : {"option", "command", "control"})
            EXPECT_EQ(std::strstr(tool.help, word), nullptr) << tool.help;
    }
    EXPECT_STREQ(KoToolModel::Find(2202)->hiliteImage, "corsshairhilite");
    EXPECT_STREQ(KoToolModel::Find(2205)->image, "transp");
    EXPECT_NE(std::strstr(KoToolModel::Find(2201)->help, "Hold down Alt to select entire partials."), nullptr);
    EXPECT_NE(std::strstr(KoToolModel::Find(2208)->help, "Hold down Alt for a proportional stretch"), nullptr);
}

class KoToolStatusText : public testing::Test {
protected:
    void SetUp() override
    {
        KoFloatingWindows::SetStatusTextRoute([this](const std::string& text) { texts.push_back(text); });
    }
    void TearDown() override
    {
        KoFloatingWindows::SetStatusTextRoute(nullptr);
        // Restoring the select tool keeps the static CurrentTool set here from reaching later
        // tests.
        KoToolModel::CurrentTool = KoToolModel::kSelectTool;
    }
    std::vector<std::string> texts;
};

TEST_F(KoToolStatusText, ShowsTheCurrentToolsHelpThroughTheRoute)
{
    KoToolModel::CurrentTool = KoToolModel::kTransposeTool;
    KoToolModel::SetToolStatusText();
    KoToolModel::CurrentTool = KoToolModel::kBrushTool;
    KoToolModel::SetToolStatusText();
    // Each call sends the help of whichever tool is current at that moment, so the two texts
    // arrive in the order the tools were set.
    EXPECT_EQ(texts, (std::vector<std::string>{KoToolModel::Find(2205)->help, KoToolModel::Find(2214)->help}));

    // With the route cleared, the text has nowhere to go and the collected list stays at two.
    KoFloatingWindows::SetStatusTextRoute(nullptr);
    KoToolModel::SetToolStatusText();  // dropped
    EXPECT_EQ(texts.size(), 2u);
}

}
