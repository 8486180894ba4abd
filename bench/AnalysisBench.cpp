#include "KoBenchMain.h"
#include "KoDenseSound.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoRealFFT.h"
#include "analysis/KoPartialTracker.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>

// Analysis speed on the dense reference sound (KoMakeDenseSound). Minimum pitch
// 32 Hz, as the analysis dialog proposes. Compared side by side with a bare
// loop of the same FFTs, with csound's atsa on the same file, and with
// itself on a sixth of the sound.

namespace {

constexpr float kMinimumPitch = 32.0f;
constexpr double kSampleRate = 44100.0;

// Runs a peer program with its output in a file (never a pipe) and a hard
// time limit. True when it exited with 0.
bool Run(const std::string& command, const std::string& log, int seconds = 300)
{
    return KoRunCommand(command, log, seconds) == 0;
}

struct ReferenceSounds {
    std::filesystem::path dir;
    std::string dense30, dense60, excerpt10;
    bool ok = false;

    ReferenceSounds()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        dense30 = Make(30);
        dense60 = Make(60);
        excerpt10 = File("excerpt10.wav");
        ok = !dense30.empty() && !dense60.empty()
            && Run("sox -D " + KoShellQuote(dense60) + " " + KoShellQuote(excerpt10) + " trim 0 10", excerpt10 + ".log");
    }
    ~ReferenceSounds()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    std::string Make(int seconds) const { return KoMakeDenseSound(dir.string(), seconds); }
};

const ReferenceSounds& Sounds()
{
    static const ReferenceSounds sounds;
    return sounds;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double ChildrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Best CPU seconds per iteration seen by the benchmarks that the closing
// figures compare.
double gAnalysis30 = std::numeric_limits<double>::infinity();
double gAtsa30 = std::numeric_limits<double>::infinity();

bool Analyze(benchmark::State& state, const std::string& path, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        KoAnalysisResult result;
        if (!KoAnalyzeSoundFile(path, kMinimumPitch, result)) {
            state.SkipWithError("analysis failed");
            return false;
        }
        state.counters["partials"] = double(result.partials->PartialCount());
    }
    return true;
}

void BM_Analyze30s(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!Analyze(state, Sounds().dense30))
            return;
        gAnalysis30 = std::min(gAnalysis30, ThreadSeconds() - start);
    }
    state.counters["x_realtime"] = 30.0 / gAnalysis30;
}
BENCHMARK(BM_Analyze30s)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the FFTs of the 30 s analysis (one per hop) and nothing else,
// each on a fresh windowed frame as the analysis does it.
void BM_BareFFTs30s(benchmark::State& state)
{
    KoAnalysisSettings settings;
    KoAnalysisSettingsFor(kMinimumPitch, unsigned(kSampleRate), settings);
    const unsigned frames = unsigned(30.0 * kSampleRate) / settings.hopSize;
    KoRealFFT fft{int(settings.fftSize)};
    std::vector<float> frame(settings.fftSize, 0.0f);
    for (unsigned i = 0; i < settings.windowLength; ++i)
        frame[i] = std::sin(0.01f * float(i)) * 0.5f;
    for (auto _ : state) {
        for (unsigned m = 0; m < frames; ++m) {
            std::copy(frame.begin(), frame.end(), fft.Input());
            fft.Forward();
            benchmark::DoNotOptimize(fft.Output()[1]);
        }
    }
    state.counters["ffts"] = double(frames);
}
BENCHMARK(BM_BareFFTs30s)->Unit(benchmark::kMillisecond);
KO_BENCH_RATIO("analysis over a bare loop of its FFTs (goal <= 25)", "BM_Analyze30s/iterations:3", "BM_BareFFTs30s");

// csound's atsa on the same file, window and hop matched (32.46 Hz lowest
// frequency at 4 cycles: about 5434 samples; hop 0.1885 of it: 1024), no
// residual (-F 1). Its CPU time is the child's, reported as manual time.
void BM_Atsa30s(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    const std::string out = Sounds().File("dense30.ats");
    for (auto _ : state) {
        const double start = ChildrenSeconds();
        if (!Run("atsa " + KoShellQuote(Sounds().dense30) + " " + KoShellQuote(out) + " -l 32.46 -c 4 -h 0.1885 -F 1",
                 out + ".log")) {
            state.SkipWithError("atsa failed");
            return;
        }
        const double seconds = ChildrenSeconds() - start;
        gAtsa30 = std::min(gAtsa30, seconds);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_Atsa30s)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// One prediction of a long track (Burg of order 12 over 40 frequencies), the
// tracker's cost per live track and frame.
void BM_PredictLongTrack(benchmark::State& state)
{
    Ko_Par partial(4, 0);
    for (int i = 0; i < 100; ++i) {
        const float point[4] = {0.01f * float(i), 440.0f + 5.0f * std::sin(0.4f * float(i)), 0.1f, 0.0f};
        partial.AppendElem(point, 4);
    }
    PartialTrack track;
    track.partial = &partial;
    float out[2];
    for (auto _ : state) {
        PredictNextPoints(track, out, 1);
        benchmark::DoNotOptimize(out[0]);
    }
}
BENCHMARK(BM_PredictLongTrack);

// Cost per audio second: the 60 s sound against six passes over a 10 s
// excerpt of it (the same audio duration per iteration).
void BM_Analyze60s(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    for (auto _ : state) {
        if (!Analyze(state, Sounds().dense60))
            return;
    }
}
BENCHMARK(BM_Analyze60s)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Analyze10sExcerptSixTimes(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    for (auto _ : state) {
        if (!Analyze(state, Sounds().excerpt10, 6))
            return;
    }
}
BENCHMARK(BM_Analyze10sExcerptSixTimes)->Unit(benchmark::kMillisecond)->Iterations(2);
KO_BENCH_RATIO("cost per audio second, 60 s sound over its 10 s excerpt (goal <= 1.2)", "BM_Analyze60s/iterations:2",
               "BM_Analyze10sExcerptSixTimes/iterations:2");

}

int main(int argc, char** argv)
{
    const int status = KoBenchMain(argc, argv);
    if (std::isfinite(gAnalysis30))
        std::printf("RATIO audio seconds analysed per CPU second, 30 s dense sound (goal >= 50): %.3f\n",
                    30.0 / gAnalysis30);
    if (std::isfinite(gAnalysis30) && std::isfinite(gAtsa30))
        std::printf("RATIO analysis CPU over atsa CPU, same 30 s sound (goal <= 1.0): %.3f  (%.3f s / %.3f s)\n",
                    gAnalysis30 / gAtsa30, gAnalysis30, gAtsa30);
    return status;
}
