#!/bin/sh
# Installs what is missing, builds KORVO and runs every test, in three builds:
#   normal    everything (the GUI, korvo-cli, the benchmarks) and every test;
#   sanitize  the tests with AddressSanitizer (with leak detection outside the
#             GUI tests) and UndefinedBehaviorSanitizer, every test but the
#             packaging ones (they check files, and run in the normal build);
#   core      the core and korvo-cli without wx, proving they build and link
#             without it, with ThreadSanitizer, and the tests of the code
#             that has threads of its own (the analysis, the synthesis engine,
#             the sonogram's and the fundamental's workers), which it runs.
#   scripts/test.sh            all three builds
#   scripts/test.sh --quick    the normal build only
# At the end (also after a failure) a table gives the wall time of each
# build and test run. GUI tests run on Xvfb displays; HOME points at a
# temporary folder so no test touches the user's settings or sound
# configuration.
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
xvfb_pids=""
trap 'status=$?; print_times; [ -z "$xvfb_pids" ] || kill $xvfb_pids 2>/dev/null; rm -rf "$home"; exit $status' EXIT
trap 'exit 130' INT TERM

# The GUI tests run on $displays displays side by side, two at a time where
# one display would run one: ctest hands each GUI test a display of the
# resource file written here, and the test moves onto it (and into a HOME
# of that display's own). Sets $spec and $first_display.
displays=2
start_displays() {
    spec=$home/displays.json
    ids="" first_display="" number=90
    while [ "$(echo "$ids" | grep -o '"id"' | wc -l)" -lt $displays ]; do
        number=$((number + 1))
        [ ! -e /tmp/.X$number-lock ] && [ ! -e /tmp/.X11-unix/X$number ] || continue
        # shellcheck disable=SC2086
        Xvfb :$number $screen -nolisten tcp >/dev/null 2>&1 &
        xvfb_pids="$xvfb_pids $!"
        tries=0
        while [ ! -e /tmp/.X11-unix/X$number ] && [ $tries -lt 100 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        [ -e /tmp/.X11-unix/X$number ] || { echo "Xvfb :$number did not start" >&2; exit 1; }
        ids="$ids${ids:+, }{\"id\": \"d$number\", \"slots\": 1}"
        first_display=${first_display:-:$number}
    done
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "$ids" >"$spec"
}
start_displays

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
    # Release at -O2, as scripts/build.sh builds the program: the tests need
    # no debug information, which doubles the time the compiler spends on a
    # test file.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DKORVO_TEST_DISPLAYS=$displays "$@" >/dev/null
    # shellcheck disable=SC2086
    stage "$suite" build cmake --build "$build" -j"$jobs" ${targets:+--target $targets}
    # shellcheck disable=SC2086
    stage "$suite" test env HOME="$home" GDK_BACKEND=x11 NO_AT_BRIDGE=1 DISPLAY="$first_display" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 --resource-spec-file "$spec" \
        ${labels:+-L "$labels"} ${skip_labels:+-LE "$skip_labels"}
}

run_suite normal "$root/build" -DKORVO_GUI=ON -DKORVO_BENCH=ON
if [ "${1:-}" != "--quick" ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        targets=korvo_tests skip_labels=packaging \
        run_suite sanitize "$root/build-sanitize" -DKORVO_GUI=ON -DKORVO_SANITIZE=ON -DKORVO_BENCH=OFF
    threaded='analysis synth synth_rt sonogram harmonics'
    TSAN_OPTIONS=halt_on_error=1 \
        targets="korvo-cli $(printf 'korvo_%s_tests ' $threaded)" \
        labels="^korvo_($(echo $threaded | tr ' ' '|'))_tests\$" \
        run_suite core "$root/build-core" -DKORVO_GUI=OFF -DKORVO_BENCH=OFF -DKORVO_TSAN=ON
fi
echo "All tests passed."
