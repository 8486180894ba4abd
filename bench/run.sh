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
    case $(basename "$bench") in
    korvo_playback_bench)
        # The application: under Xvfb, with a HOME of its own for its settings.
        home=$(mktemp -d)
        HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1600x1200x24" "$bench" "$@"
        rm -rf "$home"
        ;;
    *)
        "$bench" "$@"
        ;;
    esac
done
