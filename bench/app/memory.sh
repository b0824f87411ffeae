#!/usr/bin/env bash
# The reader's memory with a long text: the offscreen window (fresh settings, no sound device,
# so the null device paces the speech in real time) with ~5 MB of ASCII (copies of the GNU
# GPL 3) in its box, Speak clicked, the resident size sampled every 50 ms while it speaks
# and for 3 s after Stop (then once more after the trim the window does once a minute).
# Idle is the window with the text in its box before Speak; the goal is at most twice the
# text's UTF-16 size above it. The bare window before the text is shown beside it.
# Usage: memory.sh BUILD_DIR   (READER_MB, default 5; READER_SPEAK_S, default 30)
set -euo pipefail
build=${1:-build}
program="$build/bench/app/reader_memory"
[ -x "$program" ] || { echo "reader memory: $program not built, skipped"; exit 0; }
[ -r /usr/share/common-licenses/GPL-3 ] || { echo "reader memory: GPL-3 text not found, skipped"; exit 0; }
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
line=$(XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" PULSE_SERVER=unix:/nonexistent \
    "$program" "${READER_MB:-5}" "${READER_SPEAK_S:-30}" 2>"$state/log") || {
    echo "reader memory: the run failed"; cat "$state/log"; exit 1; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$line"; }
text=$(field text_utf16_mb) bare=$(field idle) idle=$(field loaded)
speaking=$(field speaking_peak) after=$(field after_stop) trimmed=$(field after_trim)
echo "reader memory: ${READER_MB:-5} MB of text (UTF-16 $text MB), RSS in MB"
printf '%-28s %8s %12s\n' "" "RSS" "above idle"
row() { printf '%-28s %8.1f %12.1f\n' "$1" "$2" "$(awk "BEGIN { print $2 - $idle }")"; }
row "bare window" "$bare"
row "idle, the text in the box" "$idle"
row "peak while speaking" "$speaking"
echo "  highest of each 10 s while speaking: $(field each_10s | tr ',' ' ')"
row "after Stop" "$after"
row "after the minute's trim" "$trimmed"
awk -v t="$text" -v i="$idle" -v s="$speaking" -v a="$after" 'BEGIN {
    goal = 2 * t
    printf "goal: at most %.1f MB above idle (2x the text); speaking %.1f, after %.1f: %s\n",
           goal, s - i, a - i, (s - i <= goal && a - i <= goal) ? "met" : "not met"
}'
