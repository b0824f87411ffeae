#!/usr/bin/env bash
# speak --play is heard to its end: on a private sound server of its own, new and with nothing
# else playing (its sink starts late), one word and one sentence in each engine are played while
# the sink's monitor is recorded; the sound recorded lasts as long as the same text exported to
# a file. Usage: play_heard.sh PROGRAM. Exits 77 (skipped) without pulseaudio, parec or sox.
set -u
exe=$1
for tool in pulseaudio parec sox od; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
server="" rec=""
cleanup() {
    [ -n "$rec" ] && kill "$rec" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir PULSE_SERVER=unix:$dir/native
export XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
timeout 300 pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-level=error -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" &
server=$!
for _ in $(seq 600); do
    [ -S "$dir/native" ] && break
    sleep 0.05
done
[ -S "$dir/native" ] || { echo "SKIP: the private sound server did not start"; exit 77; }

# Seconds from the first to the last sample louder than silence, of raw 16 kHz mono s16le.
span() {
    od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 500) { if (!n++) first = NR; last = NR } }
        END { printf "%.3f\n", n ? (last - first) / 16000 : 0 }'
}

echo "pronunciation" >"$dir/word.txt"
echo "The quick brown fox jumps over the lazy dog." >"$dir/sentence.txt"
failed=0
for voice in espeak-ng:gmw/en-US flite:slt; do
    for text in word sentence; do
        timeout 60 "$exe" speak --voice "$voice" -o "$dir/ref.wav" "$dir/$text.txt" ||
            { echo "$voice $text: the export failed"; failed=1; continue; }
        sox "$dir/ref.wav" -t raw -r 16000 -e signed -b 16 -c 1 "$dir/ref.raw"
        expected=$(span "$dir/ref.raw")
        timeout 60 parec -d null.monitor --format=s16le --rate=16000 --channels=1 \
            --latency-msec=5 --raw >"$dir/rec.raw" &
        rec=$!
        sleep 0.3
        timeout 60 "$exe" speak --voice "$voice" --play "$dir/$text.txt" 2>"$dir/err"
        status=$?
        sleep 1 # the recorder's last pieces
        kill "$rec" 2>/dev/null
        wait "$rec" 2>/dev/null
        rec=""
        heard=$(span "$dir/rec.raw")
        echo "$voice $text: status $status, heard $heard s of $expected s"
        [ "$status" -eq 0 ] && [ ! -s "$dir/err" ] || { cat "$dir/err"; failed=1; }
        awk -v h="$heard" -v e="$expected" 'BEGIN { exit !(h >= e * 0.9 - 0.05 && h <= e * 1.1 + 0.1) }' ||
            { echo "  not heard to its end"; failed=1; }
    done
done
exit $failed
