/*
 * Checks frequency modulation from start to finish. A steady 440 Hz partial gets a 5 Hz, 50-cent
 * vibrato from KoFrequencyModulate, is rendered with its phases into a float WAV file, and is
 * analysed again. The analysed frequencies, in cents, are then fitted with sines by least squares.
 * The test expects about 50 cents at 5 Hz, little residual, and under 10 cents at 3, 4, 6 and 7
 * Hz.
 */
#include "KoSynthTestUtil.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "model/KoPhase.h"
#include "model/KoUndoManager.h"
#include "model/KoWarpCommands.h"
#include "synth/SynthFile.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The least-squares sine of `hertz` through the cents: its amplitude, and
// the rms of what it leaves.
struct SineFit {
    double amplitude = 0;
    double residual = 0;
};

SineFit FitSine(const std::vector<double>& times, const std::vector<double>& cents, double hertz)
{
    // Normal equations of cents ~ a sin + b cos + c.
    double m[3][4] = {};
    // Accumulates the 3x3 normal equations for the columns sin, cos and 1, with the right-hand
    // side kept in column 3.
    for (size_t i = 0; i < times.size(); ++i) {
        const double row[3] = {std::sin(2 * M_PI * hertz * times[i]), std::cos(2 * M_PI * hertz * times[i]), 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += row[r] * row[c];
            m[r][3] += row[r] * cents[i];
        }
    }
    // This is Gauss-Jordan elimination without pivoting: each pass clears column p from the other
    // two rows, leaving a diagonal system that is solved by one division per unknown.
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < 3; ++r) {
            if (r == p)
                continue;
            const double k = m[r][p] / m[p][p];
            for (int c = p; c < 4; ++c)
                m[r][c] -= k * m[p][c];
        }
    }
    const double a = m[0][3] / m[0][0];
    const double b = m[1][3] / m[1][1];
    const double c = m[2][3] / m[2][2];
    double squares = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const double e = cents[i] - (a * std::sin(2 * M_PI * hertz * times[i]) + b * std::cos(2 * M_PI * hertz * times[i]) + c);
        squares += e * e;
    }
    // The amplitude is hypot(a, b), so the phase of the swing does not matter. The residual is the
    // rms misfit in cents.
    return {std::hypot(a, b), std::sqrt(squares / double(times.size()))};
}

// A steady 440 Hz partial (a point every 50 ms, too few for the vibrato)
// modulated at 5 Hz by 50 cents, rendered with its phases and analysed
// again: the analysed frequency swings +/- 50 cents at 5 Hz.
TEST(KoModulateResynthesis, A5HzVibratoOf50CentsComesBackFromTheSound)
{
    Ko_ParSet set(0, true);
    auto partial = std::make_unique<Ko_Par>(4, 0);
    // 61 points cover 0 to 3 s every 50 ms, and each phase is the wrapped phase of a steady 440 Hz
    // sine at that time.
    for (int k = 0; k <= 60; ++k) {
        const double t = 0.05 * k;
        const float point[4] = {float(t), 440.0f, 0.5f, KoWrapPhase(2 * M_PI * 440 * t)};
        partial->AppendElem(point, 4);
    }
    partial->UpdateStats();
    set.AppendElem(partial.release());
    set.UpdateTimeSet();
    KoUndoManager undo(nullptr);
    ASSERT_TRUE(KoFrequencyModulate(set, undo, KoModulation{5, 50}));

    std::vector<float> samples;
    SynthesizeWithPhaseSlots(set, kRate, true, [&](const float* block, int count, int64_t, int64_t) {
        samples.insert(samples.end(), block, block + count);
        return true;
    });
    KoTempDir dir;
    const std::string path = dir.File("vibrato.wav");
    SF_INFO info{};
    info.samplerate = int(kRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file);
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);

    KoAnalysisResult analysed;
    ASSERT_TRUE(KoAnalyzeSoundFile(path, 200, analysed));
    std::vector<double> times, cents;
    for (int32_t i = 0; i < analysed.partials->PartialCount(); ++i) {
        const Ko_Par& track = *analysed.partials->Partial(i);
        for (int32_t k = 0; k < track.PointCount(); ++k) {
            const float* point = track.Row(k);
            // Cents from 440 Hz: for example, 452.9 Hz gives 1200 * log2(452.9 / 440), about +50.
            const double c = 1200 * std::log2(point[kParFrequency] / 440.0);
            // Only points from 0.5 to 2.5 s, within 200 cents of 440 Hz and louder than 0.1 are
            // kept, which drops the ends of the sound and weak or distant tracks.
            if (point[kParTime] >= 0.5f && point[kParTime] <= 2.5f && std::fabs(c) < 200 && point[kParAmplitude] > 0.1f) {
                times.push_back(point[kParTime]);
                cents.push_back(c);
            }
        }
    }
    ASSERT_GT(times.size(), 100u);
    const SineFit at5 = FitSine(times, cents, 5);
    testing::Test::RecordProperty("cents_at_5_hz", std::to_string(at5.amplitude));
    testing::Test::RecordProperty("cents_left", std::to_string(at5.residual));
    EXPECT_NEAR(at5.amplitude, 50, 3) << "residual " << at5.residual;
    EXPECT_LT(at5.residual, 3);
    // The fit at neighbouring rates must stay small, so the swing is shown to be at 5 Hz and not
    // at some other rate.
    for (double other : {3.0, 4.0, 6.0, 7.0})
        EXPECT_LT(FitSine(times, cents, other).amplitude, 10) << other << " Hz";
}

}
