#!/usr/bin/env bash
# The real program ended with 退出 from its menu while it speaks, again and again, on a private
# X desktop and a private sound server: hangs, crashes, failed exits and streams left open.
# Usage: quit_runs.sh BUILD_DIR [RUNS]
set -uo pipefail
build=${1:-build}
runs=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
exe="$build/app/vocab-trainer"
[ -x "$exe" ] || { echo "quit runs: $exe not built, skipped"; exit 0; }
if [ -z "${QUIT_RUNS_INSIDE:-}" ]; then
    QUIT_RUNS_INSIDE=1 exec "$here/../../tests/speech/sound_server.sh" \
        "$here/../../scripts/with-desktop.sh" "$0" "$@"
fi
# The server's playback streams other than the keep-alive player's.
baseline=$(pactl list short sink-inputs | wc -l)
streams() { echo $(($(pactl list short sink-inputs | wc -l) - baseline)); }
hangs=0 crashes=0 failed=0 silent=0 left=0 nowindow=0
for i in $(seq "$runs"); do
    home=$(mktemp -d)
    XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data HOME=$home \
        timeout 60 "$exe" >"$home/log" 2>&1 &
    pid=$!
    spoke=0
    for _ in $(seq 200); do
        [ "$(streams)" -gt 0 ] && { spoke=1; break; }
        sleep 0.05
    done
    [ "$spoke" -eq 1 ] || silent=$((silent + 1))
    sleep "0.$((RANDOM % 10))" # at any point of a word
    win=""
    for _ in $(seq 50); do
        # The program's window is the desktop's only client.
        win=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | tail -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        nowindow=$((nowindow + 1))
        kill -TERM "$pid"
    else
        eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + 20)) click 3
        sleep 0.3
        xdotool key Up Return # the last item: 退出
    fi
    ended=0
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || { ended=1; break; }
        sleep 0.05
    done
    if [ "$ended" -eq 0 ]; then
        hangs=$((hangs + 1))
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    rc=$?
    [ "$rc" -gt 128 ] && [ "$ended" -eq 1 ] && crashes=$((crashes + 1))
    [ "$rc" -ne 0 ] && [ "$rc" -le 128 ] && failed=$((failed + 1))
    for _ in $(seq 100); do
        [ "$(streams)" -le 0 ] && break
        sleep 0.05
    done
    [ "$(streams)" -gt 0 ] && left=$((left + 1))
    rm -rf "$home"
done
echo "quit: $runs runs, $hangs hangs, $crashes crashes, $failed failed exits, $silent never spoke, $nowindow without a window (SIGTERM instead), $left left a stream open"
[ $((hangs + crashes + failed + silent + left + nowindow)) -eq 0 ]
