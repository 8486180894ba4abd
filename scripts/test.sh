#!/bin/sh
# Installs what is missing, builds KORVO and runs every test: a normal build,
# the core alone (no wx), everything with AddressSanitizer (with leak
# detection outside the GUI tests) and UndefinedBehaviorSanitizer, and the
# code that runs threads of its own (the analysis, the synthesis engine, the
# spectrogram's and the fundamental's workers)
# with ThreadSanitizer.
#   scripts/test.sh            all four builds
#   scripts/test.sh --quick    the normal build only
# GUI tests run under Xvfb; HOME points at a temporary folder so no test
# touches the user's settings or sound configuration.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM

# run_suite BUILD [CMAKE_OPTION...]: configures, builds and tests. $targets
# (names separated by spaces) limits what is built, $labels (a ctest -L
# expression) the tests that run.
run_suite() {
    build=$1
    shift
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_GUI=ON "$@" >/dev/null
    if [ -n "${targets:-}" ]; then
        # shellcheck disable=SC2086
        cmake --build "$build" -j"$jobs" --target $targets
    else
        cmake --build "$build" -j"$jobs"
    fi
    HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 ${labels:+-L "$labels"}
}

run_suite "$root/build" -DKORVO_BENCH=ON
if [ "${1:-}" != "--quick" ]; then
    # The core alone, proving it builds, links and passes without wx.
    run_suite "$root/build-core" -DKORVO_GUI=OFF -DKORVO_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite "$root/build-sanitize" -DKORVO_SANITIZE=ON -DKORVO_BENCH=OFF
    TSAN_OPTIONS=halt_on_error=1 \
        targets="korvo_analysis_tests korvo_synth_tests korvo_synth_rt_tests korvo_sonogram_tests korvo_harmonics_tests" \
        labels='^korvo_(analysis|synth|synth_rt|sonogram|harmonics)_tests$' \
        run_suite "$root/build-tsan" -DKORVO_GUI=OFF -DKORVO_BENCH=OFF -DKORVO_TSAN=ON
fi
echo "All tests passed."
