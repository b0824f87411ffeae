#!/usr/bin/env bash
# The speech stress run (stress_speech) against a private sound server, with the real program.
# Usage: stress.sh BUILD_DIR [stress_speech options, e.g. --cycles 1000 --program-runs 20]
set -uo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
exe="$build/bench/speech/stress_speech"
[ -x "$exe" ] || { echo "speech stress: $exe not built, skipped"; exit 0; }
"$here/../../tests/speech/sound_server.sh" "$exe" --program "$build/app/vocab-trainer" "$@"
rc=$?
[ "$rc" -gt 128 ] && echo "CRASH: stress_speech ended by signal $((rc - 128))"
exit "$rc"
