#!/usr/bin/env bash
# The size of an hour of speech as MP3: a mixed Chinese-English text of about an hour is
# exported with the command line (worker processes, joined as PCM and encoded once) and its
# bytes are scaled to 3600 s of ffprobe's duration. The goal is at most 30 MB.
# Usage: mp3_size.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
program="$build/app/vocab-trainer"
[ -x "$program" ] || { echo "mp3 size: $program not built, skipped"; exit 0; }
command -v ffprobe >/dev/null || { echo "mp3 size: no ffprobe, skipped"; exit 0; }
tmp=$(mktemp -d "$build/bench-mp3.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
# About 4.5 s a sentence: 800 of them are an hour.
for i in $(seq 800); do printf 'Sentence number %d is here, 第%d句。 ' "$i" "$i"; done >"$tmp/text.txt"
"$program" speak -o "$tmp/hour.mp3" "$tmp/text.txt" 2>/dev/null
bytes=$(stat -c %s "$tmp/hour.mp3")
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$tmp/hour.mp3")
awk -v b="$bytes" -v d="$duration" 'BEGIN {
    per_hour = b / d * 3600 / 1e6
    printf "mp3 size: %.0f s of speech in %.2f MB, %.1f MB per hour (goal: at most 30 MB)\n", d, b / 1e6, per_hour
    exit per_hour <= 30 ? 0 : 1
}'
