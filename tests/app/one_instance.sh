#!/usr/bin/env bash
# One trainer per user: a second start hands its arguments to the running window and ends with
# 0; --new-instance opens another on purpose; the command line's commands never hand off; the
# socket a killed window leaves does not block the next start.
set -u
exe=$1
. "$(dirname "$0")/private_home.sh"
export QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:$home/no-server
socket=$XDG_RUNTIME_DIR/vocab-trainer.socket
fail() {
    echo "FAIL: $*"
    for log in "$home"/*.log; do echo "== $log"; cat "$log"; done
    exit 1
}
# Waits up to 30 s for a window to listen (a sanitized build starts slowly).
wait_listening() {
    for _ in $(seq 300); do
        [ -S "$socket" ] && return 0
        sleep 0.1
    done
    return 1
}
stop() {
    kill -TERM "$1" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    wait "$1"
}

"$exe" >"$home/first.log" 2>&1 &
first=$!
pids+=($first)
wait_listening || fail "the first window does not listen at $socket"

status=0
timeout 15 "$exe" --reset-settings >"$home/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a second start ended with $status (124: it kept running)"
grep -qF -- "--reset-settings" "$home/second.log" ||
    fail "the second start does not say that --reset-settings was not applied"
kill -0 "$first" 2>/dev/null || fail "the first window ended when the second start handed off"

# The commands do their own work while a window runs.
timeout 30 "$exe" stats >"$home/stats.log" 2>&1 || fail "stats failed while a window runs"
grep -q . "$home/stats.log" || fail "stats printed nothing while a window runs"
timeout 30 "$exe" formats >"$home/formats.log" 2>&1 || fail "formats failed while a window runs"
[ "$(grep -c SAFT "$home/formats.log")" -eq 36 ] || fail "formats handed off"
echo "One window, and this." | timeout 60 "$exe" speak -o "$home/spoken.wav" >"$home/speak.log" 2>&1 ||
    fail "speak failed while a window runs"
[ "$(head -c 4 "$home/spoken.wav")" = RIFF ] || fail "speak wrote no WAV file while a window runs"

# Another window on purpose.
"$exe" --new-instance >"$home/third.log" 2>&1 &
third=$!
pids+=($third)
sleep 3
kill -0 "$third" 2>/dev/null || fail "--new-instance did not open another window"
stop "$third" || fail "the second window ended badly"
[ -S "$socket" ] || fail "the second window's end took the first one's socket"

# A killed first window leaves its socket; the next start finds nobody there and opens.
kill -KILL "$first"
wait "$first" 2>/dev/null
[ -S "$socket" ] || fail "the killed window left no socket, so this checks nothing"
"$exe" >"$home/fourth.log" 2>&1 &
fourth=$!
pids+=($fourth)
sleep 3
kill -0 "$fourth" 2>/dev/null || fail "the socket of a killed window blocked the start"
status=0
timeout 15 "$exe" >"$home/fifth.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a start beside the new window ended with $status"
stop "$fourth" || fail "the window ended badly"
[ ! -e "$socket" ] || fail "the socket stays after the window ended"
echo "one window per runtime folder; --new-instance opens another; a stale socket is replaced"
