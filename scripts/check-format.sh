#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree is not as clang-format writes it with
# the tree's .clang-format. In a clone the tracked files are checked, elsewhere every .cpp and .h
# outside the build folders. Usage: check-format.sh [FOLDER] (default: this repository).
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed"; exit 2; }
cd "$root"
[ -f .clang-format ] || { echo "check-format: $root has no .clang-format"; exit 2; }
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
    mapfile -d '' files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "check-format: not in the tree's format (run clang-format -i on them):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "check-format: ${#files[@]} files in format"
