#!/usr/bin/env bash
# Usage: end_probe.sh PROGRAM MODE STATUS. Runs PROGRAM MODE with its output in a pipe and
# checks that it ends with STATUS ("nonzero": any but 0) and that its output was written.
set -u
out=$("$1" "$2")
status=$?
echo "status $status, output: $out"
[ "$out" = ended ] || { echo "the output was lost"; exit 1; }
case $3 in
nonzero) [ "$status" -ne 0 ] ;;
*) [ "$status" -eq "$3" ] ;;
esac
