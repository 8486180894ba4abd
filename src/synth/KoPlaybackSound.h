#pragma once

#include <string>
#include <vector>

class Ko_ParSet;
struct KoSoundStretch;

// The sounds playback can send instead of the partials (SynthModel's
// installed sound): the original stretch of the source sound, or its
// residual. Prepared whole on the main thread before the stream starts, so
// that the audio thread only copies samples. Main thread.

// What a prepared stretch is: the original, or the original minus the
// partials.
enum class KoPlaybackSoundKind { kOriginal, kResidual };

// The stretch at the engine's rate (SynthModel::kSampleRate): the samples
// themselves when the file has that rate, else linearly interpolated.
std::vector<float> KoAtEngineRate(const KoSoundStretch& stretch);

// Reads [startTime, endTime) of the sound at `path` (the residual of `set`
// subtracts the partials at the file's rate first) into `samples` at the
// engine's rate, and the start of the stretch (seconds) into *startTime.
// False, logged, when the sound cannot be read or the residual is cancelled.
bool KoPreparePlaybackSound(KoPlaybackSoundKind kind, const Ko_ParSet& set, const std::string& path,
                            double startTime, double endTime, std::vector<float>& samples,
                            double* stretchStart);
