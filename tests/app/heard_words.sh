#!/usr/bin/env bash
# Browse mode on a real sound server: every word is heard, not only the first. Records the
# private server's null sink while the program browses, then measures each two-second word.
# Runs under tests/speech/with_sound_server.sh, which sets PULSE_SERVER.
set -u
exe=$1
command -v parec >/dev/null && command -v sox >/dev/null || { echo "SKIP: parec or sox missing"; exit 77; }
home=$(mktemp -d)
trap 'kill $app $rec 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen \
    timeout 30 "$exe" --reset-settings >"$home/app.log" 2>&1 &
app=$!
timeout 20 parec -d null.monitor --format=s16le --rate=44100 --channels=2 --raw >"$home/rec.raw" &
rec=$!
sleep 10.5
kill "$app" "$rec" 2>/dev/null
wait 2>/dev/null
silent=0
# Words come every two seconds from about 0.1 s on: the windows after the first.
for start in 2 4 6 8; do
    peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$home/rec.raw" -n trim "$start" 2 stat 2>&1 |
        sed -n 's/^Maximum amplitude: *//p')
    echo "word at ${start} s: peak ${peak:-none}"
    awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.05) }' || silent=$((silent + 1))
done
[ "$silent" -eq 0 ] || { echo "$silent of 4 words were not heard"; exit 1; }
echo "every word heard"
