/*
 * Turns a sound file into spectrogram columns: the constructor opens the file, fixes the stretch
 * of frames to hear, and builds a scaled Hann window and an FFT. Compute then places one or more
 * windows across a column's span. ReadWindow mixes each window's channels to mono into the FFT
 * input, and Compute keeps each bin's loudest power and turns it into level codes. The file
 * handle, read buffer and power buffer are reused on every call.
 */
#include "sonogram/KoSonogramColumns.h"

#include "analysis/KoRealFFT.h"
#include "sonogram/KoSonogramSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// libsndfile expects the format field to be zero when reading, so the whole struct is reset, not
// only what sf_open fills in.
SNDFILE* OpenForReading(const std::string& path, SF_INFO& info)
{
    info = SF_INFO{};
    return sf_open(path.c_str(), SFM_READ, &info);
}

}

std::string KoSonogramProblem(const std::string& path)
{
    if (path.empty())
        return "the document has no source sound";
    // With the error_code overload, a failing filesystem query counts as a missing file instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return "the sound file " + path + " is missing";
    SF_INFO info;
    SNDFILE* sound = OpenForReading(path, info);
    if (!sound)
        return "the sound file " + path + " cannot be read (" + sf_strerror(nullptr) + ")";
    sf_close(sound);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0)
        return "the sound file " + path + " holds no samples";
    return {};
}

KoSonogramColumns::KoSonogramColumns(const std::string& path, double startTime, double endTime,
                                           int windowLength)
    : mSound(OpenForReading(path, mInfo)), mWindowLength(windowLength)
{
    const SF_INFO& info = mInfo;
    // On any failure the object stays unusable and Ready() returns false, either because mFFT is
    // null or because mSound is.
    if (!mSound || info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0 || windowLength < 2 ||
        windowLength % 2 != 0)
        return;
    mSampleRate = info.samplerate;
    mChannels = info.channels;
    // NaN and negative times give frame 0, and late times stop at the file's end; for example, 1.5
    // s at 44100 Hz gives frame 66150.
    const auto frameAt = [&](double seconds) {
        if (!(seconds > 0))
            return int64_t(0);
        return std::min(int64_t(std::llround(seconds * mSampleRate)), int64_t(info.frames));
    };
    mFirst = frameAt(startTime);
    // An infinite or NaN end time means the stretch runs to the file's end.
    mEnd = std::isfinite(endTime) ? frameAt(endTime) : int64_t(info.frames);
    mFFT = std::make_unique<KoRealFFT>(windowLength);
    if (!mFFT->Ready())
        return;
    mWindow.resize(size_t(windowLength));
    double sum = 0;
    for (int n = 0; n < windowLength; ++n) {
        // The half-sample offset makes the cosines cancel, so the weights sum to exactly N/2 (1024
        // for N = 2048).
        mWindow[size_t(n)] = float(0.5 - 0.5 * std::cos(2 * M_PI * (n + 0.5) / windowLength));
        sum += mWindow[size_t(n)];
    }
    // A sine of amplitude a gives a peak of a * sum / 2 in its bin.
    for (float& w : mWindow)
        w = float(w * 2.0 / sum);
    mInterleaved.resize(size_t(windowLength) * size_t(mChannels));
    mPower.resize(size_t(BinCount()));
}

KoSonogramColumns::~KoSonogramColumns() = default;

bool KoSonogramColumns::Ready() const
{
    return bool(mSound) && mFFT && mFFT->Ready();
}

bool KoSonogramColumns::ReadWindow(int64_t centre)
{
    // For example, centre 100 with N = 2048 and mFirst 0 gives start -924 and from 0, so the
    // samples land in input[924...2047].
    const int64_t start = centre - mWindowLength / 2;
    const int64_t from = std::max(start, mFirst);
    const int64_t to = std::min(start + mWindowLength, mEnd);
    if (to <= from)
        return false;
    float* input = mFFT->Input();
    // Zeroing first leaves silence wherever the window leaves the stretch or the read comes up
    // short.
    std::fill(input, input + mWindowLength, 0.0f);
    if (sf_seek(mSound.Get(), from, SEEK_SET) != from)
        return false;
    const sf_count_t count = to - from;
    const sf_count_t got = sf_readf_float(mSound.Get(), mInterleaved.data(), count);
    const float mix = 1.0f / float(mChannels);
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < mChannels; ++c)
            sum += mInterleaved[size_t(i * mChannels + c)];
        const size_t n = size_t(from - start + i);
        input[n] = sum * mix * mWindow[n];
    }
    return true;
}

bool KoSonogramColumns::Compute(double seconds, double span, uint8_t* codes)
{
    const int bins = BinCount();
    std::fill(codes, codes + bins, uint8_t(0));
    if (!Ready() || !std::isfinite(seconds))
        return false;
    const double windowSeconds = double(mWindowLength) / mSampleRate;
    // For example, N = 2048 at 44100 Hz is about 0.046 s, so a 0.1 s span uses ceil(2.15) = 3
    // windows, centred at -0.033, 0 and +0.033 s around `seconds`.
    const int windows = span > windowSeconds
                            ? std::min(kMaxWindowsPerColumn, int(std::ceil(span / windowSeconds)))
                            : 1;
    std::fill(mPower.begin(), mPower.end(), 0.0f);
    bool any = false;
    for (int w = 0; w < windows; ++w) {
        // Centres spread evenly over the span, the middle one on `seconds`.
        const double t = windows == 1 ? seconds : seconds - span / 2 + span * (w + 0.5) / windows;
        if (!ReadWindow(std::llround(t * mSampleRate)))
            continue;
        any = true;
        mFFT->Forward();
        const float* out = mFFT->Output();
        for (int k = 0; k < bins; ++k) {
            const float power = out[2 * k] * out[2 * k] + out[2 * k + 1] * out[2 * k + 1];
            mPower[size_t(k)] = std::max(mPower[size_t(k)], power);
        }
    }
    // If every window falls outside the stretch, the column stays all zeros and still counts as
    // computed.
    if (!any)
        return true;
    for (int k = 0; k < bins; ++k) {
        const float power = mPower[size_t(k)];
        codes[k] = power > 0 ? KoLevelCode(10.0f * std::log10(power)) : 0;
    }
    return true;
}
