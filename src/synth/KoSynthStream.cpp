// The engine's audio stream on PortAudio v19: opening, starting and stopping
// it, and the callback that hands each buffer to the engine. Main thread,
// except synthBufferCallback, which runs on PortAudio's audio thread.

#include "base/KoLog.h"
#include "model/Ko_ParSet.h"
#include "synth/SynthModel.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cstdlib>
#include <string>

namespace {

bool gPortAudioInitialized = false;
PaStream* gStream = nullptr;
std::string gLastAudioError;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK print dozens of lines to stderr while PortAudio probes the
// devices; users should see KORVO's messages only.
void SilenceAudioProbing()
{
    snd_lib_error_set_handler(IgnoreAlsaMessage);
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
}

// At program exit: stop the stream so the callback no longer runs while the
// program's objects are destroyed, then let PortAudio release the device.
void CloseAudioAtExit()
{
    if (gStream) {
        if (Pa_IsStreamStopped(gStream) == 0)
            Pa_StopStream(gStream);
        Pa_CloseStream(gStream);
        gStream = nullptr;
    }
    if (gPortAudioInitialized) {
        Pa_Terminate();
        gPortAudioInitialized = false;
    }
}

int synthBufferCallback(const void* input, void* output, unsigned long framesPerBuffer,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags,
                        void* userData)
{
    auto* engine = static_cast<SynthModel*>(userData);
    if (!engine)
        return paComplete;
    const int result = engine->SynthesizeBuffer(input, output, framesPerBuffer,
                                                timeInfo ? timeInfo->outputBufferDacTime : 0.0);
    return result == 0 ? paContinue : paComplete;
}

// Stops the stream whether or not it is running (shared by ToggleSynthPlay
// and SynthStop). *wasActive tells whether it was playing. False when the
// stream's state cannot be read.
bool StopStream(SynthModel& engine, bool* wasActive)
{
    const PaError active = Pa_IsStreamActive(gStream);
    if (active < 0) {
        KoLog("invalid audio stream: %s", Pa_GetErrorText(active));
        return false;
    }
    *wasActive = active == 1;
    if (*wasActive)
        KoLog("audio is already playing, stopping stream");
    else
        KoLog("audio is not playing, assuring stream stopped");
    // A stream that was never started, or was stopped already, must not be
    // stopped again (v19 reports that as an error); one that ended by its
    // callback still needs the stop before it can start again.
    if (Pa_IsStreamStopped(gStream) == 0) {
        const PaError error = Pa_StopStream(gStream);
        if (error != paNoError)
            KoLog("Error stopping port audio stream: %s", Pa_GetErrorText(error));
    }
    engine.mPlaying = false;
    return true;
}

}

bool SetupPortAudio(bool onlyIfReady)
{
    if (!gPortAudioInitialized) {
        if (onlyIfReady)
            return false;
        SilenceAudioProbing();
        const PaError error = Pa_Initialize();
        if (error != paNoError) {
            gLastAudioError = Pa_GetErrorText(error);
            KoLog("Error initializing port audio: %s", Pa_GetErrorText(error));
            return false;
        }
        gPortAudioInitialized = true;
        std::atexit(CloseAudioAtExit);
    }
    if (gStream)
        return true;
    if (onlyIfReady)
        return false;

    SynthModel* engine = SynthModel::SetupSynthModel();
    PaStream* stream = nullptr;
    const PaError error = Pa_OpenDefaultStream(&stream, 0, 2, paFloat32, SynthModel::kSampleRate,
                                               SynthModel::kHopSize, synthBufferCallback, engine);
    if (error != paNoError) {
        gStream = nullptr;
        gLastAudioError = Pa_GetErrorText(error);
        KoLog("Error opening default audio stream: %s", Pa_GetErrorText(error));
        return false;
    }
    gStream = stream;
    gLastAudioError.clear();
    return true;
}

const char* KoLastAudioErrorText()
{
    return gLastAudioError.c_str();
}

bool SynthModel::ToggleSynthPlay(Ko_ParSet* set)
{
    // What fails from here on says so anew; an earlier failure is history.
    gLastAudioError.clear();
    if (!gSynthControl || !SetupPortAudio(false))
        return false;
    bool wasActive = false;
    if (!StopStream(*gSynthControl, &wasActive))
        return false;
    if (wasActive)
        return true;
    return gSynthControl->SynthPlay(set);
}

bool SynthModel::SynthStop(Ko_ParSet* set, bool onlyThisSet)
{
    if (!gSynthControl || !SetupPortAudio(true))
        return false;
    if (onlyThisSet && set != gSynthControl->mPlaySet)
        return false;
    bool wasActive = false;
    if (!StopStream(*gSynthControl, &wasActive))
        return false;
    gSynthControl->mPlaySet = nullptr;
    return true;
}

void SynthModel::SetPlaybackSound(std::vector<float> samples, double startTime)
{
    SynthModel* engine = SetupSynthModel();
    bool wasActive = false;
    // The callback reads the sound: it changes only while the stream stands.
    if (gStream && !StopStream(*engine, &wasActive))
        return;
    engine->InstallSound(std::move(samples), startTime);
}

bool SynthModel::SynthPlay(Ko_ParSet* set)
{
    if (mPlaying)
        return false;
    LogRunFigures();

    if (!Init(set)) {
        KoLog("Error initializing synth model");
        return false;
    }
    if (this != gSynthControl || !SetupPortAudio(false)) {
        KoLog("Error starting audio stream: %s", "the engine has no audio stream");
        return false;
    }
    // Playing before the start: a stream that ends in its first callback
    // clears the flag, and must not find it set again afterwards.
    mPlaying = true;
    const PaError error = Pa_StartStream(gStream);
    if (error != paNoError) {
        mPlaying = false;
        gLastAudioError = Pa_GetErrorText(error);
        KoLog("Error starting audio stream: %s", Pa_GetErrorText(error));
        return false;
    }
    return true;
}
