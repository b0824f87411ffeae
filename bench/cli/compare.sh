#!/usr/bin/env bash
# Exports the GNU GPL 3 ten times over to SAFT44kHz16BitStereo with the program's command line,
# in one process and with one worker per core, against the espeak-ng command line alone
# (22.05 kHz mono) on the same text; then the same on two cores (taskset). One run each.
# Usage: compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
program="$build/app/vocab-trainer"
gpl=/usr/share/common-licenses/GPL-3
[ -r "$gpl" ] || { echo "parallel export: $gpl not found, skipped"; exit 0; }
[ -x "$program" ] || { echo "parallel export: $program not built, skipped"; exit 0; }
command -v espeak-ng >/dev/null || { echo "parallel export: no espeak-ng, skipped"; exit 0; }
# Beside the build, on its disk: the export writes gigabytes.
# espeak-ng's own default voice, so that both sides run the same engine.
voice=${VOICE:-English (Great Britain), male}
tmp=$(mktemp -d "$build/bench-cli.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for _ in $(seq 10); do cat "$gpl"; done >"$tmp/text.txt"

calc() { awk "BEGIN { print $* }"; }
seconds() { # runs "$@" (output removed afterwards), prints its wall time in seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    rm -f "$tmp"/*.wav
    calc "$t1 - $t0"
}

report() { # cores taskset-prefix...
    local cores=$1 load
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    shift
    local alone one many native goal
    alone=$(seconds "$@" espeak-ng -w "$tmp/espeak.wav" -f "$tmp/text.txt")
    one=$(seconds "$@" "$program" speak --voice "$voice" --jobs 1 -o "$tmp/one.wav" "$tmp/text.txt")
    many=$(seconds "$@" "$program" speak --voice "$voice" --jobs "$cores" -o "$tmp/many.wav" "$tmp/text.txt")
    # espeak-ng's own format: the same data to write, no resampling.
    native=$(seconds "$@" "$program" speak --voice "$voice" --jobs "$cores" --format SAFT22kHz16BitMono \
        -o "$tmp/native.wav" "$tmp/text.txt")
    goal=$(calc "0.7 * ($cores < 8 ? $cores : 8)")
    printf '%-52s %8s\n' "GPL-3 x10 ($(wc -c <"$tmp/text.txt") bytes), $cores cores" "seconds"
    printf '%-52s %8.2f\n' "espeak-ng -w alone (22.05 kHz mono)" "$alone"
    printf '%-52s %8.2f\n' "speak -o, 1 worker (44.1 kHz 16-bit stereo)" "$one"
    printf '%-52s %8.2f\n' "speak -o, $cores workers (44.1 kHz 16-bit stereo)" "$many"
    printf '%-52s %8.2f\n' "speak -o, $cores workers (22.05 kHz mono)" "$native"
    printf 'espeak-ng alone / %s workers: %.2fx faster (goal >= %.1fx); at 22.05 kHz mono %.2fx\n' \
        "$cores" "$(calc "$alone / $many")" "$goal" "$(calc "$alone / $native")"
    echo "load average before: $load"
}

report "$(nproc)"
if [ "$(nproc)" -gt 2 ] && command -v taskset >/dev/null; then
    echo
    report 2 taskset -c 0,1
fi
