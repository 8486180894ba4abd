#pragma once

// The program's command identifiers: one integer space shared by menu items,
// accelerators, toolbar tools and the zoom buttons. The stock identifiers of
// the widget library (5000 to 5036) are used where a stock command exists;
// they are repeated here so that code without the toolkit can name them.
enum KoCommandId : int {
    kCmdNewFromSelection = 0,
    kCmdSaveCopy = 1,
    kCmdImportFrom = 2,
    kCmdImport = 3,
    kCmdExport = 4,
    kCmdExportAs = 5,
    kCmdExportCopyAs = 6,
    kCmdExportFormat = 7,
    kCmdExportOptions = 8,
    kCmdInsert = 9,
    kCmdSplit = 10,
    kCmdSlice = 11,
    kCmdJoin = 12,
    kCmdFixSelectionGaps = 13,
    kCmdSelectHarmonics = 14,
    kCmdSelectByRule = 15,
    kCmdAnalyze = 16,
    kCmdSynthWithPhase = 17,
    kCmdExtractEnvelope = 18,
    kCmdMorph = 19,
    kCmdSynthFile = 20,
    kCmdSynthNewFile = 21,
    kCmdSynthRealtime = 22,
    kCmdSpeed = 23,  // the submenu; 24 to 28 are its speeds
    kCmdSpeed1 = 24,
    kCmdSpeed2 = 25,
    kCmdSpeedHalf = 26,
    kCmdSpeedQuarter = 27,
    kCmdSpeedEighth = 28,
    kCmdSpeedOther = 29,
    kCmdTransposition = 30,
    kCmdZoomInTime = 31,
    kCmdZoomOutTime = 32,
    kCmdZoomInFrequency = 33,
    kCmdZoomOutFrequency = 34,
    kCmdZoomIn = 35,
    kCmdZoomOut = 36,
    kCmdZoomReset = 37,  // toolbar only
    kCmdSetViewRange = 38,
    kCmdSetAmplitudeRange = 39,
    kCmdShowFundamental = 40,
    kCmdShowAverageFrequencies = 41,
    kCmdScrollRight = 42,      // line down, horizontal
    kCmdScrollLeft = 43,       // line up, horizontal
    kCmdScrollUp = 44,         // line up, vertical
    kCmdScrollDown = 45,       // line down, vertical
    kCmdScrollPageLeft = 46,   // page up, horizontal
    kCmdScrollPageRight = 47,  // page down, horizontal
    kCmdScrollPageUp = 48,     // page up, vertical
    kCmdScrollPageDown = 49,   // page down, vertical
    kCmdScrollHome = 50,
    kCmdScrollEnd = 51,
    kCmdTranspose = 56,
    kCmdChangeAmplitude = 57,
    kCmdTimeStretch = 58,
    kCmdTimeOffset = 59,
    kCmdTimeReverse = 60,
    kCmdTimeWarp = 61,
    kCmdFrequencyWarp = 62,
    kCmdFrequencyShift = 63,
    kCmdFrequencyFlip = 64,
    kCmdFrequencySmooth = 65,
    kCmdFrequencyModulate = 66,
    kCmdFlattenAmplitude = 67,
    kCmdApplyEnvelope = 68,
    kCmdGeneratePartials = 69,
    kCmdShowTools = 70,
    kCmdShowTransport = 71,
    kCmdShowStatus = 72,
    kCmdShowInfo = 73,
    kCmdShowConsole = 74,
    kCmdShowSpectrogram = 85,
    kCmdSpectrogramSettings = 86,
    kCmdLocateSound = 90,
    kCmdPlayOriginal = 91,
    kCmdCompare = 92,
    kCmdPlayResidual = 93,
    kCmdExportResidual = 94,

    kCmdWindowFirst = 512,  // Window-menu entry i of the document list is 512 + i
    kCmdWindowLast = 1023,

    kCmdToolFirst = 2200,  // tools; 2210 and 2211 have no key in document frames
    kCmdToolLastBound = 2214,
    kCmdToolLast = 2214,

    // File > Open Recent: the submenu, its documents (newest first) and
    // Clear Menu at its foot.
    kCmdOpenRecent = 3000,
    kCmdRecentFirst = 3001,
    kCmdRecentLast = 3010,
    kCmdClearRecent = 3011,
    kCmdKeyboardShortcuts = 3012,

    kCmdExportFormatSDIF = 7000,
    kCmdExportFormatATS = 7001,
    kCmdExportFormatOMText = 7002,

    // The widget library's stock identifiers.
    kCmdOpen = 5000,
    kCmdClose = 5001,
    kCmdNew = 5002,
    kCmdSave = 5003,
    kCmdSaveAs = 5004,
    kCmdRevert = 5005,
    kCmdExit = 5006,
    kCmdUndo = 5007,
    kCmdRedo = 5008,
    kCmdHelp = 5009,
    kCmdAbout = 5013,
    kCmdCloseAll = 5018,
    kCmdPreferences = 5019,
    kCmdCut = 5030,
    kCmdCopy = 5031,
    kCmdPaste = 5032,
    kCmdClear = 5033,
    kCmdSelectAll = 5036,

    // Buttons of dialogs and message boxes.
    kButtonOK = 5100,
    kButtonCancel = 5101,
    kButtonYes = 5103,
    kButtonNo = 5104,
};

// The scroll bars of a document window are windows 0 and 1 (the same numbers
// as New From Selection and Save A Copy As; their scroll events are bound
// separately).
constexpr int kHorizontalScrollBarId = 0;
constexpr int kVerticalScrollBarId = 1;
