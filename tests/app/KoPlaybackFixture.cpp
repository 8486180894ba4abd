/*
 * Gives each playback test neutral engine settings before and after it runs, documents built from
 * steady tones, and reference sounds: the engine's output rendered offline, a rendered file read
 * back, and a saved native document. Two helpers then compare sounds sample by sample and measure
 * the level of one frequency.
 */
#include "KoPlaybackFixture.h"

#include "formats/KoSDIFFile.h"

#include <algorithm>

void KoPlaybackTest::SetUp()
{
    KoAppTest::SetUp();
    NeutralEngine();
}

void KoPlaybackTest::TearDown()
{
    NeutralEngine();
    KoAppTest::TearDown();
}

// Runs in both SetUp and TearDown, so settings a test changes on the program's engine never reach
// the next test.
void KoPlaybackTest::NeutralEngine()
{
    SynthModel* engine = SynthModel::SetupSynthModel();
    engine->mTimeStretch = 1.0f;
    engine->mPitchFactor = 1.0f;
    engine->mVolume = 1.0f;
    engine->mScrubTime = -1.0f;
    engine->mStartTime = -1.0f;
    engine->mSelectionOnly = false;
    engine->mResync = false;
    engine->SetMaxPartials(SynthModel::kDefaultMaxPartials);
    // An original or residual left installed by a test (this stops its
    // playback).
    if (engine->HasSound())
        SynthModel::SetPlaybackSound({}, 0.0);
}

KoDocument* KoPlaybackTest::DocumentWith(const std::vector<Tone>& tones)
{
    KoDocument* document = NewDocument();
    auto set = std::make_unique<Ko_ParSet>(0, true);
    for (const Tone& tone : tones)
        AddSteadyPartial(*set, tone.start, tone.end, tone.hz, tone.amplitude);
    set->UpdateTimeSet();
    document->SetPartials(set, true);
    return document;
}

std::vector<float> KoPlaybackTest::EngineOutput(Ko_ParSet& set, float startTime, bool selectionOnly)
{
    SynthModel engine;
    engine.mStartTime = startTime;
    engine.mSelectionOnly = selectionOnly;
    EXPECT_TRUE(engine.Init(&set));
    std::vector<float> all;
    float buffer[2 * SynthModel::kHopSize];
    // Each call fills kHopSize interleaved stereo frames; the loop stops at the first nonzero
    // return, and that buffer is not kept.
    while (engine.SynthesizeBuffer(nullptr, buffer, SynthModel::kHopSize, 0.0) == 0)
        all.insert(all.end(), buffer, buffer + 2 * SynthModel::kHopSize);
    return all;
}

TestSound KoPlaybackTest::Rendered(Ko_ParSet& set, const KoSynthSettings& settings)
{
    const std::string path = mTemp.File("rendered.wav");
    EXPECT_TRUE(KoRenderPartials(set, path, settings));
    TestSound sound;
    EXPECT_TRUE(ReadTestSound(path, &sound));
    return sound;
}

std::string KoPlaybackTest::SavedDocument(KoDocument* document, const std::string& name)
{
    const std::string path = mTemp.File(name);
    EXPECT_TRUE(Write1TRCFile(path.c_str(), *document->Partials(), {{"analysis-srate", document->mAnalysisRate}}));
    return path;
}

void KoExpectSameSound(const std::vector<float>& played, const std::vector<float>& expected, float tolerance,
                       size_t atLeastFrames)
{
    // Counts here are samples, two per frame: an atLeastFrames of 1000 needs at least 2000 samples
    // in both sounds.
    const size_t samples = std::min(played.size(), expected.size());
    ASSERT_GE(samples, 2 * atLeastFrames) << "played " << played.size() / 2 << " frames, expected "
                                          << expected.size() / 2;
    for (size_t i = 0; i < samples; ++i)
        ASSERT_NEAR(played[i], expected[i], tolerance) << "frame " << i / 2;
}

double KoToneLevel(const std::vector<float>& interleaved, double hz)
{
    const size_t frames = interleaved.size() / 2;
    // Below 6000 frames the sound is taken as silent; at exactly 6000 frames, dropping 2000 frames
    // from each end leaves frames 2000 to 4000 to measure.
    if (frames < 6000)
        return 0;
    return ToneAmplitude(interleaved.data(), 2, 2000, frames - 2000, hz, 44100);
}
