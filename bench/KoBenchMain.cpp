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

// The console reporter, remembering each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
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
    }

private:
    std::map<std::string, double> mTimes;
};

}

bool KoBenchAddRatio(const std::string& label, const std::string& numerator, const std::string& denominator)
{
    Ratios().push_back({label, numerator, denominator});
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
