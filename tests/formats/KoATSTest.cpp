/*
 * Tests the ATS reader by building ATS byte images with KoATSFile, reading them from memory
 * through ReadATSStream into a Ko_ParSet, and checking the partials that come out. SlotFrames
 * makes frames of a single slot, ReadATS runs the in-memory read and checks its return value, and
 * Frames turns point times back into frame numbers for comparison. The cases cover how runs of
 * sounding frames become partials framed by silent points, which frequency a silent point gets,
 * the point width of each file type, both byte orders, damaged files with their logged reason, and
 * cancelling through the progress capture.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "formats/KoATSFile.h"

#include <gtest/gtest.h>

namespace {

// Frames of one slot with these amplitudes, 10 ms apart, at 100 Hz + frame.
std::vector<KoATSFrame> SlotFrames(const std::vector<double>& amplitudes, double phase = 0)
{
    std::vector<KoATSFrame> frames;
    for (size_t i = 0; i < amplitudes.size(); ++i)
        frames.push_back({0.01 * double(i), {{amplitudes[i], 100.0 + double(i), phase}}});
    return frames;
}

// expected is the value ReadATSStream must return: 1 for a good read, and 0 when the caller
// expects the read to stop.
std::unique_ptr<Ko_ParSet> ReadATS(const KoBytes& bytes, int expected = 1)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    // The stream is opened over the bytes, and its length is passed to ReadATSStream separately as
    // the byte count.
    auto file = KoOpenMemory(bytes.Data());
    EXPECT_EQ(ReadATSStream(file.get(), int64_t(bytes.Size()), *set), expected);
    return set;
}

// Times of a partial's points, as frame numbers.
std::vector<int> Frames(const Ko_Par& partial)
{
    std::vector<int> frames;
    for (int32_t k = 0; k < partial.PointCount(); ++k)
        frames.push_back(int(partial.Time(k) / 0.01f + 0.5f));
    return frames;
}

TEST(ATSReader, SoundingRunsBecomePartialsFramedBySilentPoints)
{
    struct Case {
        std::vector<double> amplitudes;
        std::vector<std::vector<int>> partials;  // frames of each partial's points
    } const cases[] = {
        {{0, 0.5, 0.5, 0, 0, 0.3}, {{0, 1, 2, 3}, {4, 5}}},
        {{0.5, 0.5, 0}, {{0, 1, 2}}},         // sounding from frame 0: no silent point before
        {{0.5, 0, 0.5}, {{0, 1, 2}}},         // one silent frame is bridged
        {{0, 0, 0}, {}},
        {{0.2, 0, 0, 0, 0.2}, {{0, 1}, {3, 4}}},
    };
    // In the first case, frames 1–2 sound and are framed by silent frames 0 and 3, giving
    // {0,1,2,3}. Frame 5 sounds with silent frame 4 before it and no frame after it, giving {4,5}.
    // In the last case, two silent frames in a row split the runs into {0,1} and {3,4}.
    for (const auto& c : cases) {
        const auto set = ReadATS(KoATSFile(1, 1, SlotFrames(c.amplitudes), false));
        // ASSERT rather than EXPECT, so the loop below never indexes past the partials that were
        // read.
        ASSERT_EQ(set->PartialCount(), int32_t(c.partials.size()));
        for (size_t p = 0; p < c.partials.size(); ++p)
            EXPECT_EQ(Frames(*set->Partial(int32_t(p))), c.partials[p]) << p;
    }
}

TEST(ATSReader, SilentPointsTakeTheirNeighboursFrequency)
{
    // Silent frames at 0 Hz and 5000 Hz around a run at 100 and 101 Hz; a
    // silent frame at 150 Hz keeps its own frequency.
    const std::vector<KoATSFrame> frames = {
        {0.00, {{0.0, 0.0}}}, {0.01, {{0.5, 100.0}}}, {0.02, {{0.5, 101.0}}}, {0.03, {{0.0, 5000.0}}},
        {0.04, {{0.0, 0.0}}}, {0.05, {{0.5, 140.0}}}, {0.06, {{0.0, 150.0}}},
    };
    const auto set = ReadATS(KoATSFile(1, 1, frames, false));
    // Silent frames 0.03 and 0.04 lie back to back, so they are not bridged, and 0.04 opens a
    // second partial.
    ASSERT_EQ(set->PartialCount(), 2);
    // Each expected row is time, frequency, amplitude.
    EXPECT_EQ(KoPointsOf(*set->Partial(0)),
              (std::vector<std::vector<float>>{{0.0f, 100, 0}, {0.01f, 100, 0.5f}, {0.02f, 101, 0.5f}, {0.03f, 101, 0}}));
    EXPECT_EQ(KoPointsOf(*set->Partial(1)),
              (std::vector<std::vector<float>>{{0.04f, 140, 0}, {0.05f, 140, 0.5f}, {0.06f, 150, 0}}));
}

TEST(ATSReader, EveryFileTypeGivesItsPointWidth)
{
    struct Case {
        int type;
        int width;
        const char* line;
    } const cases[] = {
        {1, 3, "ATS point format: amp,freq"},
        {2, 4, "ATS point format: amp,freq,phase"},
        {3, 4, "ATS point format: amp,freq + noise"},
        {4, 5, "ATS point format: amp,freq,phase + noise"},
        {5, 3, "ATS point format: time,amp,freq"},
        {6, 4, "ATS point format: time,amp,freq + noise"},
    };
    for (const auto& c : cases) {
        KoLogCapture log;
        // Amplitudes 0.5, 0.5, 0 give one partial of three points with no silent point before it,
        // since it sounds from frame 0. Row 1 is then the middle point, at 0.01 s and 101 Hz.
        const auto set = ReadATS(KoATSFile(c.type, 2, SlotFrames({0.5, 0.5, 0}, 1.25), false));
        EXPECT_TRUE(log.Contains(c.line)) << c.type;
        ASSERT_EQ(set->PartialCount(), 1) << c.type;
        const Ko_Par& partial = *set->Partial(0);
        EXPECT_EQ(partial.dataTypeCount, c.width) << c.type;
        EXPECT_EQ(partial.PointCount(), 3);
        EXPECT_FLOAT_EQ(partial.Time(1), 0.01f);
        EXPECT_EQ(partial.Row(1)[kParFrequency], 101.0f);
        EXPECT_EQ(partial.Row(1)[kParAmplitude], 0.5f);
        if (c.width > 3) {
            // Only types 2 and 4 carry phase, so the 1.25 phase written in must read back there,
            // and the phase column reads 0 for the other types.
            const bool phase = c.type == 2 || c.type == 4;
            EXPECT_EQ(partial.Row(1)[kParPhase], phase ? 1.25f : 0.0f) << c.type;
        }
        if (c.width > 4) {
            EXPECT_EQ(partial.Row(1)[kParNoise], 0.0f);
        }
    }
}

TEST(ATSReader, BothByteOrdersGiveTheSamePartials)
{
    // Type 4 carries phase and noise, so those columns are compared across the two byte orders as
    // well. The amplitudes give two partials, as in the first case of the runs test.
    const auto frames = SlotFrames({0, 0.5, 0.25, 0, 0, 0.3}, 0.75);
    const auto little = ReadATS(KoATSFile(4, 1, frames, false));
    const auto big = ReadATS(KoATSFile(4, 1, frames, true));
    EXPECT_EQ(little->PartialCount(), 2);
    EXPECT_EQ(KoPointsOf(*little), KoPointsOf(*big));
}

TEST(ATSReader, DamagedFilesFailWithTheirReason)
{
    const KoBytes good = KoATSFile(4, 2, SlotFrames({0.5, 0.5}), false);
    KoBytes notATS;
    // The first double differs from the 123 that begins a written ATS header, and 72 zero bytes
    // fill out the 80-byte header of ten doubles.
    notATS.Little(124.0).Zeros(72);
    KoBytes type7 = KoATSFile(1, 2, SlotFrames({0.5, 0.5}), false);
    // Offset 72 is the tenth header double, the file type field.
    std::memcpy(type7.Data().data() + 72, "\0\0\0\0\0\0\x1c\x40", 8);  // 7.0, little-endian
    // With two slots of type 4, the first frame of good takes 256 bytes after the 80-byte header,
    // which places each cut below inside the header, frame 0 or frame 1.
    const struct {
        const char* name;
        std::vector<char> bytes;
        const char* line;
    } cases[] = {
        {"empty", {}, "Error reading header"},
        {"short header", good.Prefix(79), "Error reading header"},
        {"not ATS", notATS.Data(), "This does not appear to be a valid ATS file"},
        {"no frame time", good.Prefix(80), "Error reading frame 0 start time"},
        {"cut in frame data", good.Prefix(80 + 8 + 20), "Error reading frame 0 frame data"},
        {"cut in the second frame", good.Prefix(80 + 256 + 8 + 47), "Error reading frame 1 frame data"},
        {"type 7", type7.Data(), "Error reading frame 0 frame data"},
    };
    for (const auto& c : cases) {
        KoLogCapture log;
        Ko_ParSet set(0, true);
        auto file = KoOpenMemory(c.bytes);
        EXPECT_EQ(ReadATSStream(file.get(), int64_t(c.bytes.size()), set), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Joined();
    }
    // A file cut in the last noise block still holds every partial value.
    KoBytes cut;
    // Dropping the last 8 bytes cuts only the final noise block, so the read still succeeds with
    // one partial.
    cut.Data() = good.Prefix(good.Size() - 8);
    EXPECT_EQ(ReadATS(cut)->PartialCount(), 1);
}

TEST(ATSReader, ReadingStopsWhenCancelled)
{
    KoProgressCapture progress;
    progress.cancelled = true;
    // The expectation of 0 is checked inside ReadATS. The cancelled capture must make the read
    // return 0 instead of 1.
    ReadATS(KoATSFile(1, 1, SlotFrames({0.5, 0.5}), false), 0);
}

}
