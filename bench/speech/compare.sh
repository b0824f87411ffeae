#!/usr/bin/env bash
# Renders the GNU GPL 3 to 44.1 kHz 16-bit stereo WAV for each engine, side by side in one
# run: the engine's command line alone (its own format), the command line followed by sox,
# and the program's voice (bench_speech), with the engine's synthesis alone as the base.
# flite's command line speaks with the same voice as the program (rms).
# Usage: compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
text=/usr/share/common-licenses/GPL-3
bench="$build/bench/speech/bench_speech"
[ -r "$text" ] || { echo "speech compare: $text not found, skipped"; exit 0; }
[ -x "$bench" ] || { echo "speech compare: $bench not built, skipped"; exit 0; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

. "$(dirname "$0")/../lib.sh"

csv=$("$bench" --benchmark_filter='BM_Gpl' --benchmark_format=csv 2>/dev/null)
ms_of() { echo "$csv" | awk -F, -v n="\"$1/iterations:1\"" '$1 == n { print $3 }'; }

printf '%-52s %10s\n' "GPL-3 ($(wc -w <"$text") words)" "seconds"
for engine in 0 1; do
    cli="" sox_s=""
    if [ "$engine" = 0 ]; then
        name="flite (rms)" native="16 kHz mono"
        command -v flite >/dev/null && cli=$(seconds flite -voice rms -f "$text" -o "$tmp/cli.wav")
    else
        name="espeak-ng (en-US)" native="22.05 kHz mono"
        command -v espeak-ng >/dev/null && cli=$(seconds espeak-ng -w "$tmp/cli.wav" -f "$text")
    fi
    if [ -n "$cli" ] && command -v sox >/dev/null; then
        sox_s=$(seconds sox "$tmp/cli.wav" -r 44100 -b 16 -c 2 "$tmp/sox.wav")
    fi
    alone_ms=$(ms_of "BM_GplEngineAlone/$engine")
    voice_ms=$(ms_of "BM_GplToFile44kHz16BitStereo/$engine")
    echo "-- $name"
    [ -n "$cli" ] && printf '%-52s %10.2f\n' "CLI to WAV ($native)" "$cli"
    [ -n "$sox_s" ] && printf '%-52s %10.2f\n' "CLI + sox to 44.1 kHz 16-bit stereo" \
        "$(calc "$cli + $sox_s")"
    printf '%-52s %10.2f\n' "engine synthesis alone (in process)" "$(calc "$alone_ms / 1000")"
    printf '%-52s %10.2f\n' "Voice to SAFT44kHz16BitStereo file" "$(calc "$voice_ms / 1000")"
    printf 'Voice / synthesis alone: %.2fx (goal <= 1.15x)\n' "$(calc "$voice_ms / $alone_ms")"
    if [ -n "$cli" ]; then
        printf 'Voice / CLI synthesis alone: %.2fx (goal <= 1.15x)\n' \
            "$(calc "$voice_ms / ($cli * 1000)")"
    fi
    if [ -n "$sox_s" ]; then
        printf 'CLI + sox / Voice: %.2fx faster (goal >= 2.5x)\n' \
            "$(calc "($cli + $sox_s) * 1000 / $voice_ms")"
    fi
done
