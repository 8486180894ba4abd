#include "document/KoPlayback.h"

#include "appkit/KoPrefsWindow.h"
#include "synth/SynthModel.h"
#include "view/KoPlaybackCursor.h"

namespace {

// What the views read of the engine to draw their playback wiper. The engine
// changes mPlaySet only on the main thread; mPlaying and mCurrentTime come
// from the audio thread as single atomic values.
class KoEnginePlaybackCursor : public KoPlaybackCursor {
public:
    bool IsPlaying(const Ko_ParSet* set) const override
    {
        return gSynthControl && set && gSynthControl->mPlaySet == set && gSynthControl->mPlaying;
    }
    float CurrentTime() const override { return gSynthControl ? gSynthControl->mCurrentTime.load() : 0.0f; }
    void SetScrubTime(float seconds) override
    {
        if (gSynthControl)
            gSynthControl->mScrubTime = seconds;
    }
    void SetPitchFactor(float factor) override
    {
        if (gSynthControl)
            gSynthControl->mPitchFactor = factor;
    }
};

}

void KoSetupPlayback()
{
    SynthModel::SetupSynthModel()->SetMaxPartials(KoPreferredMaxPartials());
    static KoEnginePlaybackCursor cursor;
    if (!KoGetPlaybackCursor())
        KoSetPlaybackCursor(&cursor);
}

void KoStopPlayback(Ko_ParSet* set)
{
    SynthModel::SynthStop(set, true);
}
