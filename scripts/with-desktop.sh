#!/usr/bin/env bash
# Runs a command on a private X server with a window manager and a compositor, as a learner's
# desktop has them: Xvfb picks a free display, openbox manages the windows and xcompmgr
# composites them. Exits 77 when one of those programs is missing.
set -u
for tool in Xvfb openbox xcompmgr xprop; do
    command -v "$tool" >/dev/null || { echo "with-desktop: $tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 ${DESKTOP_SIZE:-1024x768x24} -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
# Bounded waits that end once the server or window manager is up; a busy machine takes seconds.
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    sleep 0.05
done
[ -s "$dir/display" ] || { echo "with-desktop: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$dir/display")"
# The server named its display; it may take a moment more to answer there.
for _ in $(seq 600); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done
start_openbox() {
    HOME="$dir" openbox --sm-disable >>"$dir/openbox.log" 2>&1 &
    openbox_pid=$!
}
start_openbox
# The window manager manages once it names its check window on the root; one that gave up
# (a display it could not open yet) is started again.
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$openbox_pid" 2>/dev/null || start_openbox
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "with-desktop: openbox did not start"; cat "$dir/openbox.log" "$dir/xvfb.log"; exit 1; }
xcompmgr >"$dir/xcompmgr.log" 2>&1 &
sleep 0.5
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir"
"$@"
