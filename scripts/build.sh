#!/bin/sh
# Installs what is missing and builds KORVO with its GUI into build/:
#   scripts/build.sh [TARGET...]     (every target when none is named)
# run.sh and screenshot.sh start from here.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DKORVO_GUI=ON >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$build" -j"$(nproc)"
fi
for target in "$@"; do
    cmake --build "$build" -j"$(nproc)" --target "$target"
done
