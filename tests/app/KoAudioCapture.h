#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The default audio output of this process, captured. The first use opens
// the engine's stream (which then stays open, as the engine keeps it) with
// HOME pointing at a private folder whose ALSA configuration sends the
// stream into a pipe (KoCaptureDeviceConfig); a thread of this class empties
// the pipe and keeps what it read. Every test of a process that plays
// through PortAudio must use it: the stream opens only once.
//
// The reader sets the pace of playback, since the audio thread waits on a
// full pipe: like a sound card (the default), as fast as the engine renders,
// or up to a given frame and then not at all, which stops playback at a
// known point without timing anything. The pipe and the device buffer let
// the engine run a little ahead of what was read. Main thread, apart from
// the reader.
class KoAudioCapture {
public:
    // The capture, set up on the first call; null when the stream could not
    // be opened on it (the reason in *reason).
    static KoAudioCapture* Get(std::string* reason);

    // Stereo frames read so far, over the whole run.
    size_t Frames() const;
    // The interleaved samples read from frame `first` on.
    std::vector<float> Samples(size_t first) const;
    // Bytes played into the pipe and not read yet.
    size_t Pending() const;

    // Pace of reading from now on.
    void ReadInRealTime();     // 44100 frames a second
    void ReadFreely();         // as fast as they come
    void HoldAt(size_t frame); // up to that frame, then nothing until the pace changes
    // Reading has stopped at the frame HoldAt named.
    bool Held() const;

    struct State;

private:
    explicit KoAudioCapture(std::shared_ptr<State> state) : mState(std::move(state)) {}
    std::shared_ptr<State> mState;
};

// Sound from a capture: the interleaved samples from the first that is not
// silent (PortAudio's priming and the engine's silent start left out), and
// the number of silent frames before it.
std::vector<float> KoFromFirstSound(const std::vector<float>& interleaved, size_t* silentFrames = nullptr);
