#!/bin/sh
# Makes the pictures of the README and the user guide: builds KORVO, analyses
# the bundled example under Xvfb and saves the document window as
# docs/document-window.png (or OUT), the whole screen with the floating
# windows as docs/korvo-desktop.png (or OUT with -desktop before its
# extension) and Help > Keyboard Shortcuts as docs/keyboard-shortcuts.png (or
# OUT with -shortcuts) and the document with the spectrogram beneath its
# partials as docs/sound-underlay.png (or OUT with -spectrogram).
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
shortcuts="${out%.png}-shortcuts.png"
spectrogram="${out%.png}-spectrogram.png"
if [ $# -eq 0 ]; then
    desktop="$root/docs/korvo-desktop.png"
    shortcuts="$root/docs/keyboard-shortcuts.png"
    spectrogram="$root/docs/sound-underlay.png"
fi
for picture in "$out" "$desktop" "$shortcuts" "$spectrogram"; do
    extra=
    [ "$picture" = "$desktop" ] && extra=--desktop
    [ "$picture" = "$shortcuts" ] && extra=--shortcuts
    [ "$picture" = "$spectrogram" ] && extra=--spectrogram
    # shellcheck disable=SC2086
    HOME=$home GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1280x800x24" \
        "$build/tests/app/korvo_screenshot" "$picture" "$sound" 960 600 $extra
    echo "wrote $picture"
done
