#!/bin/sh
# Installs what is missing, builds KORVO and starts it on FILE (by default the
# bundled example sound, which opens the analysis dialog).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
file=${1:-"$root/examples/chord.wav"}
if [ -x "$build/src/app/korvo" ]; then
    exec "$build/src/app/korvo" "$file"
fi
# Until the application is built, show what the command-line tool makes of it.
exec "$build/src/cli/korvo-cli" info "$file"
