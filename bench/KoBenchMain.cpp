#include "KoBenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Ratio {
    std::string label, numerator, denominator;
};

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

struct Goal {
    std::string label, benchmark;
    double seconds;
};

std::vector<Goal>& Goals()
{
    static std::vector<Goal> goals;
    return goals;
}

// The console reporter, remembering each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                mTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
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
            if (n == mTimes.end() || d == mTimes.end() || d->second <= 0)
                continue;
            std::printf("RATIO %s: %.3f  (%s / %s)\n", ratio.label.c_str(), n->second / d->second,
                        ratio.numerator.c_str(), ratio.denominator.c_str());
        }
        for (const Goal& goal : Goals()) {
            const auto time = mCpuSeconds.find(goal.benchmark);
            if (time == mCpuSeconds.end())
                continue;
            std::printf("RATIO %s: %.3f  (%s / %g s)\n", goal.label.c_str(), time->second / goal.seconds,
                        goal.benchmark.c_str(), goal.seconds);
        }
    }

private:
    std::map<std::string, double> mTimes;
    std::map<std::string, double> mCpuSeconds;
};

}

bool KoBenchAddRatio(const std::string& label, const std::string& numerator, const std::string& denominator)
{
    Ratios().push_back({label, numerator, denominator});
    return true;
}

bool KoBenchAddGoal(const std::string& label, const std::string& benchmark, double seconds)
{
    Goals().push_back({label, benchmark, seconds});
    return true;
}

int KoBenchMain(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
