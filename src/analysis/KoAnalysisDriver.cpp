/*
 * Turns a minimum pitch into Kaiser window, FFT and hop settings, checks a user's analysis request
 * against a sound, and drives the analysis of a stretch of a file into a partial set.
 * ComputeSettings is the one place the settings are derived: KoAnalysisSettingsFor logs them,
 * KoDerivedHopSize keeps only the hop, and KoAnalysisRefusal reuses it silently.
 * KoAnalyzeSoundFile opens the file and refuses bad headers or requests. It then turns the
 * request's times into frames with StretchFrames and runs AnalyzeAndTrack. Finally it recomputes
 * the set's statistics, logs a summary and moves the set into the result.
 */
#include "analysis/KoAnalysisDriver.h"

#include "analysis/KaiserWindow.h"
#include "analysis/KoAnalyzeLP.h"
#include "analysis/KoSoundFile.h"
#include "base/KoLog.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdint>

namespace {

// At 90 dB, computeShape gives alpha = 0.12438 x 96.3, about 11.98.
constexpr double kSideLobeAttenuation = 90.0;  // dB
// These bound the summary's three duration classes: under 0.5 s, from 0.5 s up to but not
// including 1 s, and 1 s or more.
constexpr float kShortPartial = 0.5f;           // seconds
constexpr float kLongPartial = 1.0f;            // seconds
// Bytes a set takes besides its points, as the summary counts them.
constexpr int64_t kBytesPerPartial = 72;
// This is added once to the storage estimate, whatever the number of partials.
constexpr int64_t kBytesPerSet = 68;

std::string Sentence(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer; vsnprintf cuts longer text short and terminates it, so the
// sentence has at most 511 characters.
std::string Sentence(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

enum class KoWindowLog { kQuiet, kLog };

// The settings for a minimum pitch; false with the reason as a sentence when
// there are none. kLog logs the window's shape and length as they are found.
bool ComputeSettings(float minimumPitch, unsigned sampleRate, KoAnalysisSettings& settings, std::string& refusal,
                     KoWindowLog log)
{
    KoAnalysisSettings chosen;
    // A minimum pitch of 0 or below, or NaN, fails this test and keeps the defaults.
    if (minimumPitch > 0) {
        chosen.alpha = KaiserWindow::computeShape(kSideLobeAttenuation);
        const double width = 2.0 * double(minimumPitch);
        // Example: 32 Hz at 44100 Hz gives a width of 64 Hz, about 0.001451 of the rate. With
        // alpha near 11.98 the length is 1 + 2 x sqrt(143.5 + 9.87) / (pi x 0.001451), about 1 + 2
        // x 12.38 / 0.004559, so 5433 samples.
        const int length = KaiserWindow::computeLength(width / double(sampleRate), chosen.alpha);
        if (log == KoWindowLog::kLog)
            KoLog("Kasier -90dB alpha is %f, width %f Hz, length %d samples", chosen.alpha, width, length);

        // The FFT is 4 x 2^k for a window in [2^k, 2^(k + 1)): a window of
        // 2^21 samples or more would need more than kMaxAnalysisFFTSize points.
        constexpr int64_t kLongestWindow = int64_t(kMaxAnalysisFFTSize) / 2 - 1;
        // An even length gets one more sample so that the window has a middle sample.
        const int64_t windowLength = int64_t(length) + (length % 2 == 0 ? 1 : 0);
        if (windowLength > kLongestWindow) {
            refusal = Sentence("Minimum pitch %f Hz is too low: the analysis FFT would exceed %u points",
                               double(minimumPitch), kMaxAnalysisFFTSize);
            return false;
        }
        // A length of 0 or below becomes 1, so the halving loop and the shift always get a
        // positive input.
        chosen.windowLength = unsigned(std::max<int64_t>(windowLength, 1));
        // Counts floor(log2(windowLength)): 5433 halves twelve times before reaching 1, so k is
        // 12.
        int halvings = 0;
        for (unsigned rest = chosen.windowLength; rest > 1; rest /= 2)
            ++halvings;
        // Computes 2^(k + 2): for a 5433-sample window this is 16384 points, with a hop of 1024.
        chosen.fftSize = 1u << (halvings + 2);
        chosen.hopSize = chosen.fftSize / 16;
        // The FFT size divided by 16 is 0 for FFTs below 16 points, that is, for windows shorter
        // than 4 samples.
        if (chosen.hopSize == 0) {
            refusal = Sentence("Minimum pitch %f Hz is too high for a sampling rate of %u Hz: the hop size would be 0",
                               double(minimumPitch), sampleRate);
            return false;
        }
    }
    // The settings are written only on success, so a refusal leaves the caller's value as it was.
    settings = chosen;
    return true;
}

// The first and end frame of the request's stretch of a sound of `frames`
// frames, [first, end).
void StretchFrames(const KoAnalysisRequest& request, unsigned sampleRate, int64_t frames, int64_t& first,
                   int64_t& end)
{
    // In double first: a time past the end may be too large for a frame count.
    const auto frameAt = [&](double seconds, int64_t lowest) {
        const double frame = seconds * double(sampleRate);
        // A frame at or past the end, which includes an infinite time, gives the file's end. Any
        // other frame is rounded and clamped to [lowest, frames].
        return frame >= double(frames) ? frames : std::clamp<int64_t>(int64_t(std::llround(frame)), lowest, frames);
    };
    first = frameAt(request.startTime, 0);
    // The end uses first as its floor, so [first, end) is never reversed.
    end = frameAt(request.endTime, first);
}

}

bool KoAnalysisSettingsFor(float minimumPitch, unsigned sampleRate, KoAnalysisSettings& settings)
{
    KoAnalysisSettings chosen;
    std::string refusal;
    // Logs alpha, width and length first, then either the refusal or the chosen sizes.
    if (!ComputeSettings(minimumPitch, sampleRate, chosen, refusal, KoWindowLog::kLog)) {
        KoLog("%s", refusal.c_str());
        return false;
    }
    KoLog("fftsize %d, windsize %d, hopsize %d", int(chosen.fftSize), int(chosen.windowLength),
          int(chosen.hopSize));
    settings = chosen;
    return true;
}

unsigned KoDerivedHopSize(float minimumPitch, unsigned sampleRate)
{
    KoAnalysisSettings settings;
    std::string refusal;
    // The refusal text is dropped here. A hop that passes ComputeSettings is never 0, so 0 can
    // mark a refusal.
    return ComputeSettings(minimumPitch, sampleRate, settings, refusal, KoWindowLog::kQuiet) ? settings.hopSize : 0;
}

std::string KoAnalysisRefusal(const KoAnalysisRequest& request, unsigned sampleRate, int64_t frames)
{
    // NaN and infinite pitches are refused here; a pitch of 0 or below passes and keeps the
    // default settings.
    if (!std::isfinite(request.minimumPitch))
        return "The minimum pitch must be a number of Hz.";
    if (!(request.maximumPitch > 0) || std::isnan(request.maximumPitch))
        return "The maximum pitch must be above 0 Hz.";
    // The negated comparisons also refuse NaN times, because every comparison with NaN is false.
    if (!(request.startTime >= 0))
        return "The start time cannot be before 0 seconds.";
    if (!(request.endTime > request.startTime))
        return "The end time must be later than the start time.";
    // The duration is used only in the message; a rate of 0 reports 0 seconds instead of dividing
    // by zero.
    const double duration = sampleRate > 0 ? double(frames) / double(sampleRate) : 0;
    int64_t first = 0, end = 0;
    StretchFrames(request, sampleRate, frames, first, end);
    // StretchFrames returns frames for any start at or past the end, so this test catches those
    // starts.
    if (first >= frames)
        return Sentence("The start time must be before the end of the sound (%.3f seconds).", duration);
    KoAnalysisSettings settings;
    std::string refusal;
    if (!ComputeSettings(request.minimumPitch, sampleRate, settings, refusal, KoWindowLog::kQuiet))
        return refusal;
    // Example: a 5433-sample window allows typed hops from 16 to 2716.
    const unsigned mostHop = settings.windowLength / 2;
    if (request.hopSize && (*request.hopSize < kMinimumHopSize || *request.hopSize > mostHop))
        return Sentence("The hop size must be from %u to %u samples (half the window length) for a minimum "
                        "pitch of %g Hz.",
                        kMinimumHopSize, mostHop, double(request.minimumPitch));
    return {};
}

bool KoAnalyzeSoundFile(const std::string& path, float minimumPitch, KoAnalysisResult& result, unsigned threads)
{
    KoAnalysisRequest request;
    request.minimumPitch = minimumPitch;
    return KoAnalyzeSoundFile(path, request, result, threads);
}

bool KoAnalyzeSoundFile(const std::string& path, const KoAnalysisRequest& request, KoAnalysisResult& result,
                        unsigned threads)
{
    SF_INFO info{};
    StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    if (!sound)
        return false;
    // Counts above UINT_MAX are refused because AnalyzeAndTrack takes frame positions as unsigned.
    if (info.frames < 0 || info.frames > sf_count_t(UINT_MAX) || info.samplerate <= 0 || info.channels <= 0) {
        KoLog("Cannot analyse a sound of %lld frames, %d channels at %d Hz", static_cast<long long>(info.frames),
              info.channels, info.samplerate);
        return false;
    }
    const unsigned sampleRate = unsigned(info.samplerate);
    KoAnalysisSettings settings;
    // A refused minimum pitch is logged from here, and the request check below is then never
    // reached.
    if (!KoAnalysisSettingsFor(request.minimumPitch, sampleRate, settings))
        return false;
    // A sound too short for one hop has nothing to refuse: it analyses
    // into an empty set, as it always did.
    if (info.frames > 0) {
        const std::string refusal = KoAnalysisRefusal(request, sampleRate, info.frames);
        if (!refusal.empty()) {
            KoLog("%s", refusal.c_str());
            return false;
        }
    }
    // A typed hop replaces only the hop; the FFT size and window stay those of the minimum pitch.
    if (request.hopSize) {
        settings.hopSize = *request.hopSize;
        KoLog("hopsize %d as asked", int(settings.hopSize));
    }
    int64_t first = 0, end = 0;
    StretchFrames(request, sampleRate, info.frames, first, end);
    if (first != 0 || end != info.frames)
        KoLog("Analysing %f to %f seconds", double(first) / sampleRate, double(end) / sampleRate);

    // Counts whole hops only. A stretch of 44100 frames with a hop of 1024 gives 43 frames; a
    // stretch shorter than one hop gives 0 frames, and so an empty set.
    const unsigned frameCount = unsigned((end - first) / settings.hopSize);
    // The dialog's default maximum becomes infinity, so peaks are not limited by pitch.
    const float maximumPitch = request.maximumPitch == kUnlimitedMaximumPitch
                                   ? std::numeric_limits<float>::infinity()
                                   : request.maximumPitch;
    auto partials = std::make_unique<Ko_ParSet>(0, true);
    // On failure the set is freed here, and result keeps its earlier contents.
    if (!AnalyzeAndTrack(settings.fftSize, settings.windowLength, settings.alpha, request.minimumPitch,
                         settings.hopSize, sampleRate, frameCount, sound.Get(), unsigned(info.channels),
                         unsigned(first), unsigned(end), *partials, threads, maximumPitch))
        return false;

    KoUpdateAnalysedSetStats(*partials);
    KoLogAnalysisSummary(*partials);
    result.partials = std::move(partials);
    result.sampleRate = info.samplerate;
    result.hopSize = int(settings.hopSize);
    result.startTime = double(first) / sampleRate;
    result.endTime = double(end) / sampleRate;
    return true;
}

void KoUpdateAnalysedSetStats(Ko_ParSet& partials)
{
    float minTimeSpan = 0;
    for (int32_t i = 0; i < partials.PartialCount(); ++i) {
        Ko_Par& partial = *partials.Partial(i);
        partial.UpdateStats();
        const float span = partial.UpdateMinTimeSpan(true);
        // The first partial's span seeds the minimum even when it is 0. A later span replaces it
        // only when positive and either smaller or replacing a 0.
        if (i == 0)
            minTimeSpan = span;
        else if (span > 0 && (span < minTimeSpan || minTimeSpan == 0))
            minTimeSpan = span;
    }
    partials.minTimeSpan = minTimeSpan;
    // The list grew by doubling while the tracks were born; the document
    // keeps exactly one pointer a partial.
    partials.SetStorage(partials.PartialCount());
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
        // Shortest and longest are seeded by the first partial, so an empty set reports 0 for
        // both.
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
    // The first partial's value count stands for every partial's.
    const int32_t valuesPerPoint = count > 0 ? partials.Partial(0)->dataTypeCount : 0;
    // Counts 4 bytes a value. For example, 1000 points of 4 values in 10 partials give 16000 + 720
    // + 68 = 16788 bytes.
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
