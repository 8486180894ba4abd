#include "analysis/KoAnalysisDriver.h"

#include "KoTestFiles.h"
#include "KoTestSounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The partials of fixed sounds against the partials the analysis gave for
// them before its tracking was made faster: the same partials, the same
// points, the same bits, on one thread and on two. The reference digests
// were taken with this platform's FFTW and libm; another platform may round
// its transforms differently, and then these figures must be remade.

namespace {

// FNV-1a over every partial's values, each partial closed by a 0xff byte,
// so that moving a point from one partial to the next changes it too.
uint64_t Digest(const Ko_ParSet& set)
{
    uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const auto* bytes = reinterpret_cast<const unsigned char*>(partial.data);
        const size_t size = sizeof(float) * size_t(partial.PointCount()) * size_t(partial.GetDataTypeCount());
        for (size_t k = 0; k < size; ++k)
            add(bytes[k]);
        add(0xff);
    }
    return hash;
}

std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

struct ReferenceCase {
    const char* name;
    std::function<std::string(const KoTempDir&)> make;
    int32_t partials;
    int64_t points;
    const char* digest;
};

class AnalysisReferenceTest : public ::testing::TestWithParam<ReferenceCase> {
protected:
    KoTempDir dir;
};

TEST_P(AnalysisReferenceTest, GivesThePartialsItAlwaysGave)
{
    const ReferenceCase& c = GetParam();
    const std::string path = c.make(dir);
    ASSERT_FALSE(path.empty());
    for (unsigned threads : {1u, 2u}) {
        KoAnalysisResult result;
        ASSERT_TRUE(KoAnalyzeSoundFile(path, 32.0f, result, threads));
        const Ko_ParSet& set = *result.partials;
        int64_t points = 0;
        for (int32_t i = 0; i < set.PartialCount(); ++i)
            points += set.Partial(i)->PointCount();
        EXPECT_EQ(set.PartialCount(), c.partials) << threads << " threads";
        EXPECT_EQ(points, c.points) << threads << " threads";
        EXPECT_EQ(Hex(Digest(set)), c.digest) << threads << " threads";
    }
}

std::function<std::string(const KoTempDir&)> Dense(KoDenseNoise noise)
{
    return [noise](const KoTempDir& dir) {
        const std::string path = dir.File("dense.wav");
        return KoMakeDenseSound(path, 3, noise) ? path : std::string();
    };
}

// Three seconds of the dense sound with quiet and with strong noise (minimum
// pitch 32 Hz), and the example chord, a real recording.
INSTANTIATE_TEST_SUITE_P(
    Sounds, AnalysisReferenceTest,
    ::testing::Values(ReferenceCase{"dense", Dense(KoDenseNoise::kQuiet), 12896, 77965, "ce7322cc5c91ab02"},
                      ReferenceCase{"noisyDense", Dense(KoDenseNoise::kStrong), 12854, 96737, "cee0130b8df4ec4b"},
                      ReferenceCase{"chord",
                                    [](const KoTempDir&) { return std::string(KORVO_EXAMPLES_DIR "/chord.wav"); },
                                    1432, 8718, "d1c9b6384ca60df8"}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

}
