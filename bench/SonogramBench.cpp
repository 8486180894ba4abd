// The spectrogram beneath the partials, on a ten-minute dense sound: the
// first picture at the default zoom, the whole sound zoomed out, the cache's
// memory, the repaint of a view with the underlay and five million points,
// and the longest step of a main loop that shows the picture while the cache
// computes. Times are wall-clock (the work runs on the cache's one worker
// thread, the caller waits).

#include "KoBenchMain.h"
#include "KoTestFiles.h"
#include "KoTestSounds.h"
#include "KoViewBenchSet.h"

#include "view/KoMarks.h"
#include "view/KoPartialRaster.h"
#include "view/KoSonogramPicture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSoundSeconds = 600;

const std::string& TenMinuteSound()
{
    static KoTempDir temp;
    static const std::string path = [] {
        const std::string out = temp.File("dense-10min.wav");
        if (!KoMakeDenseSound(out, int(kSoundSeconds)))
            std::fprintf(stderr, "SonogramBench: sox could not make the sound\n");
        return out;
    }();
    return path;
}

bool AllThere(const KoSonogramCache& cache, const KoColumnGrid& grid, int64_t first, int64_t end)
{
    std::vector<KoTileRef> tiles;
    cache.Tiles(grid, first, end, tiles);
    return std::all_of(tiles.begin(), tiles.end(), [](const KoTileRef& t) { return bool(t); });
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Show Spectrogram at the default zoom (200 px/s), mid-sound, in a fresh
// cache: until every column in sight is there.
void BM_SpectrogramFirstPicture(benchmark::State& state)
{
    const std::string& sound = TenMinuteSound();
    const KoColumnGrid grid{0, 1.0 / KoViewScale::kDefaultPixelsPerSecond};
    const int64_t first = int64_t(kSoundSeconds / 2 * KoViewScale::kDefaultPixelsPerSecond);
    const int64_t end = first + kKoBenchViewWidth;
    double longest = 0;
    for (auto _ : state) {
        KoSonogramCache cache(sound, 0, kSoundSeconds, KoSonogramSettings::kDefaultWindowLength);
        const Clock::time_point start = Clock::now();
        cache.Request(grid, first, end, kKoBenchViewWidth);
        while (!AllThere(cache, grid, first, end))
            std::this_thread::sleep_for(200us);
        const double took = Seconds(Clock::now() - start);
        state.SetIterationTime(took);
        longest = std::max(longest, took);
    }
    KoBenchSetRatio("spectrogram first picture / 150 ms (goal <= 1)", longest / 0.150);
}
BENCHMARK(BM_SpectrogramFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole sound at the view's widest zoom (8 px/s: 4800 columns of four
// windows each), and fitted into the benchmark's 1200-pixel view.
void WholeSound(benchmark::State& state, double pixelsPerSecond)
{
    const std::string& sound = TenMinuteSound();
    const KoColumnGrid grid{0, 1.0 / pixelsPerSecond};
    const int64_t end = int64_t(kSoundSeconds * pixelsPerSecond);
    size_t bytes = 0;
    double longest = 0;
    for (auto _ : state) {
        KoSonogramCache cache(sound, 0, kSoundSeconds, KoSonogramSettings::kDefaultWindowLength);
        const Clock::time_point start = Clock::now();
        cache.Request(grid, 0, end, 0);
        cache.WaitUntilIdle(600s);
        const double took = Seconds(Clock::now() - start);
        state.SetIterationTime(took);
        longest = std::max(longest, took);
        bytes = cache.Bytes();
    }
    state.counters["cache_MiB"] = double(bytes) / (1 << 20);
    if (pixelsPerSecond == 8)
        KoBenchSetRatio("spectrogram whole sound at 8 px/s / 0.5 s (goal <= 1)", longest / 0.5);
}
void BM_SpectrogramWholeSoundZoomedOut(benchmark::State& state) { WholeSound(state, 8); }
BENCHMARK(BM_SpectrogramWholeSoundZoomedOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_SpectrogramWholeSoundIn1200Pixels(benchmark::State& state) { WholeSound(state, 1200 / kSoundSeconds); }
BENCHMARK(BM_SpectrogramWholeSoundIn1200Pixels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Scrolling through the whole sound at the default zoom, a screen at a
// time: the cache's memory stays within its bound.
void BM_SpectrogramScrollMemory(benchmark::State& state)
{
    const std::string& sound = TenMinuteSound();
    const KoColumnGrid grid{0, 1.0 / KoViewScale::kDefaultPixelsPerSecond};
    size_t most = 0;
    for (auto _ : state) {
        KoSonogramCache cache(sound, 0, kSoundSeconds, KoSonogramSettings::kDefaultWindowLength);
        for (int64_t x = 0; x < int64_t(kSoundSeconds * KoViewScale::kDefaultPixelsPerSecond);
             x += kKoBenchViewWidth) {
            cache.Request(grid, x, x + kKoBenchViewWidth, kKoBenchViewWidth);
            while (!cache.WaitUntilIdle(1ms))
                most = std::max(most, cache.Bytes());
            most = std::max(most, cache.Bytes());
        }
    }
    state.counters["most_MiB"] = double(most) / (1 << 20);
    state.counters["bound_MiB"] = double(KoSonogramCache::kDefaultByteBound) / (1 << 20);
}
BENCHMARK(BM_SpectrogramScrollMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One repaint of a 1200 x 800 view: the five million points, the
// spectrogram of what is in sight and the two composed, as the view paints.
void Repaint(benchmark::State& state, float zoom, bool underlay)
{
    const KoBenchViewAt view(zoom);
    const Ko_ParSet& set = KoDenseBenchSet();
    KoSonogramCache cache(TenMinuteSound(), 0, kSoundSeconds, KoSonogramSettings::kDefaultWindowLength);
    const KoColumnGrid grid = KoViewColumnGrid(view.scale);
    cache.Request(grid, view.scrollX, view.scrollX + kKoBenchViewWidth, 0);
    cache.WaitUntilIdle(600s);
    const KoSonogramPalette palette{KoSonogramSettings{}};
    KoPartialLayer layer;
    layer.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    layer.ScrollTo(view.scrollX, view.scrollY);
    KoPixelBuffer under, shown;
    under.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    for (auto _ : state) {
        layer.InvalidateAll();
        layer.Render(&set, view.scale);
        if (underlay)
            KoDrawSpectrogram(cache, palette, view.scale, view.scrollX, view.scrollY, under.Bounds(), under);
        KoComposeMarks(layer.Pixels(), under.Bounds(), KoMarks{}, shown, underlay ? &under : nullptr);
        benchmark::DoNotOptimize(shown.Pixel(0, 0));
    }
}
void BM_RepaintWithUnderlayZoomedIn8x(benchmark::State& state) { Repaint(state, 8, true); }
BENCHMARK(BM_RepaintWithUnderlayZoomedIn8x)->Unit(benchmark::kMillisecond);
void BM_RepaintWithoutUnderlayZoomedIn8x(benchmark::State& state) { Repaint(state, 8, false); }
BENCHMARK(BM_RepaintWithoutUnderlayZoomedIn8x)->Unit(benchmark::kMillisecond);
void BM_RepaintWithUnderlayZoomedOut(benchmark::State& state) { Repaint(state, 0, true); }
BENCHMARK(BM_RepaintWithUnderlayZoomedOut)->Unit(benchmark::kMillisecond);
void BM_RepaintWithoutUnderlayZoomedOut(benchmark::State& state) { Repaint(state, 0, false); }
BENCHMARK(BM_RepaintWithoutUnderlayZoomedOut)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("repaint with underlay zoomed in / 16 ms (goal <= 1)", "BM_RepaintWithUnderlayZoomedIn8x", 0.016);
KO_BENCH_TIME_GOAL("repaint with underlay zoomed out / 100 ms (goal <= 1)", "BM_RepaintWithUnderlayZoomedOut", 0.100);

// A main loop that does what the view does while the cache computes the
// whole zoomed-out sound: every 40 ms it asks for the columns in sight and
// draws the underlay of the whole window again. The longest step of that
// loop (not counting its 40 ms waits) is the longest the main loop is kept
// from its events.
void BM_SpectrogramMainLoopGap(benchmark::State& state)
{
    const std::string& sound = TenMinuteSound();
    KoViewScale scale;
    scale.SetExtent(float(kSoundSeconds));
    while (scale.ZoomXY(0.8f, 1)) {
    }
    const KoSonogramPalette palette{KoSonogramSettings{}};
    KoPixelBuffer under;
    under.Resize(kKoBenchViewWidth, kKoBenchViewHeight);
    double longest = 0;
    for (auto _ : state) {
        KoSonogramCache cache(sound, 0, kSoundSeconds, KoSonogramSettings::kDefaultWindowLength);
        int scrollX = 0;
        while (true) {
            const Clock::time_point start = Clock::now();
            cache.Request(KoViewColumnGrid(scale), scrollX, scrollX + kKoBenchViewWidth, kKoBenchViewWidth);
            KoDrawSpectrogram(cache, palette, scale, scrollX, 0, under.Bounds(), under);
            const bool busy = cache.Busy();
            longest = std::max(longest, Seconds(Clock::now() - start));
            if (!busy)
                break;
            std::this_thread::sleep_for(40ms);
        }
    }
    state.counters["longest_step_ms"] = longest * 1000;
    KoBenchSetRatio("spectrogram longest main-loop step / 50 ms (goal <= 1)", longest / 0.050);
}
BENCHMARK(BM_SpectrogramMainLoopGap)->Unit(benchmark::kMillisecond)->Iterations(3);

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
