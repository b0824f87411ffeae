#!/usr/bin/env bash
# A clone of the repository builds the program with nothing beside it: the checkout's HEAD is
# cloned into an empty temporary folder, configured and built there, and every file the
# configuration and the build open is recorded. It fails if the build fails or if anything is
# read from beside the clone (the folder the checkout sits in, other than the clone itself).
# Usage: scripts/clone-build.sh [REPOSITORY]   (default: this checkout)
set -euo pipefail
repo=$(cd "${1:-$(dirname "$0")/..}" && pwd)
outside=$(dirname "$repo")
work=$(mktemp -d "${TMPDIR:-/tmp}/clone-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$repo" "$work/solo"
cd "$work/solo"
if [ "$(ls -A "$work")" != solo ]; then
    echo "clone-build: something lies beside the clone" >&2
    exit 1
fi
trace=$work/files.trace
jobs=$(nproc)
strace -f -qq -e trace=open,openat,stat,newfstatat,access,readlink,execve -o "$trace" \
    sh -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null &&
           cmake --build build -j $jobs --target vocab-trainer >/dev/null"
[ -x build/app/vocab-trainer ] || { echo "clone-build: no program was built" >&2; exit 1; }
# Paths under the checkout's own folder that are not the clone, and any relative way up to a
# folder beside the sources.
read_outside=$(grep -oE '"[^"]*"' "$trace" | tr -d '"' | sort -u |
    grep -E "^${outside//./\\.}/|(^|/)\.\./shared(/|$)" | grep -vE "^${work//./\\.}(/|$)" || true)
if [ -n "$read_outside" ]; then
    echo "clone-build: the build looked outside the clone:" >&2
    echo "$read_outside" | head -20 >&2
    exit 1
fi
echo "clone-build: the clone built its program with nothing beside it"
