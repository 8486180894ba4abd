#!/bin/sh
# Installs what is missing, builds KORVO and runs every test, in three builds:
#   normal    everything (the GUI, korvo-cli, the benchmarks) and every test;
#   sanitize  the tests with AddressSanitizer (with leak detection outside the
#             GUI tests) and UndefinedBehaviorSanitizer, every test but the
#             packaging ones (they check files, and run in the normal build);
#   core      the core, korvo-cli and the core's tests without wx, proving
#             they build and link without it, with ThreadSanitizer; runs the
#             code that has threads of its own (the analysis, the synthesis
#             engine, the sonogram's and the fundamental's workers).
#   scripts/test.sh            all three builds
#   scripts/test.sh --quick    the normal build only
# At the end (also after a failure) a table gives the wall time of each
# build and test run. GUI tests run under Xvfb; HOME points at a temporary
# folder so no test touches the user's settings or sound configuration.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
screen="-screen 0 1600x1200x24"

"$root/scripts/setup.sh"

jobs=$(nproc)
home=$(mktemp -d)
times=$home/.stage-times
start_all=$(date +%s)

print_times() {
    [ -s "$times" ] || return 0
    echo
    echo "Wall time of each stage:"
    printf '  %-10s %-6s %8s\n' suite stage seconds
    cat "$times"
    printf '  %-10s %-6s %8s\n' all "" "$(($(date +%s) - start_all))"
}
trap 'status=$?; print_times; rm -rf "$home"; exit $status' EXIT
trap 'exit 130' INT TERM

# stage SUITE STAGE COMMAND...: runs COMMAND and notes its wall time.
stage() {
    suite=$1 name=$2
    shift 2
    begin=$(date +%s)
    "$@"
    printf '  %-10s %-6s %8s\n' "$suite" "$name" "$(($(date +%s) - begin))" >>"$times"
}

# run_suite SUITE BUILD [CMAKE_OPTION...]: configures, builds and tests.
# $targets (names separated by spaces) limits what is built, $labels and
# $skip_labels the tests that run.
run_suite() {
    suite=$1 build=$2
    shift 2
    # Release: the tests need no debug information, which doubles the time
    # the compiler spends on a test file.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    # shellcheck disable=SC2086
    stage "$suite" build cmake --build "$build" -j"$jobs" ${targets:+--target $targets}
    # shellcheck disable=SC2086
    stage "$suite" test env HOME="$home" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        xvfb-run -a -s "$screen" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 \
        ${labels:+-L "$labels"} ${skip_labels:+-LE "$skip_labels"}
}

run_suite normal "$root/build" -DKORVO_GUI=ON -DKORVO_BENCH=ON
if [ "${1:-}" != "--quick" ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        targets=korvo_tests skip_labels=packaging \
        run_suite sanitize "$root/build-sanitize" -DKORVO_GUI=ON -DKORVO_SANITIZE=ON -DKORVO_BENCH=OFF
    TSAN_OPTIONS=halt_on_error=1 \
        labels='^korvo_(analysis|synth|synth_rt|sonogram|harmonics)_tests$' \
        run_suite core "$root/build-core" -DKORVO_GUI=OFF -DKORVO_BENCH=OFF -DKORVO_TSAN=ON
fi
echo "All tests passed."
