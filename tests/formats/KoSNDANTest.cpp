/*
 * Runs the SNDAN MQ and AN readers on byte images built by MQFile, ANFile and KoSNDANFile, opened
 * as a memory FILE and read into a fresh Ko_ParSet. Checks cover how MQ peaks chain into partials
 * through their links, how each AN layout scales amplitudes and frequencies into harmonic
 * partials, how frame counts compare with the data actually present, and which log line each
 * implausible header produces. Read returns the set whatever the outcome, after checking the
 * reader's result against the expected value: 1 by default and 0 for rejected files. The last test
 * checks deemp directly.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "formats/KoSNDANMQFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One stored MQ peak: three big-endian floats and a 16-bit link to a peak in the next frame.
struct Peak {
    float amplitude, frequency, phase;
    int16_t link;
};

// An MQ file of these frames; its header counts `count` frames (all by default).
KoBytes MQFile(const std::vector<std::vector<Peak>>& frames, KoSNDANHeader header = {}, int32_t count = -1)
{
    header.type = "MQ";
    // count lets a header claim more frames than are stored, for the early-end test.
    header.npts = count < 0 ? int32_t(frames.size()) : count;
    KoBytes bytes = KoSNDANFile(header);
    for (const auto& frame : frames) {
        // Each frame begins with a 16-bit peak count followed by 14 bytes per peak.
        bytes.Big(int16_t(frame.size()));
        for (const Peak& p : frame)
            bytes.Big(p.amplitude).Big(p.frequency).Big(p.phase).Big(p.link);
    }
    return bytes;
}

std::unique_ptr<Ko_ParSet> Read(int (*reader)(FILE*, Ko_ParSet&), const KoBytes& bytes, int expected = 1)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    auto file = KoOpenMemory(bytes.Data());
    EXPECT_EQ(reader(file.get(), *set), expected);
    return set;
}

TEST(SNDANReader, MQPeaksFollowTheirLinks)
{
    KoLogCapture log;
    // Links count from 1 and 0 ends a partial: peak 1 of frame 0 links to the 300 Hz peak, whose
    // link ends it; peak 2 chains through the 11000 Hz peak to 11001 Hz; the 500 Hz peak has no
    // incoming link.
    const auto set = Read(ReadSNDAN_MQStream, MQFile({
        {{32768 * 0.05f, 0, 0.5f, 1}, {32768 * std::sqrt(1.9025f), 11025, 0.25f, 2}},
        {{100, 300, 0, 0}, {200, 11000, 0, 1}, {300, 500, 0, 0}},
        {{100, 11001, 0, 0}},
    }));
    ASSERT_EQ(set->PartialCount(), 3);
    const Ko_Par& first = *set->Partial(0);
    ASSERT_EQ(first.PointCount(), 2);  // its link ends at peak 1 of frame 1, whose link is 0
    EXPECT_EQ(first.dataTypeCount, 4);
    EXPECT_NEAR(first.Row(0)[kParAmplitude], 1.0, 1e-5);  // 0 Hz: divided by 32768 x 0.05
    // The stored phase 0.5 comes back negated.
    EXPECT_EQ(first.Row(0)[kParPhase], -0.5f);
    EXPECT_EQ(first.Row(1)[kParFrequency], 300.0f);
    EXPECT_FLOAT_EQ(first.Time(1), 0.01f);
    const Ko_Par& second = *set->Partial(1);
    ASSERT_EQ(second.PointCount(), 3);
    EXPECT_NEAR(second.Row(0)[kParAmplitude], 1.0, 1e-5);  // a quarter of the rate: sqrt(1.9025)
    EXPECT_EQ(second.Row(2)[kParFrequency], 11001.0f);
    EXPECT_EQ(set->Partial(2)->PointCount(), 1);  // an unlinked peak starts its own partial
    EXPECT_TRUE(log.Contains("Performer is A. Performer"));
    EXPECT_TRUE(log.Contains("Instrument is a oboe"));
    EXPECT_TRUE(log.Contains("Type is a MQ"));
    EXPECT_TRUE(log.Contains("Original time between frames is 0.010000"));
    EXPECT_TRUE(log.Contains("analysis fftlen 1024"));
    EXPECT_TRUE(log.Contains("Number of frames to read is 3"));
}

TEST(SNDANReader, AnMQFileThatEndsEarlyKeepsItsFrames)
{
    KoLogCapture log;
    // The header counts 5 frames but only 2 are stored.
    const auto set = Read(ReadSNDAN_MQStream, MQFile({{{100, 440, 0, 1}}, {{100, 441, 0, 0}}}, {}, 5));
    ASSERT_EQ(set->PartialCount(), 1);
    EXPECT_EQ(set->Partial(0)->PointCount(), 2);
    EXPECT_TRUE(log.Contains("file ended early on frame 3, expected 5!"));
}

std::vector<float> FloatRun(size_t n, float value = 0)
{
    return std::vector<float>(n, value);
}

// An AN file of `frames` frames with `harmonics` harmonics in the given layout.
KoBytes ANFile(const std::string& type, int32_t harmonics, int32_t frames, int32_t storedFrames = -1,
               int32_t fftlen = 64)
{
    // fa = 100 is the fundamental, so harmonic 2 at frame 1 lands at 2 x 100 plus a deviation of
    // 0.5 x 1 = 200.5 Hz in the float layouts.
    KoSNDANHeader header = KoANHeader(type, harmonics, frames, fftlen);
    header.fa = 100;
    header.smax = 2;
    KoBytes bytes = KoSNDANFile(header);
    // The full layout stores fftlen / 2 initial phases, the other layouts one per harmonic.
    const size_t phases = type == "full" ? size_t(fftlen / 2) : size_t(harmonics);
    for (size_t i = 0; i < phases; ++i)
        bytes.Big(9.0f);
    // storedFrames lets the body hold more or fewer frames than the header counts.
    for (int32_t f = 0; f < (storedFrames < 0 ? frames : storedFrames); ++f) {
        if (type == "full") {
            // A full frame is fftlen floats with harmonic j's amplitude at index 4j and its
            // deviation at 4j + 1, so 16 harmonics need index 65, beyond a 64-float frame.
            std::vector<float> values = FloatRun(size_t(fftlen));
            for (int32_t j = 1; j <= harmonics; ++j) {
                values[size_t(4 * j)] = 32768.0f * float(j);
                values[size_t(4 * j + 1)] = 0.5f * float(f);
            }
            for (float v : values)
                bytes.Big(v);
        } else if (type == "compact") {
            for (int32_t j = 1; j <= harmonics; ++j)
                bytes.Big(uint16_t(16384 * j)).Big(uint16_t(32768 + f));
        } else {
            for (int32_t j = 1; j <= harmonics; ++j)
                bytes.Big(32768.0f * float(j)).Big(0.5f * float(f));
        }
    }
    return bytes;
}

TEST(SNDANReader, EveryANLayoutGivesHarmonicPartials)
{
    // Amplitude scale for the full and compressed layouts at ANFile's default fftlen of 64.
    const double fullScale = 1.0 / (0.54 * 0.5 * 64);
    struct Case {
        const char* type;
        double amplitude2;  // harmonic 2
        double frequency2At1;  // harmonic 2 in frame 1
    } const cases[] = {
        {"full", 2 * fullScale, 200.5},
        {"compressed", 2 * fullScale, 200.5},
        {"simple", 2, 200.5},
        {"compact", 2 * 32768.0 / 32768.0 * 2 * 16384 / 32768.0, 200 + 100.0 / 32768 * 2 * 1},
    };
    for (const auto& c : cases) {
        const auto set = Read(ReadSNDAN_ANStream, ANFile(c.type, 3, 4));
        ASSERT_EQ(set->PartialCount(), 3) << c.type;
        const Ko_Par& h2 = *set->Partial(1);
        ASSERT_EQ(h2.PointCount(), 4) << c.type;
        EXPECT_EQ(h2.dataTypeCount, 3);
        EXPECT_NEAR(h2.Row(0)[kParAmplitude], c.amplitude2, 1e-5) << c.type;
        EXPECT_NEAR(h2.Row(1)[kParFrequency], c.frequency2At1, 1e-3) << c.type;
        EXPECT_FLOAT_EQ(h2.Time(3), 0.03f);
    }
    // A compact frequency code of 32768 is the harmonic itself.
    const auto compact = Read(ReadSNDAN_ANStream, ANFile("compact", 3, 1));
    EXPECT_EQ(compact->Partial(2)->Row(0)[kParFrequency], 300.0f);
}

TEST(SNDANReader, ANFramesFollowTheFileAndTheCount)
{
    KoLogCapture log;
    // Two frames more than the header counts: read while whole frames follow.
    EXPECT_EQ(Read(ReadSNDAN_ANStream, ANFile("simple", 2, 2, 4))->Partial(0)->PointCount(), 4);
    // Fewer frames than counted: what is there is kept.
    EXPECT_EQ(Read(ReadSNDAN_ANStream, ANFile("simple", 2, 5, 3))->Partial(0)->PointCount(), 3);
    EXPECT_TRUE(log.Contains("Cannot read frame 3"));
    // No harmonics: nothing to read, no partials, success.
    EXPECT_EQ(Read(ReadSNDAN_ANStream, ANFile("compressed", 0, 2000000000, 0))->PartialCount(), 0);
}

TEST(SNDANReader, ImplausibleHeadersAreRejected)
{
    // Builds a valid simple file with one harmonic and one frame, after `change` alters one header
    // field; the floats are one phase and one frame's amplitude and deviation.
    const auto header = [](auto change) {
        KoSNDANHeader h;
        h.type = "simple";
        h.nhar = 1;
        h.npts = 1;
        change(h);
        KoBytes bytes = KoSNDANFile(h);
        bytes.Big(0.0f).Big(1.0f).Big(0.0f);
        return bytes;
    };
    const struct {
        const char* name;
        KoBytes bytes;
        const char* line;
    } cases[] = {
        {"dt 32", header([](KoSNDANHeader& h) { h.dt = 32; }), "dt appears to be out of range"},
        {"dt 0", header([](KoSNDANHeader& h) { h.dt = 0; }), "dt appears to be out of range"},
        {"dt nan", header([](KoSNDANHeader& h) { h.dt = NAN; }), "dt appears to be out of range"},
        {"rate 0", header([](KoSNDANHeader& h) { h.srate = 0; }), "sampling rate appears to be out of range"},
        {"fftlen 0", header([](KoSNDANHeader& h) { h.fftlen = 0; }), "fftlen appears to be out of range"},
        {"fftlen 2^24", header([](KoSNDANHeader& h) { h.fftlen = 1 << 24; }), "fftlen appears to be out of range"},
        {"type", header([](KoSNDANHeader& h) { h.type = "fancy"; }), "Unknown AN type!"},
        {"harmonics", header([](KoSNDANHeader& h) { h.nhar = 65537; }), "invalid partial count detected"},
        {"negative harmonics", header([](KoSNDANHeader& h) { h.nhar = -1; }), "invalid partial count detected"},
        {"full frame too small", header([](KoSNDANHeader& h) { h.type = "full"; h.nhar = 16; h.fftlen = 64; }),
         "harmonics do not fit a full frame"},
        {"phases beyond the file", header([](KoSNDANHeader& h) { h.type = "full"; h.nhar = 1; h.fftlen = 16777215; }),
         "Cannot read initial phases"},
        {"tiny", KoBytes().Zeros(49), "Bad file size"},
        {"no string end", KoBytes().Raw(std::string(600, 'x')), "End of string not found, probably not SNDAN file"},
        {"string cut", KoBytes().CString("a").Raw(std::string(60, 'x')), "read error while reading string, probably not SNDAN file"},
    };
    for (const auto& c : cases) {
        KoLogCapture log;
        Read(ReadSNDAN_ANStream, c.bytes, 0);
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Joined();
    }
    KoLogCapture log;
    // An AN file given to the MQ reader is rejected by its type.
    Read(ReadSNDAN_MQStream, ANFile("simple", 1, 1), 0);
    EXPECT_TRUE(log.Contains("Invalid file type"));
}

TEST(SNDANReader, MQCountsAreCheckedAgainstTheFile)
{
    KoBytes negative = MQFile({{{100, 440, 0, 0}}});
    // Sets the sign bit in the high byte of the only frame's peak count, 16 bytes from the end.
    negative.Data()[negative.Size() - 16] = char(0x80);  // peak count -32768
    KoLogCapture log;
    Read(ReadSNDAN_MQStream, negative, 0);
    EXPECT_TRUE(log.Contains("invalid peak count detected"));
    KoBytes beyond = MQFile({{{100, 440, 0, 0}}});
    // Sets the count's low byte to 100; 100 peaks need 1400 bytes, but only one 14-byte peak is
    // stored.
    beyond.Data()[beyond.Size() - 15] = 100;  // 100 peaks where one is stored
    Read(ReadSNDAN_MQStream, beyond, 0);
    EXPECT_TRUE(log.Contains("failed reading peak buffer rcount 14 != bytes 1400"));
}

TEST(SNDANReader, DeemphasisIsThePreEmphasisFilterMagnitude)
{
    // These match |1 - 0.95 e^(-jw)| with w = 2 pi f / rate: 0.05 at 0 Hz, sqrt(1 + 0.9025) at a
    // quarter of the rate, 1.95 at half.
    EXPECT_NEAR(deemp(0, 44100), 0.05, 1e-12);
    EXPECT_NEAR(deemp(11025, 44100), std::sqrt(1.9025), 1e-12);
    EXPECT_NEAR(deemp(22050, 44100), 1.95, 1e-12);
}

}
