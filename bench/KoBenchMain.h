#pragma once

#include <string>

// After the benchmarks ran, prints "label: X" with X = time per iteration of
// `numerator` over that of `denominator` (both benchmark names as reported).
// Register before KoBenchMain runs, e.g. from a static initialiser.
bool KoBenchAddRatio(const std::string& label, const std::string& numerator,
                     const std::string& denominator);

// After the benchmarks ran, prints "label: X" with X = CPU time per
// iteration of `benchmark` over `seconds`: the share of a time budget it
// uses (goal: at most 1). CPU time, user and system, is what a command takes
// on an idle machine; wall time on a shared one mostly measures the others.
bool KoBenchAddGoal(const std::string& label, const std::string& benchmark, double seconds);

// Runs every registered benchmark with Google Benchmark's console output,
// then prints the ratios.
int KoBenchMain(int argc, char** argv);

#define KO_BENCH_RATIO(label, numerator, denominator) \
    static const bool KO_BENCH_CONCAT(kRatio, __LINE__) = KoBenchAddRatio(label, numerator, denominator)
#define KO_BENCH_GOAL(label, benchmark, seconds) \
    static const bool KO_BENCH_CONCAT(kGoal, __LINE__) = KoBenchAddGoal(label, benchmark, seconds)
#define KO_BENCH_CONCAT(a, b) KO_BENCH_CONCAT2(a, b)
#define KO_BENCH_CONCAT2(a, b) a##b
