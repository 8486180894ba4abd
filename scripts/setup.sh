#!/bin/sh
# Installs what KORVO needs to build and test on Debian 12, and nothing that is
# already there. Safe to run again: apt-get update runs at most once, and only
# when a package is missing.
set -eu

PACKAGES="build-essential cmake pkg-config git
libwxgtk3.2-dev libcairo2-dev portaudio19-dev libsndfile1-dev libfftw3-dev libpng-dev libboost-dev
libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev libjack-jackd2-dev
clang libclang-rt-14-dev xvfb xauth x11-xkb-utils imagemagick sox csound csound-utils
desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin dpkg-dev binutils"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null; then
    SUDO="sudo"
else
    echo "setup: these packages are missing and I am not root:$missing" >&2
    exit 1
fi

echo "setup: installing$missing" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
