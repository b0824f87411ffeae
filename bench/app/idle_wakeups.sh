#!/usr/bin/env bash
# Browse mode's cost to a machine it stays on all day: the window with fresh settings (a word
# every two seconds) on a private sound server, offscreen; after a settling time, the context
# switches of all its threads (from /proc/PID/task/*/status) and its CPU time over a window of
# IDLE_SECONDS (default 60). A voluntary switch is a thread that went to sleep and was woken
# again: those are its wakeups; involuntary ones (another thread took the core) are shown
# beside. Prints both a second and the CPU share beside the goals (<= 20 a second, < 1 % of a
# core), and each thread's share.
# Usage: idle_wakeups.sh BUILD_DIR [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inner ]; then
    program=$2 seconds=$3
else
    build=${1:-build}
    seconds=${2:-${IDLE_SECONDS:-60}}
    program="$build/app/vocab-trainer"
    [ -x "$program" ] || { echo "browse wakeups: $program not built, skipped"; exit 0; }
    program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
    exec "$here/../../tests/speech/with_sound_server.sh" "$here/idle_wakeups.sh" --inner \
        "$program" "$seconds"
fi
state=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$state"' EXIT
XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" QT_QPA_PLATFORM=offscreen \
    "$program" >"$state/log" 2>&1 &
pid=$!
# Each thread: name, voluntary + involuntary switches.
switches() {
    for t in /proc/"$pid"/task/*; do
        awk -v tid="${t##*/}" -v name="$(cat "$t/comm" 2>/dev/null)" \
            '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 }
             END { printf "%s %s %d %d\n", tid, name, v, n }' "$t/status" 2>/dev/null
    done
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# The engines' start, the first words and the memory trim's first minute settle first.
sleep 10
kill -0 "$pid" 2>/dev/null || { echo "browse wakeups: the program ended"; cat "$state/log"; exit 1; }
switches >"$state/before"
c0=$(cpu_ticks)
t0=$(date +%s.%N)
sleep "$seconds"
switches >"$state/after"
c1=$(cpu_ticks)
t1=$(date +%s.%N)
kill -0 "$pid" 2>/dev/null || { echo "browse wakeups: the program ended"; cat "$state/log"; exit 1; }
hz=$(getconf CLK_TCK)
awk -v dt="$(awk "BEGIN { print $t1 - $t0 }")" -v cpu="$(((c1 - c0)))" -v hz="$hz" '
    NR == FNR { v0[$1] = $3; n0[$1] = $4; next }
    {
        v = $3 - v0[$1]; n = $4 - n0[$1]
        if (!($1 in v0)) { v = $3; n = $4 }
        name[$2] += v + n; vol[$2] += v; inv[$2] += n; total += v + n; woken += v
    }
    END {
        printf "browse mode over %.0f s: %.1f wakeups a second (goal <= 20; %.1f switches with the involuntary), CPU %.2f %% of a core (goal < 1)\n",
               dt, woken / dt, total / dt, 100 * cpu / hz / dt
        for (t in name)
            if (name[t] > 0)
                printf "  %-16s %7.1f /s (%.1f voluntary, %.1f involuntary)\n", t, name[t] / dt,
                       vol[t] / dt, inv[t] / dt
    }' "$state/before" "$state/after"
