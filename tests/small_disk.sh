#!/usr/bin/env bash
# Runs a command with VT_SMALL_DISK naming a folder on a file system of its own of 256 KiB (a
# tmpfs in a private mount namespace, gone with the command), for tests of a full disk.
# Exits 77 (skipped) where no mount namespace can be made.
# Usage: small_disk.sh COMMAND [ARGS...]
set -u
run() {
    # shellcheck disable=SC2016
    unshare "$@" --mount --propagation private bash -c '
        dir=$(mktemp -d) || exit 77
        mount -t tmpfs -o size=256k,mode=0700 vt-small-disk "$dir" || { rmdir "$dir"; exit 77; }
        VT_SMALL_DISK=$dir "${@}"
        status=$?
        umount "$dir"
        rmdir "$dir"
        exit $status' small_disk "${command[@]}"
}
command=("$@")
if unshare --mount true 2>/dev/null; then
    run
elif unshare --user --map-root-user --mount true 2>/dev/null; then
    run --user --map-root-user
else
    echo "SKIP: no mount namespace can be made here (unshare)"
    exit 77
fi
