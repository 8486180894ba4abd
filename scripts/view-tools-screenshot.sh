#!/bin/sh
# Analyses examples/chord.wav with korvo-cli, loads the partials into the
# partial view under Xvfb, works on them with the mouse tools (rubber band,
# move, undo, stretch, lasso, time band with marker and wiper, a breakpoint
# drag) and saves a screenshot after each step: tools-*.png.
#   scripts/view-tools-screenshot.sh [output folder]     (default: the current folder)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
build="$root/build"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM

cmake -S "$root" -B "$build" -DKORVO_GUI=ON >/dev/null
cmake --build "$build" --target korvo-cli korvo_view_gui_tests -j2
"$build/src/cli/korvo-cli" -q analyze "$root/examples/chord.wav" -o "$home/chord.sdif"
HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 KORVO_VIEW_PARTIALS=$home/chord.sdif KORVO_VIEW_SCREENSHOTS=$out \
    xvfb-run -a -s "-screen 0 1600x1200x24" \
    "$build/tests/view/korvo_view_gui_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='KoViewToolsScreenshot.*'
echo "Saved $out/tools-*.png"
