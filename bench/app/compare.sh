#!/usr/bin/env bash
# Long texts, side by side in one run: copies of the GNU GPL 3 (x1, x30 ~1 MB, x150 ~5 MB by
# default; LONG_TEXT_COPIES="1 30" picks others) exported to SAFT44kHz16BitStereo files through
# Voice (export_long_text, one process per size for its peak RSS), against the synthesis floor
# `espeak-ng -v en-us -w` on the same text; and the 1 MB text exported from the window
# (export_from_window), with its longest UI stall. Every output file is new (an existing one
# that is replaced costs a flush on some file systems).
# Usage: compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
gpl=/usr/share/common-licenses/GPL-3
lib="$build/bench/speech/export_long_text"
win="$build/bench/app/export_from_window"
[ -r "$gpl" ] || { echo "long texts: $gpl not found, skipped"; exit 0; }
[ -x "$lib" ] && [ -x "$win" ] || { echo "long texts: benchmarks not built, skipped"; exit 0; }
command -v espeak-ng >/dev/null || { echo "long texts: espeak-ng not found, skipped"; exit 0; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

. "$(dirname "$0")/../lib.sh"
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

printf '%-8s %9s %10s %11s %8s %12s %10s\n' copies "text KB" "floor s" "project s" ratio \
    "peak RSS MB" "audio h"
library_30=""
for n in ${LONG_TEXT_COPIES:-1 30 150}; do
    # A copy is 345 MB of 44.1 kHz stereo; past 4 GiB the file is copied once into RF64.
    need_mb=$((n * 345 + n * 345 / 10 + 4500))
    free_mb=$(df -Pm "$tmp" | awk 'NR == 2 { print $4 }')
    if [ "$free_mb" -lt "$need_mb" ]; then
        printf '%-8s skipped: %d MB free where the file needs %d MB\n' "$n" "$free_mb" "$need_mb"
        continue
    fi
    for _ in $(seq "$n"); do cat "$gpl"; done >"$tmp/text.txt"
    floor=$(seconds espeak-ng -v en-us -w "$tmp/floor.wav" -f "$tmp/text.txt")
    rm -f "$tmp/floor.wav"
    line=$("$lib" "$n" "$tmp/project.wav" 2>/dev/null)
    rm -f "$tmp/project.wav"
    s=$(field seconds "$line")
    [ "$n" = 30 ] && library_30=$s
    printf '%-8s %9d %10.2f %11.2f %7.2fx %12.1f %10.2f\n' "$n" "$(($(wc -c <"$tmp/text.txt") / 1024))" \
        "$floor" "$s" "$(calc "$s / $floor")" "$(field peak_rss_mb "$line")" \
        "$(calc "$(field audio_s "$line") / 3600")"
done
echo "goals: project/floor <= 1.10x at every size; peak RSS within 10 MB of the smallest"

if [ -n "$library_30" ]; then
    line=$("$win" 30 "$tmp/window.wav" 2>/dev/null)
    rm -f "$tmp/window.wav"
    s=$(field seconds "$line")
    printf 'window export of x30: %.2f s, %.2fx the library export (goal <= 1.15x), ' \
        "$s" "$(calc "$s / $library_30")"
    printf 'longest UI stall %s ms (goal <= 100), peak RSS %s MB\n' \
        "$(field longest_stall_ms "$line")" "$(field peak_rss_mb "$line")"
fi
