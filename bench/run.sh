#!/usr/bin/env bash
# Runs every benchmark binary of a build folder, then the whole-program comparisons and the
# stress runs.
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
for b in "$build"/bench/*/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
for s in "$here"/*/compare.sh "$here"/*/stress.sh; do
    [ -x "$s" ] || continue
    echo "== $s"
    "$s" "$build"
done
