#!/bin/sh
# Installs what is missing, builds KORVO and runs every test: a normal build,
# the core alone (no wx), and everything with AddressSanitizer (with leak
# detection outside the GUI tests) and UndefinedBehaviorSanitizer.
#   scripts/test.sh            all three builds
#   scripts/test.sh --quick    the normal build only
# GUI tests run under Xvfb; HOME points at a temporary folder so no test
# touches the user's settings or sound configuration.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM

run_suite() {
    build=$1
    shift
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_GUI=ON "$@" >/dev/null
    cmake --build "$build" -j"$jobs"
    HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
}

run_suite "$root/build" -DKORVO_BENCH=ON
if [ "${1:-}" != "--quick" ]; then
    # The core alone, proving it builds, links and passes without wx.
    run_suite "$root/build-core" -DKORVO_GUI=OFF -DKORVO_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite "$root/build-sanitize" -DKORVO_SANITIZE=ON -DKORVO_BENCH=OFF
fi
echo "All tests passed."
