/*
 * Checks the base helpers. KoLog formats printf-style lines and hands them to the installed sink,
 * dropping them when no sink is set. ShowErrorDialog goes to the error-box sink. The path helpers
 * split a path into its file name and directory. StResource calls its closer's Close exactly once,
 * or not at all once detached.
 */
#include "KoTestCapture.h"

#include "base/KoPath.h"
#include "base/StResource.h"

#include <gtest/gtest.h>

namespace {

TEST(KoLog, FormatsLinesAndDiscardsThemWithoutASink)
{
    // KoSetLogSink returns the sink it replaces, so it can be put back at the end. An empty sink
    // is what makes KoLog drop lines.
    KoLogSink previous = KoSetLogSink({});
    KoLog("dropped %d", 1);  // no sink: nothing happens
    {
        KoLogCapture log;
        KoLog("Window sum is %f", 0.5);
        // The 5000-character line arrives whole, so a long line is not cut to a fixed buffer.
        KoLog("%s", std::string(5000, 'x').c_str());
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], "Window sum is 0.500000");
        EXPECT_EQ(log.Lines()[1].size(), 5000u);
    }
    KoSetLogSink(previous);
}

TEST(KoErrorBox, GoesToTheInstalledSink)
{
    KoErrorBoxCapture boxes;
    ShowErrorDialog("Headline", "Detail");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0], std::make_pair(std::string("Headline"), std::string("Detail")));
}

TEST(KoPath, FileAndDirectoryParts)
{
    // A bare file name has an empty directory, a file at the root has "/" as its directory, and an
    // empty path gives two empty parts.
    const struct {
        const char* path;
        const char* name;
        const char* directory;
    } cases[] = {
        {"/Users/me/sound.aiff", "sound.aiff", "/Users/me"},
        {"/Users/me/notes", "notes", "/Users/me"},
        {"piece.sdif", "piece.sdif", ""},
        {"/top.txt", "top.txt", "/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameFromPath(c.path), c.name) << c.path;
        EXPECT_EQ(DirectoryFromPath(c.path), c.directory) << c.path;
    }
}

// The closer policy that StResource calls; its counter shows how many times a close happened.
struct CountingCloser {
    static int closed;
    static void Close(int) { ++closed; }
};
int CountingCloser::closed = 0;

TEST(StResource, ClosesOnceWhetherReleasedEarlyOrNot)
{
    // The counter is static, so it is reset before the checks.
    CountingCloser::closed = 0;
    {
        StResource<int, CountingCloser> held(5);
        // Released twice and then destroyed, the resource still counts one close.
        held.Release();
        held.Release();
    }
    EXPECT_EQ(CountingCloser::closed, 1);
    {
        StResource<int, CountingCloser> held(6);
        // Detach hands back 7 without closing it, and a default-constructed resource closes
        // nothing, so only 6 adds a close, giving 2.
        StResource<int, CountingCloser> detached(7);
        EXPECT_EQ(detached.Detach(), 7);
        StResource<int, CountingCloser> empty;
    }
    EXPECT_EQ(CountingCloser::closed, 2);
}

}
