#pragma once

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

    // Identifier of the current tool; 2200 at start-up, not kept between runs.
    static int CurrentTool;
};
