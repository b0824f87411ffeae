#!/usr/bin/env bash
# The one-process export's peak memory against the length of the text: GNU GPL 3 cut to 35 KB,
# ten times over (350 KB) and thirty times (1 MB), each spoken into a WAV file with --jobs 1,
# peak RSS from /usr/bin/time. Goal: the peak at 1 MB within 5 MB of the peak at 35 KB (memory
# that does not grow with the text). espeak-ng's command line on the same texts for scale.
# Usage: memory.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
program="$build/app/vocab-trainer"
gpl=/usr/share/common-licenses/GPL-3
[ -r "$gpl" ] || { echo "cli memory: $gpl not found, skipped"; exit 0; }
[ -x "$program" ] || { echo "cli memory: $program not built, skipped"; exit 0; }
[ -x /usr/bin/time ] || { echo "cli memory: no /usr/bin/time, skipped"; exit 0; }
voice=${VOICE:-English (Great Britain), male}
tmp=$(mktemp -d "$build/bench-memory.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
head -c 35000 "$gpl" >"$tmp/35k.txt"
for _ in $(seq 10); do cat "$gpl"; done >"$tmp/350k.txt"
for _ in $(seq 30); do cat "$gpl"; done >"$tmp/1m.txt"
peak_mb() { # runs "$@", prints its peak RSS in MB
    /usr/bin/time -f '%M' -o "$tmp/rss" "$@" >/dev/null 2>&1
    awk '{ printf "%.1f", $1 / 1024 }' "$tmp/rss"
}
echo "cli memory: one-process export, peak RSS"
printf '%-8s %10s %14s\n' text "ours MB" "espeak-ng MB"
declare -A ours
for size in 35k 350k 1m; do
    ours[$size]=$(peak_mb "$program" speak --voice "$voice" --jobs 1 -q -o "$tmp/o.wav" "$tmp/$size.txt")
    e=-
    command -v espeak-ng >/dev/null && e=$(peak_mb espeak-ng -w "$tmp/e.wav" -f "$tmp/$size.txt")
    printf '%-8s %10s %14s\n' "$size" "${ours[$size]}" "$e"
    rm -f "$tmp"/*.wav
done
growth=$(awk "BEGIN { printf \"%.1f\", ${ours[1m]} - ${ours[35k]} }")
echo "growth 35 KB -> 1 MB: $growth MB (goal <= 5 MB: $(awk "BEGIN { print ($growth <= 5) ? \"met\" : \"not met\" }"))"
