#include "analysis/KoAnalysisDriver.h"

#include "analysis/KaiserWindow.h"
#include "analysis/KoAnalyzeLP.h"
#include "analysis/KoSoundFile.h"
#include "base/KoLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr double kSideLobeAttenuation = 90.0;  // dB
constexpr float kShortPartial = 0.5f;           // seconds
constexpr float kLongPartial = 1.0f;            // seconds
// Bytes a set takes besides its points, as the summary counts them.
constexpr int64_t kBytesPerPartial = 72;
constexpr int64_t kBytesPerSet = 68;

}

bool KoAnalysisSettingsFor(float minimumPitch, unsigned sampleRate, KoAnalysisSettings& settings)
{
    KoAnalysisSettings chosen;
    if (minimumPitch > 0) {
        chosen.alpha = KaiserWindow::computeShape(kSideLobeAttenuation);
        const double width = 2.0 * double(minimumPitch);
        const int length = KaiserWindow::computeLength(width / double(sampleRate), chosen.alpha);
        KoLog("Kasier -90dB alpha is %f, width %f Hz, length %d samples", chosen.alpha, width, length);

        // The FFT is 4 x 2^k for a window in [2^k, 2^(k + 1)): a window of
        // 2^21 samples or more would need more than kMaxAnalysisFFTSize points.
        constexpr int64_t kLongestWindow = int64_t(kMaxAnalysisFFTSize) / 2 - 1;
        const int64_t windowLength = int64_t(length) + (length % 2 == 0 ? 1 : 0);
        if (windowLength > kLongestWindow) {
            KoLog("Minimum pitch %f Hz is too low: the analysis FFT would exceed %u points", double(minimumPitch),
                  kMaxAnalysisFFTSize);
            return false;
        }
        chosen.windowLength = unsigned(std::max<int64_t>(windowLength, 1));
        int halvings = 0;
        for (unsigned rest = chosen.windowLength; rest > 1; rest /= 2)
            ++halvings;
        chosen.fftSize = 1u << (halvings + 2);
        chosen.hopSize = chosen.fftSize / 16;
        if (chosen.hopSize == 0) {
            KoLog("Minimum pitch %f Hz is too high for a sampling rate of %u Hz: the hop size would be 0",
                  double(minimumPitch), sampleRate);
            return false;
        }
    }
    KoLog("fftsize %d, windsize %d, hopsize %d", int(chosen.fftSize), int(chosen.windowLength),
          int(chosen.hopSize));
    settings = chosen;
    return true;
}

bool KoAnalyzeSoundFile(const std::string& path, float minimumPitch, KoAnalysisResult& result, unsigned threads)
{
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    if (!sound)
        return false;
    if (info.frames < 0 || info.frames > sf_count_t(UINT_MAX) || info.samplerate <= 0 || info.channels <= 0) {
        KoLog("Cannot analyse a sound of %lld frames, %d channels at %d Hz", static_cast<long long>(info.frames),
              info.channels, info.samplerate);
        return false;
    }
    const unsigned sampleRate = unsigned(info.samplerate);
    KoAnalysisSettings settings;
    if (!KoAnalysisSettingsFor(minimumPitch, sampleRate, settings))
        return false;

    const unsigned totalFrames = unsigned(info.frames);
    const unsigned frameCount = totalFrames / settings.hopSize;
    auto partials = std::make_unique<Ko_ParSet>(0, true);
    if (!AnalyzeAndTrack(settings.fftSize, settings.windowLength, settings.alpha, minimumPitch,
                         settings.hopSize, sampleRate, frameCount, sound.Get(), unsigned(info.channels), 0,
                         totalFrames, *partials, threads))
        return false;

    KoUpdateAnalysedSetStats(*partials);
    KoLogAnalysisSummary(*partials);
    result.partials = std::move(partials);
    result.sampleRate = info.samplerate;
    result.hopSize = int(settings.hopSize);
    return true;
}

void KoUpdateAnalysedSetStats(Ko_ParSet& partials)
{
    float minTimeSpan = 0;
    for (int32_t i = 0; i < partials.PartialCount(); ++i) {
        Ko_Par& partial = *partials.Partial(i);
        partial.UpdateStats();
        const float span = partial.UpdateMinTimeSpan(true);
        if (i == 0)
            minTimeSpan = span;
        else if (span > 0 && (span < minTimeSpan || minTimeSpan == 0))
            minTimeSpan = span;
    }
    partials.minTimeSpan = minTimeSpan;
    partials.UpdateTimeSet();
}

void KoLogAnalysisSummary(const Ko_ParSet& partials)
{
    const int32_t count = partials.PartialCount();
    int64_t totalPoints = 0;
    int32_t shortest = 0;
    int32_t longest = 0;
    int shortCount = 0;
    int middleCount = 0;
    int longCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Ko_Par& partial = *partials.Partial(i);
        const int32_t points = partial.PointCount();
        totalPoints += points;
        shortest = i == 0 ? points : std::min(shortest, points);
        longest = i == 0 ? points : std::max(longest, points);
        const float duration = partial.endTime - partial.startTime;
        if (duration < kShortPartial)
            ++shortCount;
        else if (duration < kLongPartial)
            ++middleCount;
        else
            ++longCount;
    }
    const int32_t valuesPerPoint = count > 0 ? partials.Partial(0)->dataTypeCount : 0;
    const double bytes = double(totalPoints * valuesPerPoint * 4 + int64_t(count) * kBytesPerPartial + kBytesPerSet);

    KoLog("Total partials: %d    Total points %d", int(count), int(totalPoints));
    KoLog("Elements per point %d", int(valuesPerPoint));
    KoLog("Storage is %f MB", bytes / 1048576.0);
    KoLog("Minimum length partial: %d pts.", int(shortest));
    KoLog("Maximum length partial: %d pts.", int(longest));
    KoLog("%d partials less than %f seconds", shortCount, double(kShortPartial));
    KoLog("%d partials between %f and %f seconds", middleCount, double(kShortPartial), double(kLongPartial));
    KoLog("%d partials greater then %f seconds", longCount, double(kLongPartial));
}
