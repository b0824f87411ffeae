#!/usr/bin/env bash
# The window in a Wayland session: Weston, headless, with XWayland. With the session's variables
# set and no platform chosen, the window is an X11 window (through XWayland), where it can keep
# itself above the others and choose its place; QT_QPA_PLATFORM=wayland makes it a Wayland
# client instead.
# Exits 77 when Weston, XWayland or the X tools are missing.
set -u
exe=$1
for tool in weston Xwayland xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/private_home.sh"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY

weston --backend=headless-backend.so --xwayland --socket=vt-wayland --width=1280 --height=800 \
    --idle-time=0 --log="$home/weston.log" >/dev/null 2>&1 &
pids+=($!)
display=
for _ in $(seq 300); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$home/weston.log" 2>/dev/null)
    [ -n "$display" ] && [ -S "$XDG_RUNTIME_DIR/vt-wayland" ] && break
    sleep 0.1
done
[ -n "$display" ] || { echo "Weston did not start XWayland"; cat "$home/weston.log"; exit 1; }
export WAYLAND_DISPLAY=vt-wayland XDG_SESSION_TYPE=wayland DISPLAY=$display

# Prints the X window of the program started as $app, if it has one within $1 tenths of a second.
x_window() {
    local w
    for _ in $(seq "$1"); do
        w=$(xdotool search --pid "$app" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.1
    done
}
stop() {
    kill -TERM "$app" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
}

"$exe" >"$home/app.log" 2>&1 &
app=$!
pids+=($app)
window=$(x_window 200)
[ -n "$window" ] || { echo "the program opened no X window in the Wayland session"; cat "$home/app.log"; exit 1; }
# Weston's X window manager keeps only its own _NET_WM_STATE bits, so "above" is checked on X
# (hidpi_window.sh); here the window shows that it is the program's, on X.
xprop -id "$window" WM_CLASS | grep -qF '"vocab-trainer", "vocab-trainer"' ||
    { echo "the X window is not the program's: $(xprop -id "$window" WM_CLASS)"; exit 1; }
stop

# The user's choice wins: a Wayland client, no X window.
if ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
    QT_QPA_PLATFORM=wayland "$exe" >"$home/wayland.log" 2>&1 &
    app=$!
    pids+=($app)
    sleep 3
    kill -0 "$app" 2>/dev/null || { echo "the program did not run as a Wayland client"; cat "$home/wayland.log"; exit 1; }
    [ -z "$(x_window 10)" ] || { echo "QT_QPA_PLATFORM=wayland still opened an X window"; exit 1; }
    stop
fi
echo "the Wayland session got an X11 window; QT_QPA_PLATFORM=wayland a Wayland client"
