#include "KoResynthesis.h"

#include <gtest/gtest.h>

namespace {

// A recorded harmonic sound analysed into partials and rendered back with
// their phases lines up with the original sample for sample.
TEST(AnalysisResynthesis, AStationaryHarmonicSoundComesBackSampleForSample)
{
    KoTempDir dir;
    const auto snr = KoHarmonicResynthesisSnr(dir);
    ASSERT_TRUE(snr.has_value());
    EXPECT_GE(*snr, 50.0);
}

}
