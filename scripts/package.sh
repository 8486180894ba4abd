#!/bin/sh
# Builds KORVO's Debian package into build/package/ (or OUT):
#   scripts/package.sh [OUT]
# Install it with: sudo apt-get install ./build/package/korvo_*.deb
# The package's dependencies are the Debian packages of the libraries the
# programs link, found by dpkg-shlibdeps.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" korvo korvo-cli
out=${1:-"$root/build/package"}
mkdir -p "$out"
cpack --config "$root/build/CPackConfig.cmake" -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/korvo_*.deb
