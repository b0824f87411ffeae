#!/usr/bin/env bash
# The real window under a private X server and window manager: a saved place and the quiz view
# come back, and a view change from the keyboard (before any press in the window) keeps the
# window where the window manager shows it.
set -u
exe=$1
# Run by scripts/with-desktop.sh, which gives the X server and the window manager.
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X server; run this under scripts/with-desktop.sh"; exit 77; }
. "$(dirname "$0")/private_home.sh"
# This X server, whatever platform the caller's desktop asks for.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

conf=$XDG_CONFIG_HOME/vocab-trainer/vocab-trainer.conf
window=
app=
# Starts the program on a saved place in the quiz view and finds its window.
start_at() {
    printf '[quiz]\nview=true\n[window]\nx=%s\ny=%s\n' "$1" "$2" >"$conf"
    "$exe" >"$home/app.log" 2>&1 &
    app=$!
    pids+=($app)
    window=
    for _ in $(seq 600); do
        window=$(xdotool search --class vocab-trainer 2>/dev/null | tail -n 1)
        [ -n "$window" ] && xdotool getwindowgeometry "$window" | grep -q 'Geometry: 291x272' && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window"; cat "$home/app.log"; exit 1; }
    geometry=$(xdotool getwindowgeometry "$window")
    echo "$geometry" | grep -q 'Geometry: 291x272' || { echo "not the quiz view: $geometry"; exit 1; }
    [ "$(place)" = "$1,$2" ] || { echo "not at the saved place: $(place)"; exit 1; }
}
place() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
# Space on the focused setup button switches the full view; waits for the size.
space_for() {
    xdotool key space
    for _ in $(seq 50); do
        xdotool getwindowgeometry "$window" | grep -q "Geometry: $1" && return 0
        sleep 0.1
    done
    echo "the view did not become $1"
    exit 1
}
stop_app() {
    kill -TERM "$app"
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && { echo "the program did not end on SIGTERM"; exit 1; }
}

start_at 508 241
# The full view fits below: the window must not jump.
space_for 291x559
[ "$(place)" = "508,241" ] || { echo "the window jumped to $(place)"; exit 1; }
stop_app
grep -q '^x=508' "$conf" && grep -q '^y=241' "$conf" || { echo "place not kept:"; cat "$conf"; exit 1; }

# Near the foot of the screen the window manager lifts the full view; as it closes the window
# goes back, and the lifted place is not saved.
start_at 508 500
space_for 291x559
sleep 0.5
lifted=$(place)
space_for 291x272
for _ in $(seq 30); do [ "$(place)" = "508,500" ] && break; sleep 0.1; done
[ "$(place)" = "508,500" ] || { echo "the window stayed at $(place) (lifted to $lifted)"; exit 1; }
space_for 291x559
stop_app
grep -q '^y=500' "$conf" || { echo "the lifted place was saved (lifted to $lifted):"; cat "$conf"; exit 1; }
echo "window kept its place (lifted to $lifted for the full view)"
