#pragma once

#include "model/Ko_ParSet.h"

#include <memory>

// The large document the benchmarks share: 300,000 partials of 3 to 2000
// breakpoints (most short, a few long), 5,000,000 breakpoints of 4 values in
// all, over two minutes, frequencies spread log-uniformly over 40 Hz to
// 12 kHz, amplitudes mostly small. Built once, on first use; a benchmark that
// changes it puts it back.
namespace KoDenseSet {

constexpr int kPartials = 300000;
constexpr int64_t kBreakpoints = 5000000;
constexpr float kHop = 0.0029f;  // seconds: 128 samples at 44.1 kHz
constexpr float kSeconds = 120;

Ko_ParSet& Get();
// A set made the same way with other counts and length.
std::unique_ptr<Ko_ParSet> Make(int partials, int64_t breakpoints, float seconds);

}
