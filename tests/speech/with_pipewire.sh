#!/usr/bin/env bash
# Runs a command against a private PipeWire with its PulseAudio server: a null sink, a session
# manager and a session bus of their own (no system bus), in a temporary folder, with
# PULSE_SERVER and the runtime folders set for the command.
# Usage: with_pipewire.sh COMMAND [ARGS...]. Exits 77 (skipped) when it cannot be started.
set -u
for p in pipewire pipewire-pulse wireplumber dbus-daemon pactl; do
    command -v "$p" >/dev/null || { echo "$p is not installed"; exit 77; }
done
dir=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    [ -f "$dir/bus.pid" ] && kill "$(cat "$dir/bus.pid")" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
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
    >/dev/null 2>&1 || { echo "no session bus"; exit 77; }
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/no-system-bus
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
    echo "the private PipeWire did not start"
    tail -n 5 "$dir"/*.log
    exit 77
}
"$@"
