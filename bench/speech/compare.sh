#!/usr/bin/env bash
# Renders the GNU GPL 3 to 44.1 kHz 16-bit stereo WAV three ways, side by side in one run:
# the espeak-ng command line alone (22.05 kHz mono), the command line followed by sox, and
# the program's speech engine (bench_speech), with the engine's synthesis alone as the base.
# Usage: compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
text=/usr/share/common-licenses/GPL-3
bench="$build/bench/speech/bench_speech"
[ -r "$text" ] || { echo "speech compare: $text not found, skipped"; exit 0; }
[ -x "$bench" ] || { echo "speech compare: $bench not built, skipped"; exit 0; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

calc() { awk "BEGIN { print $* }"; }
seconds() { # runs "$@", prints its wall time in seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    calc "$t1 - $t0"
}

cli="" sox_s=""
if command -v espeak-ng >/dev/null; then
    cli=$(seconds espeak-ng -w "$tmp/cli.wav" -f "$text")
    if command -v sox >/dev/null; then
        sox_s=$(seconds sox "$tmp/cli.wav" -r 44100 -b 16 -c 2 "$tmp/sox.wav")
    fi
fi

csv=$("$bench" --benchmark_filter='BM_Gpl' --benchmark_format=csv 2>/dev/null)
ms_of() { echo "$csv" | awk -F, -v n="\"$1/iterations:1\"" '$1 == n { print $3 }'; }
alone_ms=$(ms_of BM_GplEngineAlone)
voice_ms=$(ms_of BM_GplToFile44kHz16BitStereo)

printf '%-46s %10s\n' "GPL-3 ($(wc -w <"$text") words)" "seconds"
[ -n "$cli" ] && printf '%-46s %10.2f\n' "espeak-ng CLI to WAV (22.05 kHz mono)" "$cli"
[ -n "$sox_s" ] && printf '%-46s %10.2f\n' "espeak-ng CLI + sox to 44.1 kHz 16-bit stereo" \
    "$(calc "$cli + $sox_s")"
printf '%-46s %10.2f\n' "engine synthesis alone (in process)" "$(calc "$alone_ms / 1000")"
printf '%-46s %10.2f\n' "Voice to SAFT44kHz16BitStereo file" "$(calc "$voice_ms / 1000")"
printf 'Voice / synthesis alone: %.2fx (goal <= 1.15x)\n' "$(calc "$voice_ms / $alone_ms")"
if [ -n "$sox_s" ]; then
    printf 'CLI + sox / Voice: %.2fx faster (goal >= 2.5x)\n' \
        "$(calc "($cli + $sox_s) * 1000 / $voice_ms")"
fi
