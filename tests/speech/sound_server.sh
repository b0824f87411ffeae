#!/usr/bin/env bash
# Runs a command against a private sound server in a temporary folder of its own, with
# PULSE_SERVER and the runtime folders set for the command: PulseAudio with a null sink that
# plays in real time (the default), or, with --pipewire, PipeWire with its PulseAudio server, a
# null sink, a session manager and a session bus of their own (no system bus). The tests that
# start one themselves use the same server (sound_server.h).
# Usage: sound_server.sh [--pipewire] COMMAND [ARGS...]. Exits 77 (skipped) when the server is
# not installed or cannot be started.
set -u
kind=pulseaudio
if [ "${1:-}" = --pipewire ]; then
    kind=pipewire
    shift
fi
if [ "$kind" = pulseaudio ]; then
    tools=(pulseaudio pacat)
else
    tools=(pipewire pipewire-pulse wireplumber dbus-daemon pactl)
fi
for p in "${tools[@]}"; do
    command -v "$p" >/dev/null || { echo "SKIP: $p is not installed"; exit 77; }
done
dir=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    [ -f "$dir/bus.pid" ] && kill "$(cat "$dir/bus.pid")" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

start_pulseaudio() {
    export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir PULSE_SERVER=unix:$dir/native
    # Each helper ends by itself after an hour, even if this script dies.
    timeout 3600 pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --log-level=error -L "module-null-sink sink_name=null" \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" &
    pids+=($!)
    for _ in $(seq 600); do
        [ -S "$dir/native" ] && break
        sleep 0.05
    done
    [ -S "$dir/native" ] || { echo "SKIP: the private sound server did not start"; exit 77; }
    # An idle null sink is suspended and delays a new stream by seconds: keep it playing.
    timeout 3600 pacat --latency-msec=20 --playback --format=s16le --rate=44100 --channels=2 \
        </dev/zero &
    pids+=($!)
    sleep 0.2
}

start_pipewire() {
    mkdir -p "$dir/config/pipewire/pipewire.conf.d" "$dir/config/wireplumber" "$dir/pulse"
    cat >"$dir/config/pipewire/pipewire.conf.d/null-sink.conf" <<'CONF'
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = "null"
            node.description = "Null output"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
        }
    }
]
CONF
    export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config PULSE_RUNTIME_PATH=$dir/pulse
    export PULSE_SERVER=unix:$dir/pulse/native
    unset DISPLAY WAYLAND_DISPLAY
    # The session manager wants a session bus; a private one, and no system bus at all.
    dbus-daemon --session --address="unix:path=$dir/bus" --fork --print-pid=3 3>"$dir/bus.pid" \
        >/dev/null 2>&1 || { echo "SKIP: no session bus"; exit 77; }
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/no-system-bus
    # Each ends by itself after an hour, even if this script dies.
    timeout 3600 pipewire >"$dir/pipewire.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 600); do
        [ -S "$dir/pipewire-0" ] && break
        sleep 0.05
    done
    timeout 3600 wireplumber >"$dir/wireplumber.log" 2>&1 &
    pids+=($!)
    timeout 3600 pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        pactl info 2>/dev/null | grep -q "^Default Sink: null$" && break
        sleep 0.1
    done
    pactl info 2>/dev/null | grep -q "^Default Sink: null$" || {
        echo "SKIP: the private PipeWire did not start"
        tail -n 5 "$dir"/*.log
        exit 77
    }
}

"start_$kind"
"$@"
