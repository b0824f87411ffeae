#!/usr/bin/env bash
# Retakes the screenshots in docs/ on a private X server with a window manager and a compositor.
# Usage: scripts/screenshots.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target take_screenshots shoot_statistics >/dev/null
DESKTOP_SIZE=800x640x24 "$root/scripts/with-desktop.sh" "$build/app/take_screenshots" "$root/docs"
DESKTOP_SIZE=800x800x24 "$root/scripts/with-desktop.sh" "$build/app/shoot_statistics" "$root/docs"
