// Playback from the document window, in the running application under a
// display, with the sound captured as the GUI tests capture it
// (KoAudioCapture), read at the pace of a sound card:
// - start latency: how many blocks pass from DoSynthRT to the first sound
//   the device receives, counted after PortAudio's priming silence (goal: at
//   most 2 blocks once the stream has started);
// - responsiveness: while the dense 30 s reference sound's partials play,
//   the longest gap between two runs of a 1 ms timer on the main thread,
//   i.e. the longest time a user's input would wait (goal: under 50 ms),
//   side by side with the same window not playing.
// Counts and gaps, not iteration times: the figures are the counters and
// the lines printed at the end.

#include "KoAudioCapture.h"
#include "KoBenchApp.h"
#include "KoBenchMain.h"
#include "KoTestSounds.h"
#include "KoSynthTestUtil.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "document/KoDocument.h"
#include "synth/SynthModel.h"

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPrimingFrames = 2304;  // the device buffer PortAudio fills with silence first
constexpr double kProbeSeconds = 10;
// Left out of the gaps: the first repaints and the start of playback.
constexpr auto kWarmUp = std::chrono::milliseconds(500);

std::map<std::string, double> gFigures;
const char kGapPlaying[] = "longest main-loop gap while playing, ms (goal < 50)";
const char kGapIdle[] = "longest main-loop gap not playing, ms";

// Set up by main before the benchmarks run.
KoAudioCapture& Capture()
{
    std::string ignored;
    return *KoAudioCapture::Get(&ignored);
}

// Stops the engine and waits until everything it played has been read.
size_t Mark()
{
    SynthModel::SynthStop(nullptr, false);
    KoBenchWaitFor([] { return Capture().Pending() == 0; });
    return Capture().Frames();
}

KoDocument* DocumentWith(std::unique_ptr<Ko_ParSet> set)
{
    KoDocument* document = KoDocument::CreateNewKoDocument();
    document->SetPartials(set, true);
    document->Show();
    KoBenchWaitFor([document] { return document->IsShownOnScreen(); }, 5);
    return document;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

void BM_StartLatencyBlocks(benchmark::State& state)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    AddSteadyPartial(*set, 0.0f, 2.0f, 440.0f, 0.25f);
    set->UpdateTimeSet();
    KoDocument* document = DocumentWith(std::move(set));
    Capture().ReadInRealTime();
    double worst = 0, silentBlocks = 0;
    for (auto _ : state) {
        const size_t mark = Mark();
        document->DoSynthRT(false, false);
        KoBenchWaitFor([mark] { return Capture().Frames() >= mark + kPrimingFrames + 20 * kHop; });
        document->DoSynthRT(false, false);
        size_t silent = 0;
        KoFromFirstSound(Capture().Samples(mark), &silent);
        silentBlocks = double(silent) / kHop;
        worst = std::max(worst, (double(silent) - double(kPrimingFrames)) / kHop);
    }
    Mark();
    document->Destroy();
    state.counters["silent_blocks"] = silentBlocks;
    state.counters["priming_blocks"] = double(kPrimingFrames) / kHop;
    state.counters["blocks_after_priming"] = worst;
    gFigures["start latency, blocks after the stream starts (goal <= 2)"] = worst;
    gFigures["device priming, blocks"] = double(kPrimingFrames) / kHop;
}
BENCHMARK(BM_StartLatencyBlocks)->Iterations(5)->Unit(benchmark::kMillisecond);

// The partials of the analysis benchmark's dense 30 s sound.
std::unique_ptr<Ko_ParSet> DenseSet()
{
    static KoTempDir folder;
    const std::string sound = (folder.Path() / "dense30.wav").string();
    KoAnalysisResult result;
    if (!KoMakeDenseSound(sound, 30) || !KoAnalyzeSoundFile(sound, 32.0f, result))
        return nullptr;
    return std::move(result.partials);
}

// Gaps between the runs of a 1 ms timer while the main loop runs for
// kProbeSeconds (after the warm-up): the longest (ms), the 99th percentile
// (ms), and the main thread's CPU share.
struct Gaps {
    double longest = 0;
    double p99 = 0;
    double cpuShare = 0;
};

Gaps ProbeMainLoop()
{
    std::vector<double> gaps;
    const double cpu = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point last;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        if (now - start > kWarmUp && last != Clock::time_point())
            gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    probe.Start(1);
    end.StartOnce(int(kProbeSeconds * 1000));
    loop.Run();
    probe.Stop();
    Gaps result;
    result.cpuShare = (ThreadCpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - start).count();
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        result.longest = gaps.back();
        result.p99 = gaps[gaps.size() * 99 / 100];
    }
    return result;
}

void BM_MainLoopGaps(benchmark::State& state, bool playing)
{
    static std::unique_ptr<Ko_ParSet> dense = DenseSet();
    if (!dense) {
        state.SkipWithError("the dense sound could not be made or analysed");
        return;
    }
    auto copy = std::make_unique<Ko_ParSet>(0, true);
    copy->CopyFrom(*dense, false, true, false, 0, false);
    const int32_t partials = copy->PartialCount();
    KoDocument* document = DocumentWith(std::move(copy));
    Capture().ReadInRealTime();
    Gaps gaps;
    for (auto _ : state) {
        Mark();
        if (playing)
            document->DoSynthRT(false, false);
        gaps = ProbeMainLoop();
        if (playing && !gSynthControl->mPlaying)
            state.SkipWithError("playback ended before the probe did");
        Mark();
    }
    document->Destroy();
    KoBenchYield();
    state.counters["partials"] = partials;
    state.counters["longest_gap_ms"] = gaps.longest;
    state.counters["p99_gap_ms"] = gaps.p99;
    state.counters["main_thread_cpu"] = gaps.cpuShare;
    const std::string what = playing ? "while playing" : "not playing";
    gFigures[playing ? kGapPlaying : kGapIdle] = gaps.longest;
    gFigures["99th percentile main-loop gap " + what + ", ms"] = gaps.p99;
    gFigures["main thread CPU share " + what] = gaps.cpuShare;
}
BENCHMARK_CAPTURE(BM_MainLoopGaps, NotPlaying, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainLoopGaps, Playing, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return KoRunInApplication(argv[0], [&] {
        const int result = KoBenchMain(argc, argv);
        for (const auto& [label, value] : gFigures)
            std::printf("FIGURE %s: %.3f\n", label.c_str(), value);
        const double playing = gFigures[kGapPlaying], idle = gFigures[kGapIdle];
        if (playing > 0 && idle > 0)
            std::printf("RATIO longest main-loop gap, playing over not playing: %.3f  (%.1f ms / %.1f ms)\n",
                        playing / idle, playing, idle);
        return result;
    });
}
