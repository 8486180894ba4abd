#!/bin/sh
# Installs what is missing, builds KORVO and starts it on FILE (by default the
# bundled example sound, for which the analysis dialog opens: press Analyze).
# Any partial file (SDIF, ATS, text, SNDAN) opens as a document instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" korvo
build="$root/build"
file=${1:-"$root/examples/chord.wav"}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display to show KORVO on (without one, try: xvfb-run $0)" >&2
    exit 1
fi
exec "$build/src/app/korvo" "$file"
