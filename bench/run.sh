#!/bin/sh
# Builds the benchmarks in Release and runs them all; the RATIO lines at the
# end of each are the figures the project tracks.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
for bench in "$build"/bench/korvo_*_bench; do
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
