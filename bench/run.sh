#!/usr/bin/env bash
# Runs every benchmark binary of a build folder, then the whole-program comparisons, the MP3
# size check, the stress runs, browse mode's wakeups, the start-up times and the browse soak
# (an hour; SOAK_MINUTES sets it).
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
for b in "$build"/bench/*/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
for s in "$here"/*/compare.sh "$here"/*/stress.sh "$here"/*/first_heard.sh \
    "$here"/*/quit_runs.sh "$here"/*/idle_wakeups.sh "$here"/*/startup.sh "$here"/*/soak.sh \
    "$here"/*/*_size.sh "$here"/*/memory.sh "$here"/*/compressed.sh; do
    [ -x "$s" ] || continue
    echo "== $s"
    "$s" "$build"
done
