#!/usr/bin/env bash
# Start-up to the first painted frame on a private X server, side by side in one run: a bare Qt
# window, the program's window with an empty history, and with 1,000,000 logged answers (fresh
# settings each time). Prints the medians and the two ratios beside their goals (the window at
# most 1.5x the bare window; the long history at most 1.2x the empty one).
# Usage: startup.sh BUILD_DIR [RUNS]   (STARTUP_ANSWERS sets the history's size)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inner ]; then
    exe=$2 runs=$3
else
    build=${1:-build}
    exe="$build/bench/app/first_frame"
    [ -x "$exe" ] || { echo "start-up: $exe not built, skipped"; exit 0; }
    command -v sqlite3 >/dev/null || { echo "start-up: sqlite3 not found, skipped"; exit 0; }
    exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
    exec "$here/../../scripts/with-desktop.sh" "$here/startup.sh" --inner "$exe" "${2:-15}"
fi
answers=${STARTUP_ANSWERS:-1000000}
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
. "$here/../lib.sh"

# Milliseconds from just before the command to its first painted frame.
first_frame_ms() {
    local t0 t1
    t0=$(date +%s%N)
    t1=$("$@" 2>/dev/null | tail -n 1)
    [ -n "$t1" ] || { echo "start-up: no frame from $*" >&2; echo 0; return; }
    calc "($t1 - $t0) / 1e6"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The histories: an empty one, and a long one (filled through the store, then doubled).
for h in empty long; do
    mkdir -p "$state/$h/config" "$state/$h/data/vocab-trainer"
done
db="$state/long/data/vocab-trainer/progress.sqlite"
seed=$((answers / 16))
"$exe" fill "$db" "$seed" || { echo "start-up: the history could not be written"; exit 1; }
for _ in 1 2 3 4; do
    sqlite3 "$db" "INSERT INTO answers SELECT * FROM answers;" || exit 1
done
sqlite3 "$db" "PRAGMA wal_checkpoint(TRUNCATE);" >/dev/null
logged=$(sqlite3 "$db" "SELECT count(*) FROM answers;")

run_app() { # history
    XDG_CONFIG_HOME="$state/$1/config" XDG_DATA_HOME="$state/$1/data" first_frame_ms "$exe" app
}
"$exe" bare >/dev/null 2>&1 # the disk cache warmed for all alike
run_app empty >/dev/null
run_app long >/dev/null
for _ in $(seq "$runs"); do
    first_frame_ms "$exe" bare >>"$state/bare.ms"
    run_app empty >>"$state/empty.ms"
    run_app long >>"$state/long.ms"
done
b=$(median <"$state/bare.ms") e=$(median <"$state/empty.ms") l=$(median <"$state/long.ms")
echo "start-up to the first painted frame, median of $runs runs on $(nproc) cores:"
printf '  bare Qt window           %7.1f ms\n' "$b"
printf '  window, empty history    %7.1f ms   %.2fx the bare window (goal <= 1.5x)\n' "$e" "$(calc "$e / $b")"
printf '  window, %d answers %7.1f ms   %.2fx the empty history (goal <= 1.2x)\n' "$logged" "$l" "$(calc "$l / $e")"
printf '  progress file of %d answers: %d MB\n' "$logged" "$(($(stat -c %s "$db") / 1048576))"
