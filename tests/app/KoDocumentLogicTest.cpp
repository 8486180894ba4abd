/*
 * Checks the document window's geometry and naming rules as plain functions, without creating any
 * window. The functions cover cascade positions, keeping the bottom clear of floating windows,
 * untitled and analysis titles, file-name splitting, save-name proposals, the display-area layout
 * and sash ratios. Each test feeds fixed numbers or case tables and compares the rectangles,
 * strings or ratios that come back.
 */
#include "document/KoDocumentLogic.h"

#include <gtest/gtest.h>

namespace {

TEST(KoCascadeRect, StepsTwentyPixelsAndStartsAgainAfterTwelve)
{
    // A 1600 by 1200 screen whose usable area starts at 27 from the top.
    const KoScreenBounds screen{0, 27, 1600, 1200};
    const KoRect first = KoCascadeRect(screen, 0);
    // The first window sits at 70, 49, 22 below the top of 27. It reaches the right edge (70 +
    // 1530 = 1600) and stops 100 above the bottom (1200 - 49 - 100 = 1051).
    EXPECT_EQ(first, (KoRect{70, 49, 1530, 1200 - 49 - 100}));
    const KoRect twelfth = KoCascadeRect(screen, 11);
    // Index 11 is eleven steps of 20, that is 220.
    EXPECT_EQ(twelfth.x, 70 + 220);
    EXPECT_EQ(twelfth.y, 49 + 220);
    // The width shrinks as x grows, so the right edge stays at 1600: 1600 - 290 = 1310.
    EXPECT_EQ(twelfth.x + twelfth.width, screen.right);
    EXPECT_EQ(KoCascadeRect(screen, 12), first);
    // The index wraps every twelve, so 12 repeats 0 and 25 repeats 1.
    EXPECT_EQ(KoCascadeRect(screen, 25), KoCascadeRect(screen, 1));
}

// Floating windows over the document's bottom edge push it up; those beside
// it, above its bottom or too high up leave it as it is.
TEST(KoKeepBottomClear, TheStatusLineStaysAboveTheFloatingWindows)
{
    // 49 + 1051 puts the document's bottom at 1100.
    const KoRect document{70, 49, 1530, 1051};  // bottom at 1100
    const struct {
        const char* name;
        std::vector<KoRect> floating;
        int height;
    } cases[] = {
        {"none", {}, 1051},
        {"transport over the bottom", {{360, 1040, 600, 160}}, 1040 - 49},
        {"the higher of two wins", {{360, 1040, 600, 160}, {0, 1000, 200, 150}}, 1000 - 49},
        {"beside the document", {{0, 1000, 70, 150}}, 1051},
        {"below the document", {{360, 1100, 600, 100}}, 1051},
        {"would leave it too short", {{360, 100, 600, 1100}}, 1051},
    };
    // With 240 as the third argument, a floating top at 100 would leave a height of only 100 - 49
    // = 51. That case keeps 1051, as do a window ending at x 70, the document's left edge, and one
    // starting at y 1100, its bottom.
    for (const auto& c : cases) {
        const KoRect placed = KoKeepBottomClear(document, c.floating, 240);
        EXPECT_EQ(placed, (KoRect{70, 49, 1530, c.height})) << c.name;
    }
}

TEST(KoUntitledTitle, OnlyTheFirstHasNoNumber)
{
    // The counter is turned into a title with no number for 1 and a suffixed number from 2 on.
    EXPECT_EQ(KoUntitledTitle(1), "Untitled");
    EXPECT_EQ(KoUntitledTitle(2), "Untitled 2");
    EXPECT_EQ(KoUntitledTitle(13), "Untitled 13");
}

TEST(KoSplitFileName, FollowsThePlatformRules)
{
    const struct {
        const char* file;
        const char* name;
        const char* extension;
    } cases[] = {
        {"sound.aiff", "sound", "aiff"}, {"notes", "notes", ""}, {".profile", ".profile", ""},
        {"a.b.sdif", "a.b", "sdif"},     {"trail.", "trail", ""}, {"", "", ""},
    };
    // The name is split at the last dot, so a.b.sdif gives a.b and sdif. A leading dot belongs to
    // the name, and a trailing dot is dropped, leaving an empty extension.
    for (const auto& c : cases) {
        std::string name;
        std::string extension;
        KoSplitFileName(c.file, name, extension);
        EXPECT_EQ(name, c.name) << c.file;
        EXPECT_EQ(extension, c.extension) << c.file;
    }
}

TEST(KoProposeSaveName, ProposesFromPathThenSourceThenTitle)
{
    const struct {
        int kind;
        bool copy;
        const char* current;
        const char* source;
        const char* title;
        const char* directory;
        const char* fileName;
        const char* wildcard;
    } cases[] = {
        {kSaveNative, true, "/music/piece.sdif", "", "piece.sdif", "/music", "piece copy.sdif", "*.sdif"},
        {kSaveNative, false, "/music/piece.sdif", "/snd/voice.aiff", "x", "/music", "piece.sdif", "*.sdif"},
        {kSaveTextExport, false, "", "/snd/voice.aiff", "Analysis-voice.aiff", "", "voice.txt", "*.txt"},
        {kSaveNative, false, "", "/snd/voice.aiff", "Analysis-voice.aiff", "", "voice.sdif", "*.sdif"},
        {kSaveTextExport, false, "", "", "Untitled 3", "", "Untitled 3.txt", "*.txt"},
        {kSaveNative, true, "", "", "Untitled", "", "Untitled copy.sdif", "*.sdif"},
        {kSaveTextExport, false, "/out/partials.txt", "/snd/voice.aiff", "x", "/out", "partials.txt", "*.txt"},
        {kSaveNative, false, "/music/noextension", "", "x", "/music", "noextension", "*.sdif"},
    };
    // An existing path keeps its directory and file name, with " copy" inserted before the
    // extension for a copy. Without a path, the source sound's stem takes the kind's extension;
    // without either, the title does, and the directory stays empty. Without an extension,
    // /music/noextension is proposed unchanged, but the wildcard still follows the kind.
    for (const auto& c : cases) {
        const KoSaveProposal proposal = KoProposeSaveName(c.kind, c.copy, c.current, c.source, c.title);
        EXPECT_EQ(proposal.directory, c.directory) << c.fileName;
        EXPECT_EQ(proposal.fileName, c.fileName);
        EXPECT_EQ(proposal.wildcard, c.wildcard) << c.fileName;
    }
}

TEST(KoAnalysisTitle, NamesTheDocumentAfterTheSound)
{
    EXPECT_EQ(KoAnalysisTitle("/examples/chord.wav"), "Analysis-chord.wav");
    EXPECT_EQ(KoAnalysisTitle("take"), "Analysis-take");
}

// The bars and buttons fill the right and bottom edges of the area without
// overlapping each other or the scroller, for any control size.
TEST(KoLayoutDisplayArea, BarsAndButtonsTileTheEdges)
{
    // C runs through three control sizes and V through the two overlap values, 0 and 1.
    for (int C : {12, 16, 20}) {
        for (int V : {0, 1}) {
            const int W = 640;
            const int H = 410;
            const KoDocumentLayout l = KoLayoutDisplayArea(W, H, C, V);
            // The scroller takes everything except a C-wide column on the right and a C-tall row
            // at the bottom.
            EXPECT_EQ(l.scroller, (KoRect{0, 0, W - C, H - C}));
            // Right column, top to bottom: bar, zoom in, zoom out, then the corner.
            EXPECT_EQ(l.verticalBar.x, l.scroller.width + V);
            EXPECT_EQ(l.zoomInFrequency.y, l.verticalBar.y + l.verticalBar.height);
            EXPECT_EQ(l.zoomOutFrequency.y, l.zoomInFrequency.y + C);
            // With H 410 and C 16, zoom out sits at 378 to 394 and the corner square covers 394 to
            // 410.
            EXPECT_EQ(l.zoomOutFrequency.y + C, H - C);
            // Bottom row, left to right: bar, zoom out, zoom in, then the corner.
            EXPECT_EQ(l.horizontalBar.y, l.scroller.height + V);
            EXPECT_EQ(l.zoomOutTime.x, l.horizontalBar.x + l.horizontalBar.width);
            EXPECT_EQ(l.zoomInTime.x, l.zoomOutTime.x + C);
            EXPECT_EQ(l.zoomInTime.x + C, W - C);
            for (const KoRect& r : {l.zoomInFrequency, l.zoomOutFrequency, l.zoomOutTime, l.zoomInTime}) {
                EXPECT_EQ(r.width, C);
                EXPECT_EQ(r.height, C);
            }
        }
    }
}

TEST(KoSashDragRatios, ClampsToTheParentAndRounds)
{
    // 400 of 800 gives 0.5 and 150 of 600 gives 0.25.
    const KoSashRatios half = KoSashDragRatios(400, 150, 800, 600);
    EXPECT_FLOAT_EQ(half.width, 0.5f);
    EXPECT_FLOAT_EQ(half.height, 0.25f);

    // A drag beyond the parent is clamped to 1 on both axes.
    const KoSashRatios beyond = KoSashDragRatios(5000, 9000, 800, 600);
    EXPECT_FLOAT_EQ(beyond.width, 1.0f);
    EXPECT_FLOAT_EQ(beyond.height, 1.0f);

    // A zero-sized parent gives 1 instead of dividing by zero.
    const KoSashRatios empty = KoSashDragRatios(300, 300, 0, 0);
    EXPECT_FLOAT_EQ(empty.width, 1.0f);
    EXPECT_FLOAT_EQ(empty.height, 1.0f);

    // The ratios keep the area's relative size when the frame grows.
    EXPECT_EQ(KoRatioSize(half.width, 1000), 500);
    // The result is rounded, not truncated: 333.33 becomes 333 and 666.67 becomes 667.
    EXPECT_EQ(KoRatioSize(1.0f / 3.0f, 1000), 333);
    EXPECT_EQ(KoRatioSize(2.0f / 3.0f, 1000), 667);
}

}
