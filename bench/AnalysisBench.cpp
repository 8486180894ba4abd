#include "KoBenchMain.h"
#include "KoTestFiles.h"
#include "KoTestSounds.h"

#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoRealFFT.h"
#include "analysis/KoPartialTracker.h"
#include "analysis/KoWorkerPool.h"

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
#include <thread>
#include <vector>

// Analysis speed on a dense reference sound made here with sox (see
// KoMakeDenseSound): three harmonic tones with vibrato plus white noise 40 dB
// down, and on its noisy variant (the noise 20 dB down: many short partials
// born and ending every frame). Minimum pitch 32 Hz, as the analysis dialog proposes. Compared side
// by side with a bare loop of the same FFTs, with csound's atsa on the same
// file, with itself on a sixth of the sound (as an excerpt file and as a
// Start/End Time stretch of the whole), and with itself on every core.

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
    std::string dense30, dense60, excerpt10, noisy30;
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
        noisy30 = File("noisy30.wav");
        if (!KoMakeDenseSound(noisy30, 30, KoDenseNoise::kStrong))
            noisy30.clear();
        ok = !dense30.empty() && !dense60.empty() && !noisy30.empty()
            && Run("sox -D " + KoShellQuote(dense60) + " " + KoShellQuote(excerpt10) + " trim 0 10", excerpt10 + ".log");
    }
    ~ReferenceSounds()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    std::string Make(int seconds) const
    {
        const std::string mix = File("dense" + std::to_string(seconds) + ".wav");
        return KoMakeDenseSound(mix, seconds) ? mix : std::string();
    }
};

const ReferenceSounds& Sounds()
{
    static const ReferenceSounds sounds;
    return sounds;
}

// Seconds on a clock: CLOCK_THREAD_CPUTIME_ID for this thread's CPU time,
// CLOCK_MONOTONIC for the wall clock.
double ClockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double ThreadSeconds()
{
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double WallSeconds()
{
    return ClockSeconds(CLOCK_MONOTONIC);
}

// CPU seconds, user and system, of RUSAGE_SELF (every thread of this
// process) or RUSAGE_CHILDREN (the programs it ran and waited for).
double UsageSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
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

double gAnalysisNoisy30 = std::numeric_limits<double>::infinity();
double gAtsaNoisy30 = std::numeric_limits<double>::infinity();

// One thread's CPU seconds analysing a 30 s sound; the best into `best`.
void AnalyzeOnOneThread(benchmark::State& state, const std::string& sound, double& best)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!Analyze(state, sound))
            return;
        best = std::min(best, ThreadSeconds() - start);
    }
    state.counters["x_realtime"] = 30.0 / best;
}

void BM_Analyze30s(benchmark::State& state)
{
    AnalyzeOnOneThread(state, Sounds().dense30, gAnalysis30);
}
BENCHMARK(BM_Analyze30s)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnalyzeNoisy30s(benchmark::State& state)
{
    AnalyzeOnOneThread(state, Sounds().noisy30, gAnalysisNoisy30);
}
BENCHMARK(BM_AnalyzeNoisy30s)->Unit(benchmark::kMillisecond)->Iterations(3);

// Best wall-clock and CPU (all threads) seconds of an analysis.
struct AnalysisTimes {
    double wall = std::numeric_limits<double>::infinity();
    double cpu = std::numeric_limits<double>::infinity();
    void Keep(const AnalysisTimes& run)
    {
        wall = std::min(wall, run.wall);
        cpu = std::min(cpu, run.cpu);
    }
    bool Valid() const { return std::isfinite(wall) && std::isfinite(cpu); }
};

// The 30 s analysis on one thread and on every core, and the 60 s sound and
// six passes over its 10 s excerpt on every core.
unsigned gCores = 1;
AnalysisTimes gOneThread30;
AnalysisTimes gCores30;
AnalysisTimes gOneThreadNoisy30;
AnalysisTimes gCoresNoisy30;
AnalysisTimes gCores60;
AnalysisTimes gCoresExcerpt10;

AnalysisTimes TimeAnalyses(benchmark::State& state, const std::string& path, unsigned threads, int times = 1)
{
    const double wall = WallSeconds();
    const double cpu = UsageSeconds(RUSAGE_SELF);
    for (int i = 0; i < times; ++i) {
        KoAnalysisResult result;
        if (!KoAnalyzeSoundFile(path, kMinimumPitch, result, threads)) {
            state.SkipWithError("analysis failed");
            return AnalysisTimes{};
        }
    }
    return AnalysisTimes{WallSeconds() - wall, UsageSeconds(RUSAGE_SELF) - cpu};
}

// 100 frames of a 440 Hz track with vibrato: what the tracker predicts from
// for a long-lived partial.
void AppendVibratoTrack(Ko_Par& partial)
{
    for (int i = 0; i < 100; ++i) {
        const float point[4] = {0.01f * float(i), 440.0f + 5.0f * std::sin(0.4f * float(i)), 0.1f, 0.0f};
        partial.AppendElem(point, 4);
    }
}

// The ceiling the machine offers at the moment: the same number of track
// predictions on one thread and shared among `threads` threads that never
// wait for one another. Wall-clock seconds.
double IndependentPredictionSeconds(unsigned threads)
{
    constexpr int kPredictions = 400000;
    auto predict = [](int count) {
        Ko_Par partial(4, 0);
        AppendVibratoTrack(partial);
        PartialTrack track;
        track.partial = &partial;
    track.NotePoints();
        track.NotePoints();
        float out[2];
        for (int i = 0; i < count; ++i) {
            PredictNextPoints(track, out, 1);
            benchmark::DoNotOptimize(out[0]);
        }
    };
    const double start = WallSeconds();
    std::vector<std::thread> others;
    for (unsigned thread = 1; thread < threads; ++thread)
        others.emplace_back(predict, kPredictions / int(threads));
    predict(kPredictions / int(threads));
    for (std::thread& other : others)
        other.join();
    return WallSeconds() - start;
}
double gIndependentOne = std::numeric_limits<double>::infinity();
double gIndependentCores = std::numeric_limits<double>::infinity();

// One thread and every core in turn, round after round, so that both see
// the same load from the rest of the machine; each keeps its best round.
void BM_AnalyzeThreadsSideBySide(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    gCores = std::max(2u, KoDefaultAnalysisThreads());
    for (auto _ : state) {
        gOneThread30.Keep(TimeAnalyses(state, Sounds().dense30, 1));
        gCores30.Keep(TimeAnalyses(state, Sounds().dense30, gCores));
        gOneThreadNoisy30.Keep(TimeAnalyses(state, Sounds().noisy30, 1));
        gCoresNoisy30.Keep(TimeAnalyses(state, Sounds().noisy30, gCores));
        gCores60.Keep(TimeAnalyses(state, Sounds().dense60, gCores));
        gCoresExcerpt10.Keep(TimeAnalyses(state, Sounds().excerpt10, gCores, 6));
        gIndependentOne = std::min(gIndependentOne, IndependentPredictionSeconds(1));
        gIndependentCores = std::min(gIndependentCores, IndependentPredictionSeconds(gCores));
    }
    state.counters["threads"] = double(gCores);
    state.counters["speedup"] = gOneThread30.wall / gCores30.wall;
}
BENCHMARK(BM_AnalyzeThreadsSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
void RunAtsa(benchmark::State& state, const std::string& sound, double& best)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    const std::string out = sound + ".ats";
    for (auto _ : state) {
        const double start = UsageSeconds(RUSAGE_CHILDREN);
        if (!Run("atsa " + KoShellQuote(sound) + " " + KoShellQuote(out) + " -l 32.46 -c 4 -h 0.1885 -F 1",
                 out + ".log")) {
            state.SkipWithError("atsa failed");
            return;
        }
        const double seconds = UsageSeconds(RUSAGE_CHILDREN) - start;
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_Atsa30s(benchmark::State& state)
{
    RunAtsa(state, Sounds().dense30, gAtsa30);
}
BENCHMARK(BM_Atsa30s)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_AtsaNoisy30s(benchmark::State& state)
{
    RunAtsa(state, Sounds().noisy30, gAtsaNoisy30);
}
BENCHMARK(BM_AtsaNoisy30s)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// One prediction of a long track (Burg of order 12 over 40 frequencies), the
// tracker's cost per live track and frame.
void BM_PredictLongTrack(benchmark::State& state)
{
    Ko_Par partial(4, 0);
    AppendVibratoTrack(partial);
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

// Start and End Time: 10 s from the middle of the 60 s sound, read from the
// sound itself, against the whole sound.
void BM_Analyze10sOf60s(benchmark::State& state)
{
    if (!Sounds().ok) {
        state.SkipWithError("sox could not make the reference sounds");
        return;
    }
    KoAnalysisRequest request;
    request.minimumPitch = kMinimumPitch;
    request.startTime = 25;
    request.endTime = 35;
    for (auto _ : state) {
        KoAnalysisResult result;
        if (!KoAnalyzeSoundFile(Sounds().dense60, request, result)) {
            state.SkipWithError("analysis failed");
            return;
        }
        state.counters["partials"] = double(result.partials->PartialCount());
    }
}
BENCHMARK(BM_Analyze10sOf60s)->Unit(benchmark::kMillisecond)->Iterations(2);
KO_BENCH_RATIO("10 s of the 60 s sound over the whole sound, CPU (goal <= 0.2)", "BM_Analyze10sOf60s/iterations:2",
               "BM_Analyze60s/iterations:2");

}

int main(int argc, char** argv)
{
    const int status = KoBenchMain(argc, argv);
    if (std::isfinite(gAnalysis30))
        std::printf("RATIO audio seconds analysed per CPU second, 30 s dense sound (goal >= 50): %.3f\n",
                    30.0 / gAnalysis30);
    if (std::isfinite(gAnalysisNoisy30))
        std::printf("RATIO audio seconds analysed per CPU second, 30 s noisy dense sound (goal >= 50): %.3f\n",
                    30.0 / gAnalysisNoisy30);
    if (gOneThreadNoisy30.Valid() && gCoresNoisy30.Valid())
        std::printf("RATIO audio seconds analysed per wall-clock second, 30 s noisy dense sound, 1 and %u threads "
                    "(goals >= 50 and >= 90): %.3f  %.3f\n",
                    gCores, 30.0 / gOneThreadNoisy30.wall, 30.0 / gCoresNoisy30.wall);
    if (gOneThread30.Valid() && gCores30.Valid()) {
        std::printf("RATIO analysis speed-up, %u threads over 1, wall clock, 30 s dense sound (goal >= 1.7 on 2 cores): "
                    "%.3f  (%.3f s / %.3f s)\n",
                    gCores, gOneThread30.wall / gCores30.wall, gOneThread30.wall, gCores30.wall);
        std::printf("RATIO audio seconds analysed per wall-clock second, 30 s dense sound, 1 and %u threads "
                    "(goals >= 50 and >= 90): %.3f  %.3f\n",
                    gCores, 30.0 / gOneThread30.wall, 30.0 / gCores30.wall);
        std::printf("RATIO the machine's speed-up for work that never waits, %u threads over 1, wall clock "
                    "(the ceiling of the analysis's): %.3f\n",
                    gCores, gIndependentOne / gIndependentCores);
        std::printf("RATIO CPU seconds of all threads, %u threads over 1, 30 s dense sound (the cost of sharing): "
                    "%.3f  (%.3f s / %.3f s)\n",
                    gCores, gCores30.cpu / gOneThread30.cpu, gCores30.cpu, gOneThread30.cpu);
    }
    if (gCores60.Valid() && gCoresExcerpt10.Valid())
        std::printf("RATIO cost per audio second, 60 s sound over its 10 s excerpt, %u threads, wall clock "
                    "(goal <= 1.2): %.3f\n",
                    gCores, gCores60.wall / gCoresExcerpt10.wall);
    if (std::isfinite(gAnalysis30) && std::isfinite(gAtsa30))
        std::printf("RATIO analysis CPU over atsa CPU, same 30 s sound (goal <= 1.0): %.3f  (%.3f s / %.3f s)\n",
                    gAnalysis30 / gAtsa30, gAnalysis30, gAtsa30);
    if (std::isfinite(gAnalysisNoisy30) && std::isfinite(gAtsaNoisy30))
        std::printf("RATIO analysis CPU over atsa CPU, same 30 s noisy dense sound: %.3f  (%.3f s / %.3f s)\n",
                    gAnalysisNoisy30 / gAtsaNoisy30, gAnalysisNoisy30, gAtsaNoisy30);
    return status;
}
