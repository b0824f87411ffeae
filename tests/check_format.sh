#!/usr/bin/env bash
# The format check CI runs: a folder with a file out of the tree's format fails and names it,
# one in format passes. Usage: check_format.sh <source dir>
set -u
src=$1
command -v clang-format >/dev/null || { echo "SKIP: clang-format is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$src/.clang-format" "$dir/"
mkdir -p "$dir/lib" "$dir/build/gen"
printf 'int twice(int x) {\n    return 2 * x;\n}\n' >"$dir/lib/good.cpp"
# A build folder's generated files are not the tree's.
printf 'int  generated( ){return 0;}\n' >"$dir/build/gen/moc.cpp"
out=$("$src/scripts/check-format.sh" "$dir" 2>&1) || { echo "a tree in format failed: $out"; exit 1; }
printf 'int  twice(int x){return 2*x;}\n' >"$dir/lib/bad.h"
out=$("$src/scripts/check-format.sh" "$dir" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "a file out of format gave status $status: $out"; exit 1; }
echo "$out" | grep -q '  \./lib/bad\.h$' || { echo "the file is not named: $out"; exit 1; }
echo "$out" | grep -q 'good\.cpp\|moc\.cpp' && { echo "files in format or generated named: $out"; exit 1; }
echo "format check: a file out of format fails CI"
