#!/usr/bin/env bash
# The real window under a private X server and window manager: a saved place and the quiz view
# come back, and a view change from the keyboard (before any press in the window) keeps the
# window where the window manager shows it.
set -u
exe=$1
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
home=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME/vocab-trainer" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$fd" display || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

conf=$XDG_CONFIG_HOME/vocab-trainer/vocab-trainer.conf
printf '[quiz]\nview=true\n[window]\nx=508\ny=261\n' >"$conf"
"$exe" >"$home/app.log" 2>&1 &
app=$!
pids+=($app)

window=
for _ in $(seq 100); do
    window=$(xdotool search --class vocab-trainer 2>/dev/null | tail -n 1)
    [ -n "$window" ] && xdotool getwindowgeometry "$window" | grep -q 'Geometry: 291x272' && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window"; cat "$home/app.log"; exit 1; }
place() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry" | grep -q 'Geometry: 291x272' || { echo "not the quiz view: $geometry"; exit 1; }
[ "$(place)" = "508,261" ] || { echo "not at the saved place: $(place)"; exit 1; }

# Space on the focused setup button opens the full view; the window must not jump.
xdotool key space
for _ in $(seq 50); do
    xdotool getwindowgeometry "$window" | grep -q 'Geometry: 291x539' && break
    sleep 0.1
done
xdotool getwindowgeometry "$window" | grep -q 'Geometry: 291x539' || { echo "the full view did not open"; exit 1; }
[ "$(place)" = "508,261" ] || { echo "the window jumped to $(place)"; exit 1; }

kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { echo "the program did not end on SIGTERM"; exit 1; }
grep -q '^x=508' "$conf" && grep -q '^y=261' "$conf" || { echo "place not kept:"; cat "$conf"; exit 1; }
echo "window kept its place"
