#!/bin/sh
# Installs KORVO's Debian package on a fresh Debian 12 and checks that both
# programs run there, from the PATH and as the menu starts them:
#   scripts/check-debian12.sh [ROOT]
# ROOT (default /tmp/korvo-debian12) is a minimal Debian 12 made with
# debootstrap the first time (needs root and the network); each run installs
# the package into a copy of it, so every run starts from a fresh system.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-/tmp/korvo-debian12}

deb=$("$root/scripts/package.sh" | tail -n 1)
if [ ! -x "$base/usr/bin/apt-get" ]; then
    command -v debootstrap >/dev/null || apt-get install -y debootstrap
    debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian
fi

system=$(mktemp -d)
cleanup() {
    umount "$system/proc" 2>/dev/null || true
    rm -rf "$system"
}
trap cleanup EXIT INT TERM
cp -a "$base/." "$system/"
cp /etc/resolv.conf "$system/etc/resolv.conf"
mount -t proc proc "$system/proc"
cp "$deb" "$root/examples/chord.wav" "$system/tmp/"
in_system() { chroot "$system" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }

in_system apt-get update -q
# apt resolves the package's dependencies from Debian alone. xvfb and xauth
# are the check's own display, not the program's.
in_system apt-get install -y -q "/tmp/$(basename "$deb")"
in_system apt-get install -y -q --no-install-recommends xvfb xauth

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
for program in korvo korvo-cli; do
    in_system sh -c "command -v $program" >/dev/null || fail "$program is not on the PATH"
done
# The whole chain the libraries serve: read a sound, analyse it with FFTW,
# write SDIF, read it back and render it.
in_system korvo-cli -q analyze /tmp/chord.wav -o /tmp/chord.sdif || fail "korvo-cli analyze"
in_system korvo-cli -q synth /tmp/chord.sdif -o /tmp/chord-partials.wav || fail "korvo-cli synth"

# The menu runs the desktop entry's Exec line: the program must start and stay
# up on a display until it is stopped (timeout's 124), showing no loader error.
entry=$system/usr/share/applications/org.korvo.Korvo.desktop
[ -f "$entry" ] || fail "no desktop entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[fFuU]//')
in_system xvfb-run -a timeout 10 $exec_line >"$system/tmp/korvo.log" 2>&1 && ran=0 || ran=$?
if [ "$ran" != 124 ]; then
    cat "$system/tmp/korvo.log" >&2
    fail "'$exec_line' from the desktop entry ended with status $ran before it was stopped"
fi
if grep -q "error while loading shared libraries" "$system/tmp/korvo.log"; then
    fail "a library is missing"
fi

[ $status = 0 ] && echo "The package installs and runs on a fresh Debian 12."
exit $status
