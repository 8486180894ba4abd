/*
 * Plays or renders a whole partial set with the synthesis engine. Both entry points validate the
 * settings, copy them onto an engine with ApplySettings, and report progress as milliseconds
 * played over the set's maxTime. Playback drives the shared real-time engine through the audio
 * stream and polls it. Rendering builds its own engine and pulls blocks from it into a file.
 */
#include "synth/KoSynthPlayback.h"

#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "model/Ko_ParSet.h"
#include "synth/KoSoundFileOut.h"
#include "synth/SynthModel.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr auto kPlaybackPoll = std::chrono::milliseconds(20);

void ApplySettings(SynthModel& engine, const KoSynthSettings& settings)
{
    // Any start at or before 0 is passed on as -1, the same value as the settings' default.
    engine.mStartTime = settings.startTime > 0.0f ? settings.startTime : -1.0f;
    engine.mTimeStretch = 1.0f / settings.speed;
    // Semitones become a frequency ratio and dB a linear gain: 12 semitones gives 2, -12 gives
    // 0.5, and 6 dB gives about 1.995.
    engine.mPitchFactor = float(std::pow(2.0, double(settings.semitones) / 12.0));
    engine.mVolume = float(std::pow(10.0, double(settings.gainDb) / 20.0));
    engine.mSelectionOnly = false;
    engine.mScrubTime = -1.0f;
    engine.mResync = false;
    engine.SetMaxPartials(settings.maxPartials);
}

// Progress of playback or rendering: seconds played over the set's end.
int64_t Milliseconds(float seconds)
{
    return seconds > 0.0f ? int64_t(double(seconds) * 1000.0) : 0;
}

}

bool KoCheckSynthSettings(const KoSynthSettings& settings, std::string* reason)
{
    // The reciprocal test refuses speeds so small that the stretch ApplySettings computes would
    // overflow: 1e-39 passes the positivity test, but its float reciprocal is infinite.
    if (!(settings.speed > 0.0f) || !std::isfinite(settings.speed) || !std::isfinite(1.0f / settings.speed)) {
        *reason = "The speed must be a positive number.";
        return false;
    }
    if (!std::isfinite(settings.startTime) || !std::isfinite(settings.semitones)
        || !std::isfinite(settings.gainDb)) {
        *reason = "The start time, transposition and gain must be numbers.";
        return false;
    }
    if (settings.maxPartials < 1 || settings.maxPartials > SynthModel::kMaxPartialsLimit) {
        *reason = "The partial limit must be from 1 to " + std::to_string(SynthModel::kMaxPartialsLimit) + ".";
        return false;
    }
    return true;
}

std::string KoPlayPartials(Ko_ParSet& set, const KoSynthSettings& settings)
{
    std::string reason;
    if (!KoCheckSynthSettings(settings, &reason))
        return reason;
    SynthModel* engine = SynthModel::SetupSynthModel();
    if (!SetupPortAudio(false))
        return std::string("No audio output could be opened: ") + KoLastAudioErrorText();
    // SynthPlay refuses to start while mPlaying is set, so any earlier playback is stopped first,
    // whatever set it plays.
    SynthModel::SynthStop(nullptr, false);
    ApplySettings(*engine, settings);
    if (!engine->SynthPlay(&set)) {
        const std::string error = KoLastAudioErrorText();
        return error.empty() ? std::string("The synthesis engine could not start.")
                             : "The audio output could not start: " + error;
    }
    const int64_t total = Milliseconds(set.maxTime);
    // The loop polls every 20 ms until the engine clears mPlaying or the progress call reports a
    // cancel. Either way, the stream is stopped for this set below.
    while (engine->mPlaying) {
        if (!SetReadProgress(Milliseconds(engine->mCurrentTime), total, false))
            break;
        std::this_thread::sleep_for(kPlaybackPoll);
    }
    SynthModel::SynthStop(&set, true);
    engine->LogRunFigures();
    return std::string();
}

bool KoRenderPartials(Ko_ParSet& set, const std::string& path, const KoSynthSettings& settings,
                      bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    std::string reason;
    if (!KoCheckSynthSettings(settings, &reason)) {
        KoLog("%s", reason.c_str());
        return false;
    }
    int format = 0;
    if (!KoSoundFileFormatForPath(path, &format)) {
        KoLog("Unknown sound file type: %s", path.c_str());
        return false;
    }
    SynthModel engine;
    ApplySettings(engine, settings);
    if (!engine.Init(&set)) {
        KoLog("Error initializing synth model");
        return false;
    }
    StSoundFile file(KoOpenSoundFileForWriting(path, format, 2, int(SynthModel::kSampleRate)));
    if (!file) {
        KoLog("Error opening output sound file");
        return false;
    }
    KoLog("Output file opened successfully");

    // The buffer holds one hop of interleaved stereo frames. Blocks are pulled while
    // SynthesizeBuffer returns 0, the result the stream callback treats as continuing.
    float buffer[2 * SynthModel::kHopSize];
    const int64_t total = Milliseconds(set.maxTime);
    while (engine.SynthesizeBuffer(nullptr, buffer, SynthModel::kHopSize, 0.0) == 0) {
        if (sf_writef_float(file.Get(), buffer, SynthModel::kHopSize) != SynthModel::kHopSize) {
            KoLog("Error writing output sound file: %s", sf_strerror(file.Get()));
            return false;
        }
        if (!SetReadProgress(Milliseconds(engine.mCurrentTime), total, false)) {
            if (cancelled)
                *cancelled = true;
            // A cancel is not a failure: the frames written so far stay in the file.
            return true;
        }
    }
    engine.LogRunFigures();
    return true;
}
