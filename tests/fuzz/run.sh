#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over its seeds in tests/fuzz/corpus/<target>, then on
# fresh inputs for FUZZ_SECONDS (30 by default). New inputs go to the build folder, never into
# the repository; a failing input is saved there too and its path printed.
# Usage: tests/fuzz/run.sh <fuzz build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-2}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
targets=(fuzz_decode_text fuzz_book_intake fuzz_phonetic fuzz_word_locator fuzz_wordnet)

run_one() {
    local target=$1 work="$build/fuzz-work/$1"
    mkdir -p "$work/corpus" "$work/found"
    # The seeds first (each must pass), then fresh inputs; bounded by time, per input too.
    if timeout $((seconds + 120)) "$build/tests/fuzz/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$work/found/" "$work/corpus" "$seeds/$target" >"$work/log" 2>&1; then
        echo "$target: passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" |
            grep -o '[0-9]*$') inputs)"
    else
        echo "$target: FAILED; log: $work/log"
        grep -E 'check failed|runtime error|ERROR: (Address|libFuzzer|Undefined)|Test unit written' \
            "$work/log" | head -n 5
        return 1
    fi
}
export -f run_one
export build seconds seeds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
