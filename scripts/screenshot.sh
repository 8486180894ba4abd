#!/bin/sh
# Makes the README's picture of a document window: builds KORVO, analyses the
# bundled example under Xvfb and saves the window as docs/document-window.png
# (or OUT).   scripts/screenshot.sh [OUT.png] [SOUND]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" korvo_screenshot
build="$root/build"
out=${1:-"$root/docs/document-window.png"}
sound=${2:-"$root/examples/chord.wav"}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/tests/app/korvo_screenshot" "$out" "$sound"
echo "wrote $out"
