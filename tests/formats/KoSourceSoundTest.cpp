/*
 * Checks that a source sound (a path with a start and an end time) is stored in a name-value table
 * and read back from it. One test saves the table with Write1TRCFile and reads it with
 * Read1TRCFile, so the entries must survive a document round trip. The other tests check that a
 * relative path is stored in absolute form, that unusable entries count as no source, and that a
 * path the table cannot hold is refused.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoSourceSound.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SourceSound, SavedDocumentKeepsItsSoundAndStretch)
{
    KoTempDir dir;
    KoNameValueTable table{{"analysis-srate", 44100.0}};
    // The file name contains spaces, and the test expects it back unchanged after the save and the
    // read.
    ASSERT_TRUE(KoRecordSourceSound(table, {dir.File("voice take 2.wav"), 1.25, 3.5}));
    const std::string saved = dir.File("doc.sdif");
    // The set of partials is empty, so only the table written by KoDocumentFileTable carries the
    // source sound.
    ASSERT_TRUE(Write1TRCFile(saved.c_str(), *KoMakeSet({}), KoDocumentFileTable(44100, table)));

    Ko_ParSet set(0, true);
    KoNameValueTable read;
    ASSERT_TRUE(Read1TRCFile(saved.c_str(), set, read));
    const KoSourceSound source = KoSourceSoundOf(read);
    EXPECT_EQ(source.path, dir.File("voice take 2.wav"));
    EXPECT_DOUBLE_EQ(source.startTime, 1.25);
    EXPECT_DOUBLE_EQ(source.endTime, 3.5);
}

TEST(SourceSound, RelativePathsAreRecordedAbsolute)
{
    KoNameValueTable table;
    // The expected path is the current directory joined with tone.wav, so the ".." must be
    // resolved and not merely prefixed.
    ASSERT_TRUE(KoRecordSourceSound(table, {"sounds/../tone.wav", 0, 1}));
    const KoSourceSound source = KoSourceSoundOf(table);
    EXPECT_EQ(source.path, (std::filesystem::current_path() / "tone.wav").string());
}

TEST(SourceSound, TablesWithoutAUsableSourceHaveNone)
{
    // In order, the cases are: an empty table, an empty path, a number as the path, no end time,
    // an end time given as text, a zero-length span (start equal to end) and a negative start.
    const KoNameValueTable cases[] = {
        {},
        {{kKoSourceSoundKey, std::string("")}, {kKoSourceEndKey, 2.0}},
        {{kKoSourceSoundKey, 3.0}, {kKoSourceEndKey, 2.0}},
        {{kKoSourceSoundKey, std::string("/a.wav")}},
        {{kKoSourceSoundKey, std::string("/a.wav")}, {kKoSourceEndKey, std::string("two")}},
        {{kKoSourceSoundKey, std::string("/a.wav")}, {kKoSourceStartKey, 2.0}, {kKoSourceEndKey, 2.0}},
        {{kKoSourceSoundKey, std::string("/a.wav")}, {kKoSourceStartKey, -1.0}, {kKoSourceEndKey, 2.0}},
    };
    for (const KoNameValueTable& table : cases)
        EXPECT_FALSE(KoSourceSoundOf(table).Known());
}

TEST(SourceSound, PathsTheTableCannotCarryAreRefused)
{
    KoLogCapture capture;
    KoNameValueTable table{{"analysis-hop", 256.0}};
    // A tab in the path makes the record fail. The table still holds only its one earlier entry,
    // so nothing was half-written, and the log explains why.
    EXPECT_FALSE(KoRecordSourceSound(table, {"/tmp/a\tb.wav", 0, 1}));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_TRUE(capture.Contains("tab or a line break"));
}

}
