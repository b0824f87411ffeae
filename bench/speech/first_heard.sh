#!/usr/bin/env bash
# Speak to first sample heard, on a private PulseAudio and on a private PipeWire.
# Usage: first_heard.sh BUILD_DIR [RUNS]
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
exe="$build/bench/speech/first_heard"
[ -x "$exe" ] || { echo "first heard: $exe not built, skipped"; exit 0; }
rc=0
echo "-- PulseAudio (null sink)"
"$here/../../tests/speech/sound_server.sh" "$exe" "${2:-50}" || rc=1
echo "-- PipeWire (null sink)"
"$here/../../tests/speech/sound_server.sh" --pipewire "$exe" "${2:-50}" || rc=1
exit $rc
