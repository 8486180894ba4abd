/*
 * Holds the fifteen-row tool table and the current tool, which is a single static shared by every
 * window. Find does a linear search on the identifier, and CanChoose and SetToolStatusText build
 * on it. The status text goes out through KoFloatingWindows, so this file needs no window of its
 * own.
 */
#include "view/KoToolModel.h"

#include "view/KoFloatingWindows.h"

// Starts as Select Partial; nothing here saves or restores it.
int KoToolModel::CurrentTool = KoToolModel::kSelectTool;

namespace {

// Modifier keys as on Linux: Shift adds to a selection, Ctrl removes from it,
// Alt takes whole partials; Alt also stretches the whole time region, scrubs
// at another pitch and lowers the brush's amplitude; Shift draws a
// horizontal line.
const std::array<KoToolInfo, KoToolModel::kToolCount> kTools = {{
    {2200, 0, 0, "Select Partial",
     "Click to select entire partials or click and drag to move individual breakpoints. Hold down Shift to extend "
     "the selection.",
     "arrow", "arrowhilite", 'A', true},
    {2211, 1, 0, "Move Display", "Click and drag to move the display area.", "hand", "handhilite", 0, true},
    {2201, 0, 1, "Time Region Selection + Playback Marker",
     "Click and drag to select a region of time. Click to set playback start time. Hold down Alt to select entire "
     "partials. Hold down Shift to extend the selection.",
     "ibeam", "ibeamhilite", 'I', true},
    {2210, 1, 1, "Frequency Region Selection",
     "Click and drag to select a region of frequencies. Hold down Alt to select entire partials. Hold down Shift to "
     "extend the selection.",
     "ibeamhoriz", "ibeamhorizhilite", 0, true},
    {2202, 0, 2, "Rectangular Selection",
     "Click and drag to select a rectangular region. Hold down Alt to select entire partials. Hold down Shift to "
     "extend the selection.",
     "crosshair", "corsshairhilite", 'C', true},
    {2203, 1, 2, "Lasso Selection",
     "Click and drag to select an arbitrary region. Hold down Alt to select entire partials. Hold down Shift to "
     "extend the selection.",
     "lasso", "lassohilite", 0, true},
    {2204, 0, 3, "Frequency Shift", "Click and drag to frequency shift the selected breakpoints.", "shift",
     "shifthilite", 'H', true},
    {2205, 1, 3, "Frequency Transpose", "Click and drag to transpose the selected breakpoints.", "transp",
     "transphilite", 'T', true},
    {2206, 0, 4, "Move", "Click and drag to move the selected breakpoints.", "move", "movehilite", 'M', true},
    {2207, 1, 4, "Time Offset", "Click and drag to move the selection forward or back in time.", "slide",
     "slidehilite", 'L', true},
    {2208, 0, 5, "Time Stretch",
     "Click and drag to time stretch or compress the selection. Hold down Alt for a proportional stretch of the "
     "entire time region.",
     "stretch", "stretchhilite", 'E', true},
    {2209, 1, 5, "Playback Scrub",
     "During playback, click and drag to scrub the playback through the sound. Hold down Alt to change the pitch "
     "with the height of the mouse.",
     "scrub", "scrubhilite", 'B', true},
    {2212, 0, 6, "Draw Partial",
     "Click and drag to draw a new partial. Hold down Shift to keep the frequency of the click. Key: D.", "pencil",
     "pencilhilite", 'D', true},
    {2213, 1, 6, "", "Click on a partial to reshape existing breakpoints. Key: R.", "reshape", "reshapehilite", 'R',
     true},
    {2214, 0, 7, "",
     "Click and drag over breakpoints to increase amplitude. Hold down Alt to decrease amplitude. Key: G.", "brush",
     "brushhilite", 'G', true},
}};

}

// Returns the static table itself, so the rows' addresses stay valid for the whole run.
const std::array<KoToolInfo, KoToolModel::kToolCount>& KoToolModel::Tools()
{
    return kTools;
}

// Walks the table comparing identifiers instead of indexing by tool - kFirstTool, so a value
// outside 2200 to 2214 simply finds nothing.
const KoToolInfo* KoToolModel::Find(int tool)
{
    for (const KoToolInfo& info : kTools) {
        if (info.id == tool)
            return &info;
    }
    return nullptr;
}

bool KoToolModel::CanChoose(int tool)
{
    const KoToolInfo* info = Find(tool);
    // False for an unknown identifier as well as for a disabled row.
    return info && info->enabled;
}

void KoToolModel::SetToolStatusText()
{
    // If CurrentTool matches no row, no status text is shown.
    if (const KoToolInfo* info = Find(CurrentTool))
        KoFloatingWindows::ShowStatusText(info->help);
}
