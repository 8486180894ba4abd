#pragma once

#include <array>

// One row of the tool table: a tool of the palette and everything about it
// that needs no window.
struct KoToolInfo {
    int id;                   // tool identifier, 2200 to 2214
    int column, row;          // place of its button in the palette's 2 x 8 grid (column 0 left, row 0 top)
    const char* name;         // the button's tooltip; empty for none
    const char* help;         // the status line's text while the tool is current
    const char* image;        // the button's picture (see KoLoadToolPicture)
    const char* hiliteImage;  // the same, pressed and lit: the current tool
    char key;                 // the document windows' key for the tool; 0 for none
    bool enabled;             // a disabled tool has a greyed button and no key, and cannot be chosen
};

// The current mouse tool, one value shared by every document window, and the
// table of the fifteen tools of the palette. The partial views read the
// current tool to interpret the mouse and choose their cursor. Main thread
// only.
class KoToolModel {
public:
    // Tool identifiers (the same integer space as the menu commands).
    enum Tool {
        kSelectTool = 2200,
        kTimeSelectTool = 2201,
        kRectSelectTool = 2202,
        kLassoTool = 2203,
        kFreqShiftTool = 2204,
        kTransposeTool = 2205,
        kMoveTool = 2206,
        kTimeOffsetTool = 2207,
        kTimeStretchTool = 2208,
        kScrubTool = 2209,
        kFreqSelectTool = 2210,
        kMoveDisplayTool = 2211,
        kDrawTool = 2212,
        kReshapeTool = 2213,
        kBrushTool = 2214,
    };
    static constexpr int kFirstTool = kSelectTool;
    static constexpr int kLastTool = kBrushTool;
    static constexpr int kToolCount = kLastTool - kFirstTool + 1;

    // The table in palette order (by column within row).
    static const std::array<KoToolInfo, kToolCount>& Tools();
    // The row of a tool; null for an identifier that is not a tool.
    static const KoToolInfo* Find(int tool);
    // Whether the tool exists and is enabled: only such a tool can become current.
    static bool CanChoose(int tool);

    // Chooses a tool. With viaWindow and the palette open, the palette does
    // it (KoToolWindow::DoToolSelected: highlights the button and shows the
    // help text); otherwise only CurrentTool changes. A tool that cannot be
    // chosen changes nothing. Defined with the palette, in korvo_view.
    static void DoSetTool(int tool, bool viaWindow);
    // Shows the help text of CurrentTool through the status-text route
    // (KoFloatingWindows::SetStatusTextRoute).
    static void SetToolStatusText();

    // Identifier of the current tool; 2200 at start-up, not kept between runs.
    static int CurrentTool;
};
