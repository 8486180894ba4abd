/*
 * Reads a stretch of a sound file as one summed signal, subtracts the synthesis of a partial set
 * from it, and writes the result as a mono file. KoReadSoundStretch fills a KoSoundStretch with
 * the samples, the file's rate and the first frame. KoSubtractPartials runs the phase-slot
 * synthesis at that same rate and removes only the part that overlaps the stretch. KoWriteResidual
 * chains read, subtract and write in that order and stops at the first failure.
 */
#include "synth/KoResidual.h"

#include "analysis/KoSoundFile.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"
#include "model/Ko_ParSet.h"
#include "synth/KoSoundFileOut.h"
#include "synth/SynthFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

// Frames read at a time: 64 Ki frames of every channel.
constexpr sf_count_t kReadChunkFrames = 65536;

// The frame at `seconds`, as the analysis rounds it: past the end is the end.
int64_t FrameAt(double seconds, int rate, int64_t frames)
{
    // The negated test also sends NaN to the end. For example, 2.5 s at 44100 Hz is frame 110250,
    // while any time at or past a 44100-frame file's end gives 44100.
    const double frame = seconds * double(rate);
    if (!(frame < double(frames)))
        return frames;
    return std::clamp<int64_t>(int64_t(std::llround(frame)), 0, frames);
}

}

bool KoReadSoundStretch(const std::string& path, double startTime, double endTime, KoSoundStretch& stretch)
{
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    if (!sound) {
        KoLog("The sound file \"%s\" does not open: %s", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        KoLog("The sound file \"%s\" has %d channels at %d Hz: nothing to read", path.c_str(), info.channels,
              info.samplerate);
        return false;
    }
    // The checks are written as negations so that NaN times are refused too.
    if (!(startTime >= 0) || !(endTime > startTime)) {
        KoLog("No stretch of the sound to read: %g s to %g s", startTime, endTime);
        return false;
    }
    const int64_t first = FrameAt(startTime, info.samplerate, info.frames);
    const int64_t end = FrameAt(endTime, info.samplerate, info.frames);
    if (end <= first) {
        KoLog("The sound file \"%s\" holds nothing from %g s on", path.c_str(), startTime);
        return false;
    }
    if (end - first > kMaxStretchFrames) {
        KoLog("The stretch of \"%s\" is too long to hold: %lld frames", path.c_str(),
              static_cast<long long>(end - first));
        return false;
    }
    // sf_seek returns the offset it reached, and anything other than `first` means the file cannot
    // be read from there.
    if (sf_seek(sound.Get(), first, SEEK_SET) != first) {
        KoLog("The sound file \"%s\" cannot be read from frame %lld: %s", path.c_str(),
              static_cast<long long>(first), sf_strerror(sound.Get()));
        return false;
    }
    std::vector<float> samples(size_t(end - first));
    // A chunk holds interleaved frames with one sample per channel. The loop below sums each frame
    // into one sample, so a stereo frame (0.5, 0.25) becomes 0.75.
    std::vector<float> chunk(size_t(kReadChunkFrames) * size_t(info.channels));
    int64_t filled = 0;
    while (filled < end - first) {
        const sf_count_t wanted = std::min<sf_count_t>(kReadChunkFrames, end - first - filled);
        // A short read means the file ended early. `stretch` is untouched because the samples are
        // moved into it only after the loop.
        if (sf_readf_float(sound.Get(), chunk.data(), wanted) != wanted) {
            KoLog("The sound file \"%s\" ends early, at frame %lld", path.c_str(),
                  static_cast<long long>(first + filled));
            return false;
        }
        const float* sample = chunk.data();
        for (sf_count_t i = 0; i < wanted; ++i) {
            float sum = 0.0f;
            for (int channel = 0; channel < info.channels; ++channel)
                sum += *sample++;
            samples[size_t(filled + i)] = sum;
        }
        filled += wanted;
    }
    stretch.samples = std::move(samples);
    stretch.sampleRate = info.samplerate;
    stretch.firstFrame = first;
    return true;
}

bool KoSubtractPartials(const Ko_ParSet& set, KoSoundStretch& stretch)
{
    const int64_t first = stretch.firstFrame;
    const int64_t end = first + int64_t(stretch.samples.size());
    int64_t sample = 0;  // of the synthesis, from time 0
    bool finished = true;
    // Synthesis sample s lines up with file frame s, so each slot [sample, sample + count)
    // overlaps the stretch in [from, to). For example, with first = 1000 and a 512-sample slot at
    // sample 768, synthesis samples 232 to 511 are taken from stretch samples 0 to 279.
    SynthesizeWithPhaseSlots(set, double(stretch.sampleRate), true,
                             [&](const float* samples, int count, int64_t slot, int64_t slotCount) {
                                 // Only the overlap of this slot with the stretch.
                                 const int64_t from = std::max(sample, first);
                                 const int64_t to = std::min(sample + count, end);
                                 for (int64_t s = from; s < to; ++s)
                                     stretch.samples[size_t(s - first)] -= samples[s - sample];
                                 sample += count;
                                 // Stopping here leaves `finished` true, so ending the synthesis
                                 // early is not taken as a cancel.
                                 if (sample >= end)
                                     return false;  // the rest of the partials lie past the stretch
                                 finished = SetReadProgress(slot, slotCount, false);
                                 return finished;
                             });
    if (!finished)
        KoLog("The residual was cancelled");
    return finished;
}

bool KoWriteSoundStretch(const KoSoundStretch& stretch, const std::string& path)
{
    int format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    int named = 0;
    if (KoSoundFileFormatForPath(path, &named))
        format = named;
    StSoundFile file(KoOpenSoundFileForWriting(path, format, 1, stretch.sampleRate));
    if (!file) {
        KoLog("The sound file \"%s\" cannot be created", path.c_str());
        return false;
    }
    const sf_count_t count = sf_count_t(stretch.samples.size());
    if (sf_write_float(file.Get(), stretch.samples.data(), count) != count) {
        KoLog("Error writing output sound file: %s", sf_strerror(file.Get()));
        return false;
    }
    return true;
}

bool KoWriteResidual(const Ko_ParSet& set, const std::string& soundPath, double startTime, double endTime,
                     const std::string& outputPath)
{
    KoSoundStretch stretch;
    if (!KoReadSoundStretch(soundPath, startTime, endTime, stretch) || !KoSubtractPartials(set, stretch))
        return false;
    return KoWriteSoundStretch(stretch, outputPath);
}
