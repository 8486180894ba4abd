#pragma once

#include "base/StResource.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KoRealFFT;

// Why a sound cannot give a spectrogram, in words for the user; empty when it
// can. Reads nothing but the file's header.
std::string KoSonogramProblem(const std::string& path);

// The spectrogram columns of one sound file at one window length: the level
// of every bin of a Hann-windowed FFT, channels mixed to one. Times are the
// file's seconds; only the stretch [startTime, endTime) is heard, the rest is
// silence.
//
// Owns its own file handle and FFT, so each thread that computes columns
// makes its own object; one object is used by one thread at a time.
class KoSonogramColumns {
public:
    // The file is opened at once; Ready() tells whether it was.
    KoSonogramColumns(const std::string& path, double startTime, double endTime, int windowLength);
    ~KoSonogramColumns();

    KoSonogramColumns(const KoSonogramColumns&) = delete;
    KoSonogramColumns& operator=(const KoSonogramColumns&) = delete;

    bool Ready() const;
    int SampleRate() const { return mSampleRate; }
    int WindowLength() const { return mWindowLength; }
    // Bins 0 ... N/2, bin k at k * BinHz() Hz.
    int BinCount() const { return mWindowLength / 2 + 1; }
    double BinHz() const { return double(mSampleRate) / mWindowLength; }

    // The column of time `seconds` that stands for `span` seconds (one
    // pixel's worth): when the span is longer than the window, the loudest
    // of up to kMaxWindowsPerColumn windows spread across it, so that a
    // zoomed-out picture misses no short event. `codes` receives BinCount()
    // level codes (KoLevelCode). False when the file could not be read (the
    // column is then silence).
    static constexpr int kMaxWindowsPerColumn = 4;
    bool Compute(double seconds, double span, uint8_t* codes);

private:
    // The windowed mono samples of the window centred on frame `centre` into
    // the FFT's input; false when the window lies wholly outside the stretch.
    bool ReadWindow(int64_t centre);

    struct Closer {
        static void Close(SNDFILE* sound) { sf_close(sound); }
    };
    SF_INFO mInfo{};
    StResource<SNDFILE*, Closer> mSound;
    int mSampleRate = 0;
    int mChannels = 0;
    int mWindowLength = 0;
    int64_t mFirst = 0;  // the stretch, frames: [mFirst, mEnd)
    int64_t mEnd = 0;
    std::vector<float> mWindow;     // Hann, scaled so a full-scale sine peaks at 1
    std::vector<float> mInterleaved;
    std::vector<float> mPower;      // the loudest power of each bin so far
    std::unique_ptr<KoRealFFT> mFFT;
};
