#pragma once

#include "KoAppFixture.h"
#include "KoSynthTestUtil.h"

#include "KoAudioCapture.h"

#include "synth/KoSynthPlayback.h"
#include "synth/SynthModel.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Documents made of steady partials, and what the synthesis engine makes of
// them offline: the references the tests of playback and synthesis compare
// the application's sound with. The engine's settings are the program's:
// every test starts and ends with them neutral.
class KoPlaybackTest : public KoAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document holding the partials (hz, start, end, amplitude), with
    // points every 50 ms carrying phase 0.
    struct Tone {
        float hz;
        float start;  // seconds
        float end;    // seconds
        float amplitude = 0.25f;
    };
    KoDocument* DocumentWith(const std::vector<Tone>& tones);

    static void NeutralEngine();

    // What the engine sends to the device for `set` from `startTime` (-1:
    // from 0), rendered offline to its end: interleaved stereo.
    static std::vector<float> EngineOutput(Ko_ParSet& set, float startTime = -1.0f, bool selectionOnly = false);

    // What korvo-cli render and Synthesize To File write for `set`, read back.
    TestSound Rendered(Ko_ParSet& set, const KoSynthSettings& settings);

    // The set as a native document file, for korvo-cli.
    std::string SavedDocument(KoDocument* document, const std::string& name);
};

// Sample-by-sample equality of two sounds (interleaved stereo, each from
// its first sound on), over the shorter of the two and never less than
// `atLeastFrames`.
void KoExpectSameSound(const std::vector<float>& played, const std::vector<float>& expected,
                       float tolerance, size_t atLeastFrames);

// The amplitude of a frequency in a stereo sound (left channel), away from
// its first and last 2000 frames.
double KoToneLevel(const std::vector<float>& interleaved, double hz);

// Playback through a real PortAudio stream whose sound is captured
// (KoAudioCapture); durations are counted in frames, never timed.
inline constexpr size_t kPrimingFrames = 2304;  // PortAudio's silence before the first block
inline constexpr auto kPlaybackTimeout = std::chrono::seconds(60);

class KoCapturedPlaybackTest : public KoPlaybackTest {
protected:
    void SetUp() override
    {
        KoPlaybackTest::SetUp();
        std::string reason;
        mCapture = KoAudioCapture::Get(&reason);
        ASSERT_TRUE(mCapture) << reason;
        mMark = Mark();
    }

    void TearDown() override
    {
        if (mCapture)
            Mark();
        if (mCapture)
            mCapture->ReadInRealTime();
        KoPlaybackTest::TearDown();
    }

    // Stops the engine, lets everything it played be read, and returns the
    // frame where the next playback's sound starts.
    size_t Mark()
    {
        mCapture->ReadFreely();
        SynthModel::SynthStop(nullptr, false);
        EXPECT_TRUE(KoYieldUntil([&] { return mCapture->Pending() == 0; }));
        return mCapture->Frames();
    }

    // The sound played since the last mark, from its first sound on, once
    // playback has ended by itself.
    std::vector<float> PlayedToTheEnd()
    {
        mCapture->ReadFreely();
        EXPECT_TRUE(KoYieldUntil([] { return !gSynthControl->mPlaying; }, kPlaybackTimeout));
        return PlayedSinceMark();
    }

    std::vector<float> PlayedSinceMark()
    {
        const size_t mark = mMark;
        mMark = Mark();
        return KoFromFirstSound(mCapture->Samples(mark));
    }

    // Lets the engine play until the capture holds `seconds` of sound past
    // the priming, and stalls it there.
    void PlayUntil(double seconds)
    {
        ASSERT_TRUE(KoYieldUntil([&] { return mCapture->Held(); }, kPlaybackTimeout));
        ASSERT_GE(mCapture->Frames(), mMark + kPrimingFrames + size_t(seconds * 44100));
    }
    void HoldAfter(double seconds) { mCapture->HoldAt(mMark + kPrimingFrames + size_t(seconds * 44100)); }

    KoAudioCapture* mCapture = nullptr;
    size_t mMark = 0;
};

