#pragma once

#include "model/Ko_ParSet.h"
#include "view/KoViewScale.h"

#include <benchmark/benchmark.h>

// The document the view's benchmarks draw and edit, and the view on it.

constexpr int kKoBenchViewWidth = 1200;
constexpr int kKoBenchViewHeight = 800;

// The shared large document (KoDenseSet.h).
Ko_ParSet& KoDenseBenchSet();

// The scales zoomed by `zoom` on both axes (0: zoomed out as far as the
// zoom goes), and a view at the middle of the document on its lowest
// frequencies.
struct KoBenchViewAt {
    KoViewScale scale;
    int scrollX = 0;
    int scrollY = 0;

    explicit KoBenchViewAt(float zoom);
    KoBenchViewAt(const Ko_ParSet& set, float zoom);
};

// Repaints the whole picture of `set` at `view` once an iteration, with no
// partial changed (as a new zoom does).
void KoBenchRepaint(benchmark::State& state, const Ko_ParSet& set, const KoBenchViewAt& view);
