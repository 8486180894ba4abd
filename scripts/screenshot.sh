#!/bin/sh
# Makes the README's pictures: builds KORVO, analyses the bundled example under
# Xvfb and saves the document window as docs/document-window.png (or OUT) and
# the whole screen with the floating windows as docs/korvo-desktop.png (or
# OUT with -desktop before its extension).
#   scripts/screenshot.sh [OUT.png] [SOUND]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" korvo_screenshot
build="$root/build"
out=${1:-"$root/docs/document-window.png"}
sound=${2:-"$root/examples/chord.wav"}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
desktop="${out%.png}-desktop.png"
[ $# -eq 0 ] && desktop="$root/docs/korvo-desktop.png"
for picture in "$out" "$desktop"; do
    extra=
    [ "$picture" = "$desktop" ] && extra=--desktop
    # shellcheck disable=SC2086
    HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1280x800x24" \
        "$build/tests/app/korvo_screenshot" "$picture" "$sound" 960 600 $extra
    echo "wrote $picture"
done
