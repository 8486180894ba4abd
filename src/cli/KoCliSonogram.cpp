/*
 * Checks the options, reads the sound's length and rate, and optionally imports a partial file. It
 * then builds a view scale that maps the chosen stretch of time, and 0 Hz to the top frequency,
 * onto the picture. A KoSonogramCache computes the spectrogram columns for that scale while the
 * command waits. The spectrogram is drawn into one buffer and the partials into another.
 * KoComposeMarks lays the partial lines over the spectrogram before the result is written as a
 * PNG.
 */
#include "cli/KoCliImport.h"

#include "model/Ko_ParSet.h"
#include "sonogram/KoPngFile.h"
#include "sonogram/KoSonogramCache.h"
#include "sonogram/KoSonogramColumns.h"
#include "view/KoMarks.h"
#include "view/KoPartialRaster.h"
#include "view/KoSonogramPicture.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

// korvo-cli spectrogram SOUND [PARTIALS] -o OUT.png: the spectrogram of SOUND
// with the partials drawn over it, through the partial view's own mapping,
// drawing and colours.

namespace {

int RunSpectrogram(const std::vector<std::string>& arguments);

const KoCliCommand kSpectrogram{
    "spectrogram",
    "SOUND [PARTIALS] -o OUT.png [--width W --height H] [--from S --to S] [--max-freq HZ] [--window N]",
    "draw the spectrogram of SOUND (window N samples, 2048 by default) with the partials of PARTIALS over it as "
    "a PNG picture, W x H pixels (1200 x 600), from S to S seconds (the whole sound), 0 Hz to HZ (20000 or the "
    "Nyquist frequency)",
    RunSpectrogram};

// How long the picture may take before the command gives up: far more than
// any sound needs.
constexpr std::chrono::minutes kPatience{10};

int RunSpectrogram(const std::vector<std::string>& arguments)
{
    const KoCliArgs args(arguments);
    // -q is listed so it is not reported as an unknown option.
    const auto unknown = args.Unknown({"-o", "--width", "--height", "--from", "--to", "--max-freq", "--window", "-q"});
    if (!unknown.empty())
        return KoCliUsageError(kSpectrogram, "unknown option " + unknown.front());
    const auto& positional = args.Positional();
    if (positional.empty() || positional.size() > 2)
        return KoCliUsageError(kSpectrogram, positional.empty() ? "no sound file" : "more than two input files");
    const auto output = args.Option("-o");
    if (!output || output->empty())
        return KoCliUsageError(kSpectrogram, "no output file (-o OUT.png)");
    bool bad = false;
    const int width = args.Count("--width", 16, 16384, &bad).value_or(1200);
    const int height = args.Count("--height", 16, 16384, &bad).value_or(600);
    const int window = args.Count("--window", KoSonogramSettings::kMinWindowLength,
                                  KoSonogramSettings::kMaxWindowLength, &bad)
                           .value_or(KoSonogramSettings::kDefaultWindowLength);
    const auto from = args.Number("--from", &bad);
    const auto to = args.Number("--to", &bad);
    const auto maxFreq = args.Number("--max-freq", &bad);
    // The window length must also be even; an odd length inside the range is refused here.
    if (bad || window % 2 != 0)
        return KoCliUsageError(kSpectrogram, "--width and --height take 16 to 16384 pixels, --window an even "
                                             "64 to 16384 samples, the others numbers");

    const std::string& sound = positional[0];
    const std::string problem = KoSonogramProblem(sound);
    if (!problem.empty()) {
        std::fprintf(stderr, "korvo-cli: no spectrogram: %s\n", problem.c_str());
        return kCliFailure;
    }
    SF_INFO info{};
    // The file is opened only to fill info with its frame count and rate.
    if (SNDFILE* file = sf_open(sound.c_str(), SFM_READ, &info))
        sf_close(file);
    // For example, 441000 frames at 44100 Hz give 10 s, the default end.
    const double duration = double(info.frames) / info.samplerate;
    const double start = from.value_or(0);
    const double end = to.value_or(duration);
    // A 32000 Hz sound gets 16000 Hz, its Nyquist frequency; a 48000 Hz sound gets 20000.
    const double top = maxFreq.value_or(std::min(20000.0, info.samplerate / 2.0));
    // Written as a negation so NaN values from the options are refused too.
    if (!(start >= 0 && end > start && top > 0))
        return KoCliUsageError(kSpectrogram, "--from must lie before --to, from 0 s on, and --max-freq above 0");

    KoImportResult partials;
    if (positional.size() == 2) {
        const int status = KoCliImportFile(positional[1], partials);
        if (status != kCliSuccess)
            return status;
    }

    // The view's mapping, with scales that fit the stretch into the picture.
    KoViewScale scale;
    scale.mMinTime = float(start);
    scale.mMaxTime = float(end);
    scale.mMaxFreq = float(top);
    // For example, 1200 pixels over 0 to 10 s give 120 pixels per second, and 600 pixels up to
    // 20000 Hz give 0.03 per Hz.
    scale.mPixelsPerSecond = float(width / (end - start));
    scale.mPixelsPerHz = float(height / top);
    const KoPixelRect all{0, 0, width, height};

    // The cache spans the whole sound; the request asks only for the columns across the picture's
    // width.
    KoSonogramCache cache(sound, 0, duration, window);
    cache.Request(KoViewColumnGrid(scale), 0, width, 0);
    // Waits up to kPatience for the requested columns and fails rather than drawing an incomplete
    // picture.
    if (!cache.WaitUntilIdle(kPatience)) {
        std::fprintf(stderr, "korvo-cli: the spectrogram of %s took too long\n", sound.c_str());
        return kCliFailure;
    }
    KoSonogramSettings settings;
    // The palette is taken from settings, so they carry the window length in use.
    settings.windowLength = window;
    KoPixelBuffer underlay, lines, picture;
    underlay.Resize(width, height);
    lines.Resize(width, height);
    KoDrawSpectrogram(cache, KoSonogramPalette(settings), scale, 0, 0, all, underlay);
    KoDrawVisiblePartials(partials.set.get(), scale, 0, 0, all, lines);
    // No marks are drawn; the partial lines are composed over the spectrogram underlay into
    // picture.
    KoComposeMarks(lines, all, KoMarks{}, picture, &underlay);
    if (!KoWritePng(*output, picture.Data(), width, height))
        return KoCliWriteFailure("writing", *output);
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kSpectrogram)
