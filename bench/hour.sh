#!/bin/bash
# An hour of dense sound, as a user would meet it: made with sox (the
# analysis benchmark's dense sound and its noisy variant, any length),
# analysed with korvo-cli on 1 and 2 threads, set beside csound's atsa on a
# stretch of it, then opened in the application under Xvfb and driven there
# (korvo_hour_driver). Prints one table of the figures.
#
#   bench/hour.sh [--minutes N] [--atsa-seconds S] [--build DIR] [--sdif FILE]
#
# --minutes: length of the sounds (default 60; the hour's SDIF is about
#   2.2 GB, written under /tmp and deleted at the end).
# --atsa-seconds: the stretch atsa and a one-thread analysis run on side by
#   side (default 60; atsa on a whole hour takes too long).
# --build: a build folder configured with -DKORVO_GUI=ON -DKORVO_BENCH=ON
#   (default: build-bench, configured here in Release).
# --sdif: an analysed file to open instead: no sound is made or analysed,
#   only the application's rows are measured (for work on the editing side).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
minutes=60
atsa_seconds=60
build="$root/build-bench"
sdif_given=
while [ $# -gt 0 ]; do
    case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --atsa-seconds) atsa_seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --sdif) sdif_given=$(realpath "$2"); shift 2 ;;
    *) echo "usage: $0 [--minutes N] [--atsa-seconds S] [--build DIR] [--sdif FILE]" >&2; exit 2 ;;
    esac
done
case $minutes$atsa_seconds in
*[!0-9]*) echo "--minutes and --atsa-seconds take whole numbers" >&2; exit 2 ;;
esac
seconds=$((minutes * 60))
[ "$atsa_seconds" -le "$seconds" ] || atsa_seconds=$seconds

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVO_GUI=ON -DKORVO_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target korvo-cli korvo_hour_driver >/dev/null
cli="$build/src/cli/korvo-cli"
driver="$build/bench/korvo_hour_driver"

work=$(mktemp -d /tmp/korvo-hour-XXXXXX)
trap 'rm -rf "$work"' EXIT
table="$work/table"
: >"$table"

# row WHAT VALUE UNIT [GOAL]
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" >>"$table"; }

# Runs a command under GNU time; its figures go to $work/time.
timed() { /usr/bin/time -v -o "$work/time" "$@"; }
# One field of the last timed run.
field() { sed -n "s/^[[:space:]]*$1: //p" "$work/time"; }
wall_seconds() {
    field 'Elapsed (wall clock) time (h:mm:ss or m:ss)' |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }'
}
cpu_seconds() { echo "$(field 'User time (seconds)') $(field 'System time (seconds)')" | awk '{ print $1 + $2 }'; }
peak_mb() { field 'Maximum resident set size (kbytes)' | awk '{ printf "%.0f", $1 / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

if [ -z "$sdif_given" ]; then
    echo "making $minutes minutes of dense sound and of its noisy variant..." >&2
    for kind in dense noisy; do
        timed "$driver" sound "$work/$kind.wav" "$seconds" "$kind"
        row "make the $kind sound (sox)" "$(wall_seconds)" s
    done

    analyze() {  # SOUND OUT THREADS [more korvo-cli options]
        local sound=$1 out=$2 threads=$3
        shift 3
        timed "$cli" analyze "$sound" -o "$out" --min-pitch 32 --threads "$threads" "$@" >"$out.log" 2>&1
    }

    for kind in dense noisy; do
        for threads in 1 2; do
            echo "analysing the $kind sound on $threads thread(s)..." >&2
            sdif="$work/$kind-$threads.sdif"
            analyze "$work/$kind.wav" "$sdif" "$threads"
            wall=$(wall_seconds) cpu=$(cpu_seconds)
            row "analyse $kind, $threads thread(s): wall" "$wall" s
            row "analyse $kind, $threads thread(s): CPU" "$cpu" s
            row "analyse $kind, $threads thread(s): real-time factor (wall)" "$(ratio "$seconds" "$wall")" x \
                "$([ "$threads" = 1 ] && echo '>= 50' || echo '>= 90')"
            row "analyse $kind, $threads thread(s): audio seconds per CPU second" "$(ratio "$seconds" "$cpu")" x \
                "$([ "$threads" = 1 ] && echo '>= 50')"
            row "analyse $kind, $threads thread(s): peak resident" "$(peak_mb)" MB
            eval "peak_${kind}_$threads=$(peak_mb)"
            row "analyse $kind, $threads thread(s): SDIF size" "$(($(stat -c %s "$sdif") / 1048576))" MB
        done
        cmp -s "$work/$kind-1.sdif" "$work/$kind-2.sdif" && same=yes || same=no
        row "$kind SDIF identical on 1 and 2 threads" "$same" ""
        rm -f "$work/$kind-2.sdif"
        [ "$kind" = dense ] || rm -f "$work/$kind-1.sdif"
    done

    # atsa has no thread option and is slow: both on the same stretch, CPU time.
    for kind in dense noisy; do
        echo "atsa and korvo-cli on $atsa_seconds s of the $kind sound..." >&2
        stretch="$work/$kind-stretch.wav"
        sox -D "$work/$kind.wav" "$stretch" trim 0 "$atsa_seconds"
        if timed timeout -s KILL 1800 atsa "$stretch" "$work/$kind.ats" -l 32.46 -c 4 -h 0.1885 -F 1 \
            >"$work/atsa.log" 2>&1; then
            atsa_cpu=$(cpu_seconds)
        else
            atsa_cpu=-
        fi
        analyze "$stretch" "$work/$kind-stretch.sdif" 1
        ours_cpu=$(cpu_seconds)
        row "$kind, first $atsa_seconds s: atsa CPU" "$atsa_cpu" s
        row "$kind, first $atsa_seconds s: korvo-cli CPU, 1 thread" "$ours_cpu" s
        row "$kind, first $atsa_seconds s: korvo-cli CPU over atsa CPU" "$(ratio "$ours_cpu" "$atsa_cpu")" x "<= 1.0"
        rm -f "$stretch" "$work/$kind.ats" "$work/$kind-stretch.sdif"
    done
    rm -f "$work"/*.wav
fi
opened=${sdif_given:-$work/dense-1.sdif}

# The application: a HOME of its own (settings, and the audio capture's
# private ALSA configuration) on a virtual display.
app() {
    HOME="$work/home" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        timeout 3600 xvfb-run -a -s "-screen 0 1600x1200x24" "$driver" "$@"
}
mkdir -p "$work/home"
echo "opening ${sdif_given:-the $minutes minutes} in the application and editing them..." >&2
status=0
app open "$opened" >"$work/open.out" 2>"$work/open.err" || status=1
app remove-half >"$work/remove.out" 2>"$work/remove.err" || status=1
cat "$work/open.err" "$work/remove.err" | grep -v -e '^ALSA lib' -e '^Gtk-' -e '^STEP' -e '^GAP' >&2 || true
for out in open remove; do
    awk -F'\t' '$1 == "FIGURE" { printf "%s\t%s\t%s\t%s\n", $2, $3, $4, $5 }' "$work/$out.out" >>"$table"
done
storage=$(awk -F'\t' '$1 == "FIGURE" && $2 ~ /^storage of the set/ { print $3 }' "$work/open.out")
for threads in 1 2; do
    [ -z "$sdif_given" ] || break
    eval "peak=\$peak_dense_$threads"
    row "analyse dense, $threads thread(s): peak resident over storage" "$(ratio "$peak" "${storage:-0}")" x \
        "<= $(awk -v s="${storage:-0}" 'BEGIN { if (s > 0) printf "%.2f", 1.25 + 200 / s }') (1.25 + 200 MB)"
done

echo
echo "KORVO with ${sdif_given:-$minutes minutes of dense sound} ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
awk -F'\t' '{ printf "%-86s %10s %-5s %s\n", $1, $2, $3, ($4 == "" ? "" : "goal " $4) }' "$table"
exit $status
