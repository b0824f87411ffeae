#!/usr/bin/env bash
# Browse mode over a long run: the window under a private X server and sound server, fresh
# settings, a word every two seconds, its RSS sampled every 30 s. Prints the samples and the
# growth after the first 10 minutes (least squares, MB per hour; goal <= 2).
# Usage: soak.sh BUILD_DIR [MINUTES]   (SOAK_MINUTES, default 60; SOAK_SAMPLE_S, default 30)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inner ]; then
    program=$2 minutes=$3 every=$4
else
    build=${1:-build}
    minutes=${2:-${SOAK_MINUTES:-60}}
    every=${SOAK_SAMPLE_S:-30}
    program="$build/app/vocab-trainer"
    [ -x "$program" ] || { echo "browse soak: $program not built, skipped"; exit 0; }
    program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
    exec "$here/../../scripts/with-desktop.sh" "$here/../../tests/speech/sound_server.sh" \
        "$here/soak.sh" --inner "$program" "$minutes" "$every"
fi
state=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$state"' EXIT
XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" "$program" >"$state/log" 2>&1 &
pid=$!
rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null; }
echo "browse soak: $minutes min, RSS every $every s, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %8s\n' "min" "RSS MB"
: >"$state/samples"
t0=$(date +%s)
while :; do
    now=$(($(date +%s) - t0))
    [ "$now" -gt $((minutes * 60)) ] && break
    kill -0 "$pid" 2>/dev/null || { echo "browse soak: the program ended"; cat "$state/log"; exit 1; }
    r=$(rss)
    printf '%8.1f %8s\n' "$(awk "BEGIN { print $now / 60 }")" "$r"
    echo "$now $r" >>"$state/samples"
    sleep "$every"
done
awk -v goal=2 'BEGIN { n = 0 }
    $1 >= 600 { x = $1 / 3600; n++; sx += x; sy += $2; sxx += x * x; sxy += x * $2 }
    END {
        if (n < 3) { print "browse soak: too short for a growth rate after 10 min"; exit }
        slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
        printf "growth after 10 min: %.2f MB/h over %d samples (goal <= %d)\n", slope, n, goal
    }' "$state/samples"
# The window trims itself once a minute: the highest sample of each minute shows the trend
# without the saw-tooth between trims.
awk '$1 >= 600 { m = int($1 / 60); if (!(m in top) || $2 > top[m]) top[m] = $2 }
    END {
        for (m in top) { x = m / 60; n++; sx += x; sy += top[m]; sxx += x * x; sxy += x * top[m] }
        if (n >= 3)
            printf "growth of the top of each minute after 10 min: %.2f MB/h over %d minutes\n",
                   (n * sxy - sx * sy) / (n * sxx - sx * sx), n
    }' "$state/samples"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
