/*
 * Keeps ratio and time-goal registrations in function-local statics, so static initialisers in any
 * file can add to them before main without depending on initialisation order. KoBenchMain runs
 * Google Benchmark with a console reporter that also records each run's times by name. Once every
 * benchmark has finished, the reporter prints RATIO lines from those times. KoBenchSetRatio values
 * may be set by benchmark bodies while they run, and they are printed last.
 */
#include "KoBenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Ratio {
    std::string label, numerator, denominator;
};

struct TimeGoal {
    std::string label, benchmark;
    double seconds;
};

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

std::vector<TimeGoal>& TimeGoals()
{
    static std::vector<TimeGoal> goals;
    return goals;
}

std::map<std::string, double>& SetRatios()
{
    static std::map<std::string, double> ratios;
    return ratios;
}

// The console reporter, remembering each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows (mean, median) and errored runs are skipped; with repetitions, a
            // later iteration run of the same name overwrites the earlier one.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // mTimes keeps CPU time per iteration in the benchmark's own time unit, used only
                // to divide one such time by another.
                mTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
                mWallSeconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                mCpuSeconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }

    void PrintRatios() const
    {
        for (const Ratio& ratio : Ratios()) {
            const auto n = mTimes.find(ratio.numerator);
            const auto d = mTimes.find(ratio.denominator);
            // A benchmark that was filtered out or errored, or a zero denominator, prints no line
            // instead of a meaningless ratio.
            if (n == mTimes.end() || d == mTimes.end() || d->second <= 0)
                continue;
            std::printf("RATIO %s: %.3f  (%s / %s)\n", ratio.label.c_str(), n->second / d->second,
                        ratio.numerator.c_str(), ratio.denominator.c_str());
        }
        for (const TimeGoal& goal : TimeGoals()) {
            const auto cpu = mCpuSeconds.find(goal.benchmark);
            const auto wall = mWallSeconds.find(goal.benchmark);
            if (cpu == mCpuSeconds.end() || wall == mWallSeconds.end())
                continue;
            // X is CPU seconds over the goal: 0.8 s of CPU against a 1 s goal prints 0.800, which
            // meets it.
            std::printf("RATIO %s: %.3f  (%s CPU time / %g s; wall time %.3f s)\n", goal.label.c_str(),
                        cpu->second / goal.seconds, goal.benchmark.c_str(), goal.seconds, wall->second);
        }
        for (const auto& [label, value] : SetRatios())
            std::printf("RATIO %s: %.3f\n", label.c_str(), value);
    }

private:
    std::map<std::string, double> mTimes;
    std::map<std::string, double> mWallSeconds;
    std::map<std::string, double> mCpuSeconds;
};

}

bool KoBenchAddRatio(const std::string& label, const std::string& numerator, const std::string& denominator)
{
    Ratios().push_back({label, numerator, denominator});
    return true;
}

bool KoBenchAddTimeGoal(const std::string& label, const std::string& benchmark, double seconds)
{
    TimeGoals().push_back({label, benchmark, seconds});
    return true;
}

void KoBenchSetRatio(const std::string& label, double value)
{
    // Assignment into the map makes a repeated label keep only its last value; labels print in
    // sorted order.
    SetRatios()[label] = value;
}

int KoBenchMain(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
