#!/usr/bin/env bash
# Runs a command against a private sound server: a null sink that plays in real time, in a
# temporary folder of its own, with PULSE_SERVER and the runtime folders set for the command.
# Usage: with_sound_server.sh COMMAND [ARGS...]. Exits 77 (skipped) without pulseaudio.
set -u
command -v pulseaudio >/dev/null && command -v pacat >/dev/null || {
    echo "pulseaudio is not installed"
    exit 77
}
dir=$(mktemp -d)
server_pid="" keep_pid=""
cleanup() {
    [ -n "$keep_pid" ] && kill "$keep_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir PULSE_SERVER=unix:$dir/native
# Each helper ends by itself after an hour, even if this script dies.
timeout 3600 pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-level=error -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" &
server_pid=$!
for _ in $(seq 600); do
    [ -S "$dir/native" ] && break
    sleep 0.05
done
[ -S "$dir/native" ] || { echo "the private sound server did not start"; exit 77; }
# An idle null sink is suspended and delays a new stream by seconds: keep it playing.
timeout 3600 pacat --latency-msec=20 --playback --format=s16le --rate=44100 --channels=2 </dev/zero &
keep_pid=$!
sleep 0.2
"$@"
