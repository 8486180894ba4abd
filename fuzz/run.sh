#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each one
# for SECONDS (default 600), one after the other, on one core.
#   fuzz/run.sh [SECONDS] [TARGET...]      targets: sdif text_frame om_text
#                                          coll_text ats sndan_mq sndan_an envelope
# New inputs go to fuzz/work/<target>/corpus, crashes to
# fuzz/work/<target>/crashes (both git-ignored); the committed seeds in
# fuzz/corpus/<target> are read, never written. Copy a crash input into
# fuzz/regressions/<target>/ once it is fixed: the formats tests (the timbre
# tests for envelope) replay them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-"sdif text_frame om_text coll_text ats sndan_mq sndan_an envelope"}
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVO_FUZZ=ON -DKORVO_GUI=OFF -DKORVO_BENCH=OFF >/dev/null
for t in $targets; do
    cmake --build "$build" -j2 --target "fuzz_$t" >/dev/null
done

failed=""
for t in $targets; do
    work="$root/fuzz/work/$t"
    mkdir -p "$work/corpus" "$work/crashes"
    echo "== fuzz_$t for ${seconds}s"
    # Any single allocation above 128 MB counts as a failure: no reader may
    # allocate more than its small input could hold.
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
            -malloc_limit_mb=128 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
            "$work/corpus" "$root/fuzz/corpus/$t" >"$work/log" 2>&1; then
        failed="$failed $t"
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" "$work/log" || true
done
if [ -n "$failed" ]; then
    echo "fuzz: failures in:$failed (see fuzz/work/<target>/log and crashes/)"
    exit 1
fi
echo "fuzz: no failures"
