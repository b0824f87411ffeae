#!/usr/bin/env bash
# How well an offline recogniser understands each default voice: the Harvard sentences (IEEE
# 1969, lists 1 and 2: harvard_sentences.txt) spoken by voices A and B at rates -5, 0 and 5,
# written as 16 kHz copies, recognised by Debian's pocketsphinx with its US English model,
# scored as word error rate; beside them the same sentences through flite's and festival's
# own command lines (flite -voice rms|slt, text2wave with the slt HTS voice).
# Usage: intelligibility.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
sentences="$here/harvard_sentences.txt"
program="$build/app/vocab-trainer"
# Benchmarks say what they skip and let the others run (bench/run.sh).
[ -x "$program" ] || { echo "intelligibility: $program not built, skipped"; exit 0; }
for tool in pocketsphinx_continuous flite sox; do
    command -v "$tool" >/dev/null || { echo "intelligibility: no $tool, skipped"; exit 0; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp"

# Lower case, the words only (an apostrophe stays inside a word).
normalise() { tr 'A-Z' 'a-z' | sed -e "s/[^a-z' ]/ /g" -e 's/  */ /g' -e 's/^ //' -e 's/ $//'; }

# Word errors (substitutions, insertions, deletions) of each hypothesis line against its
# reference line, summed, over the words of the references: "errors words".
errors() {
    awk 'NR == FNR { ref[FNR] = $0; next }
         {
             n = split(ref[FNR], r, " "); m = split($0, h, " ")
             for (j = 0; j <= m; j++) d[0, j] = j
             for (i = 1; i <= n; i++) {
                 d[i, 0] = i
                 for (j = 1; j <= m; j++) {
                     c = d[i - 1, j - 1] + (r[i] != h[j])
                     if (d[i - 1, j] + 1 < c) c = d[i - 1, j] + 1
                     if (d[i, j - 1] + 1 < c) c = d[i, j - 1] + 1
                     d[i, j] = c
                 }
             }
             e += d[n, m]; w += n
         }
         END { print e, w }' "$1" "$2"
}

normalise <"$sentences" >"$tmp/reference.txt"
count=$(wc -l <"$tmp/reference.txt")

# recognise DIR: one hypothesis line per sentence, from DIR/1.wav ... (16 kHz mono).
recognise() {
    local dir=$1 i
    : >"$dir/hypothesis.txt"
    for i in $(seq 1 "$count"); do
        pocketsphinx_continuous -infile "$dir/$i.wav" 2>/dev/null | tr '\n' ' ' | normalise >>"$dir/hypothesis.txt"
        echo >>"$dir/hypothesis.txt"
    done
    errors "$tmp/reference.txt" "$dir/hypothesis.txt"
}

report() { # label "errors words"
    local label=$1 e w
    read -r e w <<<"$2"
    awk -v l="$label" -v e="$e" -v w="$w" 'BEGIN { printf "%-66s %6.1f %%  (%d of %d words)\n", l, 100 * e / w, e, w }'
}

description() { # A or B: the voice's description as the program lists it
    "$program" voices | awk -v v="$1" '$NF == v { sub(/^ *[0-9]+  /, ""); sub(/ +[^ ]+ +[AB]$/, ""); print }'
}

echo "Word error rate of pocketsphinx (en-us) over $count Harvard sentences at 16 kHz"
# flite's slt, voice B where festival is not installed, for the comparison at every rate.
for voice in A B flite:slt; do
    for rate in -5 0 5; do
        dir="$tmp/$voice$rate"
        mkdir -p "$dir"
        i=0
        while IFS= read -r line; do
            i=$((i + 1))
            printf '%s\n' "$line" | "$program" speak -q --voice "$voice" --rate "$rate" \
                --format SAFT16kHz16BitMono -o "$dir/$i.wav"
        done <"$sentences"
        case $voice in
        A | B) label="voice $voice, rate $rate: $(description "$voice")" ;;
        *) label="$voice, rate $rate (voice B without festival)" ;;
        esac
        report "$label" "$(recognise "$dir")"
    done
done

for flite_voice in rms slt; do
    dir="$tmp/flite-$flite_voice"
    mkdir -p "$dir"
    i=0
    while IFS= read -r line; do
        i=$((i + 1))
        flite -voice "$flite_voice" -t "$line" -o "$dir/$i.wav"
    done <"$sentences"
    report "flite -voice $flite_voice" "$(recognise "$dir")"
done

if command -v text2wave >/dev/null && [ -d /usr/share/festival/voices/us/cmu_us_slt_arctic_hts ]; then
    dir="$tmp/text2wave"
    mkdir -p "$dir"
    i=0
    while IFS= read -r line; do
        i=$((i + 1))
        printf '%s\n' "$line" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$dir/$i.32k.wav"
        sox -D "$dir/$i.32k.wav" -r 16000 "$dir/$i.wav" # no dither: the same figures every run
    done <"$sentences"
    report "text2wave, cmu_us_slt_arctic_hts" "$(recognise "$dir")"
else
    echo "text2wave with the slt HTS voice: not installed (festival, festvox-us-slt-hts)"
fi
