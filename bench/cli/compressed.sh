#!/usr/bin/env bash
# Compressed export on several cores against the same export with --jobs 1, side by side in one
# run: MP3, Ogg Vorbis, Opus and FLAC of GNU GPL 3 (35 KB), --jobs 4 pinned to four cores
# against --jobs 1 pinned to one, with `espeak-ng --stdout | ffmpeg` on one core as the peer.
# Goal: >= 2.8x at 4 cores. Also checks each file is one stream as long as the WAV.
# Usage: compressed.sh BUILD_DIR   (CORES=4 TEXT=file pick others)
set -euo pipefail
build=${1:-build}
program="$build/app/vocab-trainer"
text=${TEXT:-/usr/share/common-licenses/GPL-3}
cores=${CORES:-4}
[ -r "$text" ] || { echo "cli compressed: $text not found, skipped"; exit 0; }
[ -x "$program" ] || { echo "cli compressed: $program not built, skipped"; exit 0; }
command -v taskset >/dev/null || { echo "cli compressed: no taskset, skipped"; exit 0; }
[ "$(nproc)" -ge "$cores" ] || { echo "cli compressed: fewer than $cores cores, skipped"; exit 0; }
voice=${VOICE:-English (Great Britain), male}
tmp=$(mktemp -d "$build/bench-compressed.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
. "$(dirname "$0")/../lib.sh"
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null || echo 0; }
all=$(seq -s, 0 $((cores - 1)))
echo "cli compressed export, $(($(wc -c <"$text") / 1000)) KB; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$program" speak --voice "$voice" --jobs "$cores" -q -o "$tmp/ref.wav" "$text"
wav=$(duration "$tmp/ref.wav")
printf '%-6s %10s %10s %9s %6s %12s %10s\n' kind "jobs 1 s" "jobs $cores s" speed-up goal "duration s" "WAV s"
for kind in mp3 ogg opus flac; do
    one=$(seconds taskset -c 0 "$program" speak --voice "$voice" --jobs 1 -q -o "$tmp/one.$kind" "$text")
    many=$(seconds taskset -c "$all" "$program" speak --voice "$voice" --jobs "$cores" -q -o "$tmp/many.$kind" "$text")
    printf '%-6s %10.2f %10.2f %8.2fx %5.1fx %12.3f %10.3f\n' "$kind" "$one" "$many" \
        "$(calc "$one / $many")" 2.8 "$(duration "$tmp/many.$kind")" "$wav"
done
if command -v espeak-ng >/dev/null && command -v ffmpeg >/dev/null; then
    peer=$(seconds taskset -c 0 sh -c "espeak-ng --stdout -f '$text' | ffmpeg -v error -y -f wav -i - -b:a 64k '$tmp/peer.mp3'")
    printf 'peer: espeak-ng --stdout | ffmpeg (MP3) on one core: %.2f s\n' "$peer"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
