#!/bin/sh
# Draws a realistic partial set (three notes with vibrato, noise partials, a
# selection and the playback marker) in the partial view and saves
# korvo-view.png at the default time scale, korvo-view-zoomed.png with every
# breakpoint shown, and korvo-floating.png with the tool palette and the
# status window beside a view. Then analyses examples/chord.wav with
# korvo-cli, works on its partials with the mouse tools (rubber band, move,
# undo, stretch, lasso, time band with marker and wiper, a breakpoint drag)
# and saves a screenshot after each step: tools-*.png.
#   scripts/view-screenshot.sh [output folder]     (default: the current folder)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
build="$root/build"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM

cmake -S "$root" -B "$build" -DKORVO_GUI=ON >/dev/null
cmake --build "$build" --target korvo_view_gui_tests korvo-cli -j2
"$build/src/cli/korvo-cli" -q analyze "$root/examples/chord.wav" -o "$home/chord.sdif"
HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 KORVO_VIEW_SCREENSHOTS=$out KORVO_VIEW_PARTIALS=$home/chord.sdif \
    xvfb-run -a -s "-screen 0 1600x1200x24" \
    "$build/tests/view/korvo_view_gui_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='KoViewScreenshot.*:KoFloatingScreenshot.*:KoViewToolsScreenshot.*'
echo "Saved $out/korvo-view.png, $out/korvo-view-zoomed.png, $out/korvo-floating.png and $out/tools-*.png"
