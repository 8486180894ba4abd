#pragma once

#include <string>

// The ALSA configurations under which tests play through a real PortAudio
// stream without a sound card. PortAudio reads HOME/.asoundrc when it starts,
// so a process started with HOME set to a folder holding one of these plays
// on that device. (ALSA needs a default device: without one PortAudio aborts.)

// The default device writes what is played into `file` (a plain file or a
// pipe), exactly as the callback produced it: raw interleaved float32
// stereo, after PortAudio's priming silence. It takes the sound as fast as
// it comes; a pipe nobody empties makes the player wait.
std::string KoCaptureDeviceConfig(const std::string& file);

// The default device swallows the sound as fast as it comes.
extern const char kNullDeviceConfig[];

// The default device does not exist: the default stream cannot be opened
// ("Device unavailable").
extern const char kNoAudioDeviceConfig[];

// Makes `home` (if needed) and writes `config` as its .asoundrc. Whether it
// was written.
bool KoWriteAudioHome(const std::string& home, const std::string& config);
