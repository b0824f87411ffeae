#!/usr/bin/env bash
# setup ROOT HOMES TEST...: a fresh empty temporary folder per test under ROOT, and fresh empty
# settings, data and runtime folders per test under HOMES.
# check ROOT: fails naming whatever a test left behind (Qt's own runtime folder aside).
set -u
what=$1 root=$2
shift 2
case $what in
setup)
    homes=$1
    shift
    rm -rf "$root" "$homes"
    for name in "$@"; do
        mkdir -p "$root/$name" "$homes/$name/config" "$homes/$name/data" || exit 1
        mkdir -m 700 "$homes/$name/run" || exit 1
    done
    ;;
check)
    left=$(find "$root" -mindepth 2 -maxdepth 2 ! -name 'runtime-*' 2>/dev/null)
    if [ -n "$left" ]; then
        echo "tests left temporary files behind:"
        echo "$left"
        exit 1
    fi
    echo "no temporary files left"
    ;;
esac
