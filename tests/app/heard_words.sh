#!/usr/bin/env bash
# Browse mode on a real sound server: every word is heard, not only the first. Records the
# private server's null sink while the program browses, then measures each two-second word.
# Runs under tests/speech/sound_server.sh, which sets PULSE_SERVER.
set -u
exe=$1
command -v parec >/dev/null && command -v sox >/dev/null || { echo "SKIP: parec or sox missing"; exit 77; }
home=$(mktemp -d)
trap 'kill $app $rec 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen \
    timeout 30 "$exe" --reset-settings >"$home/app.log" 2>&1 &
app=$!
timeout 25 parec -d null.monitor --format=s16le --rate=44100 --channels=2 --raw >"$home/rec.raw" &
rec=$!
# Fifteen seconds: a program built with the race detector takes seconds to start.
sleep 15.5
kill "$app" "$rec" 2>/dev/null
wait 2>/dev/null
# Count the words heard: quarter seconds that turn loud after a quiet one. A word every two
# seconds gives seven in fifteen seconds; the fault this guards against left only the first.
onsets=0
loud_before=0
for i in $(seq 0 59); do
    peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$home/rec.raw" -n trim "$(awk -v i="$i" 'BEGIN { print i / 4 }')" 0.25 stat 2>&1 |
        sed -n 's/^Maximum amplitude: *//p')
    loud=$(awk -v p="${peak:-0}" 'BEGIN { print (p > 0.05) ? 1 : 0 }')
    [ "$loud" -eq 1 ] && [ "$loud_before" -eq 0 ] && onsets=$((onsets + 1))
    loud_before=$loud
done
echo "words heard in fifteen seconds: $onsets"
[ "$onsets" -ge 4 ] || { echo "only $onsets words were heard"; exit 1; }
