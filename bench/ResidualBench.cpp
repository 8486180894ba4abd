// The residual of a 60 s analysis against Synthesize With Phase of the same
// partials: both synthesise the partials at the sound's rate and write a
// file; the residual also reads the sound and subtracts.

#include "KoBenchMain.h"
#include "KoTestFiles.h"

#include "analysis/KoAnalysisDriver.h"
#include "model/Ko_ParSet.h"
#include "synth/KoResidual.h"
#include "synth/SynthFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double kSeconds = 60;

// A 60 s harmonic tone with noise 34 dB below it (sox -D), and its analysis
// with the analysis dialog's defaults; made once.
struct Analysed60s {
    KoTempDir temp;
    std::string sound;
    std::unique_ptr<Ko_ParSet> partials;
    int rate = 0;

    Analysed60s()
    {
        sound = temp.File("tone.wav");
        const std::string tone = temp.File("harmonic.wav");
        const std::string noise = temp.File("noise.wav");
        const std::string q = KoShellQuote(tone);
        KoRunCommand("sox -D -r 44100 -c 5 -n -b 16 " + q +
                         " synth 60 sine 220 sine 440 sine 660 sine 880 sine 1100"
                         " remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06",
                     temp.File("sox.log"));
        KoMakeSound(noise, "60 whitenoise vol 0.0089");
        KoRunCommand("sox -D -m -v 1 " + q + " -v 1 " + KoShellQuote(noise) + " -b 16 " + KoShellQuote(sound),
                     temp.File("sox.log"));
        KoAnalysisResult result;
        if (KoAnalyzeSoundFile(sound, KoAnalysisRequest{}, result, 1)) {
            partials = std::move(result.partials);
            rate = result.sampleRate;
        }
    }
};

Analysed60s& Analysis()
{
    static Analysed60s analysis;
    return analysis;
}

void BM_ResidualOf60sAnalysis(benchmark::State& state)
{
    Analysed60s& analysis = Analysis();
    if (!analysis.partials) {
        state.SkipWithError("the analysis failed");
        return;
    }
    const std::string out = analysis.temp.File("residual.wav");
    for (auto _ : state) {
        if (!KoWriteResidual(*analysis.partials, analysis.sound, 0, kSeconds, out))
            state.SkipWithError("the residual was not written");
    }
    state.counters["partials"] = double(analysis.partials->PartialCount());
}
BENCHMARK(BM_ResidualOf60sAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SynthWithPhaseOf60sAnalysis(benchmark::State& state)
{
    Analysed60s& analysis = Analysis();
    if (!analysis.partials) {
        state.SkipWithError("the analysis failed");
        return;
    }
    const std::string out = analysis.temp.File("synth.wav");
    for (auto _ : state) {
        if (!SynthWithPhase(analysis.partials.get(), out, analysis.rate, true))
            state.SkipWithError("the synthesis was not written");
    }
}
BENCHMARK(BM_SynthWithPhaseOf60sAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

}

KO_BENCH_RATIO("Residual of a 60 s analysis over Synthesize With Phase of its partials (goal <= 1.5)",
               "BM_ResidualOf60sAnalysis/iterations:3", "BM_SynthWithPhaseOf60sAnalysis/iterations:3");
