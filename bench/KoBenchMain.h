#pragma once

#include <string>

// After the benchmarks ran, prints "label: X" with X = time per iteration of
// `numerator` over that of `denominator` (both benchmark names as reported).
// Register before KoBenchMain runs, e.g. from a static initialiser.
bool KoBenchAddRatio(const std::string& label, const std::string& numerator,
                     const std::string& denominator);

// After the benchmarks ran, prints "label: X" with X = the CPU time per
// iteration of `benchmark` over `seconds`: a goal given as a time, met when
// X <= 1. CPU time (user and system) is what the work takes on an idle
// machine; the wall time printed beside it on a shared one also measures the
// others.
bool KoBenchAddTimeGoal(const std::string& label, const std::string& benchmark, double seconds);

// Prints "label: value" with the ratios, for a figure a benchmark works out
// itself (a size over another). The last value set under a label wins.
void KoBenchSetRatio(const std::string& label, double value);

// Runs every registered benchmark with Google Benchmark's console output,
// then prints the ratios.
int KoBenchMain(int argc, char** argv);

#define KO_BENCH_RATIO(label, numerator, denominator) \
    static const bool KO_BENCH_CONCAT(kRatio, __LINE__) = KoBenchAddRatio(label, numerator, denominator)
#define KO_BENCH_CONCAT(a, b) KO_BENCH_CONCAT2(a, b)
#define KO_BENCH_CONCAT2(a, b) a##b
#define KO_BENCH_TIME_GOAL(label, benchmark, seconds) \
    static const bool KO_BENCH_CONCAT(kGoal, __LINE__) = KoBenchAddTimeGoal(label, benchmark, seconds)
